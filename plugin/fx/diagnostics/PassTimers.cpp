/*
 * Splits a frame's GPU time among the pass groups by keeping one query open at a time: Begin
 * closes the previous group's query and opens the next, and Report closes the last one. Report
 * then reads the pending queries of the current context into sums that all contexts share. Begin a
 * group once per frame, since a second Begin reuses the same query name and replaces the first
 * result.
 */
#include "fx/diagnostics/PassTimers.h"

#include "gl/GL.h"
#include "gl/ShareToken.h"
#include "gl/Report.h"
#include "Environment.h"
#include "platform/Platform.h"

namespace orvo::fx {
namespace {
// Read once when the library is loaded; setting it later changes nothing.
const bool kPassTimesAtLoad = EnvironmentValue("FX_PASS_TIMES").has_value();
}  // namespace

PassTimers& ProcessPassTimers() {
  static PassTimers timers(kPassTimesAtLoad, stderr, true);
  return timers;
}

// The pointer goes into contexts_, so adding or erasing a context can invalidate it; fetch it anew
// in each call.
PassTimers::ContextQueries* PassTimers::Current() {
  void* context = platform::CurrentGLContext();
  for (ContextQueries& c : contexts_)
    if (c.context == context) return &c;
  ContextQueries made{context, {}, {}, -1};
  glGenQueries(kGroupCount, made.names);
  contexts_.push_back(made);
  return &contexts_.back();
}

void PassTimers::ReleaseContext(void* context) {
  for (auto it = contexts_.begin(); it != contexts_.end(); ++it) {
    if (it->context != context) continue;
    // Query names count only in their own context; another one may use the same numbers for its
    // own queries.
    if (context == platform::CurrentGLContext() && gl::MayDeleteHere())
      glDeleteQueries(kGroupCount, it->names);
    contexts_.erase(it);
    return;
  }
}

void PassTimers::Begin(int group) {
  if (!on_ || group < 0 || group >= kGroupCount) return;
  ContextQueries* q = Current();
  if (q->open >= 0) {
    glEndQuery(GL_TIME_ELAPSED);
    q->open = -1;
  } else {
    // A host timing the whole call holds the only GL_TIME_ELAPSED slot; a
    // second query would be an error, so the groups go unmeasured then.
    GLint active = 0;
    glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &active);
    if (active != 0) return;
  }
  glBeginQuery(GL_TIME_ELAPSED, q->names[group]);
  q->pending[group] = true;
  q->open = group;
}

void PassTimers::Report() {
  if (!on_) return;
  ContextQueries* q = Current();
  if (q->open >= 0) {
    glEndQuery(GL_TIME_ELAPSED);
    q->open = -1;
  }
  for (int i = 0; i < kGroupCount; ++i) {
    if (!q->pending[i]) continue;
    GLuint64 nanoseconds = 0;
    glGetQueryObjectui64v(q->names[i], GL_QUERY_RESULT, &nanoseconds);
    sums_[i] += static_cast<double>(nanoseconds) / 1.0e6;
    q->pending[i] = false;
  }
  // The divisor stays 30 even for a group that did not run in every frame: 15 runs of 2 ms show as
  // 1.000.
  if (++frames_ % 30 != 0) return;
  char line[256];
  std::snprintf(line, sizeof line,
                "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit "
                "%.3f debris %.3f",
                sums_[0] / 30, sums_[1] / 30, sums_[2] / 30, sums_[3] / 30, sums_[4] / 30,
                sums_[5] / 30, sums_[6] / 30, sums_[7] / 30);
  if (!hostLogFirst_ || !gl::ReportToHost(line)) {
    std::fprintf(out_, "%s\n", line);
    std::fflush(out_);
  }
  for (double& sum : sums_) sum = 0.0;
}

}  // namespace orvo::fx
