/*
 * Measures each frame between FrameStart and FrameEnd and appends one line of averages to the log
 * when a window ends. The clock and the on/off switch are shared by the process, while the window,
 * the sums and the timer queries belong to each PerfLog. FrameStart puts a start timestamp in the
 * current slot, FrameEnd adds the end one and marks the slot pending, and a later FrameStart
 * collects the pair. FrameEnd relies on the start time and slot its FrameStart left, so the two
 * must be called in that order.
 */
#include "fx/diagnostics/PerfLog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "fx/diagnostics/DataFolders.h"
#include "gl/ContextObjects.h"
#include "gl/GL.h"
#include "host/PluginInfo.h"
#include "Environment.h"
#include "platform/Platform.h"

namespace orvo::fx {
namespace {

double SteadySeconds() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<double>(ns.count()) * 1e-9;
}

std::string LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

PerfClock& Clock() {
  static PerfClock clock = SystemPerfClock();
  return clock;
}

// Process-wide: whether logging is on, where it goes, when to look again.
struct PerfSwitch {
  bool on = false;
  std::string folder;
  double nextCheck = 0.0;
};
PerfSwitch& Switch() {
  static PerfSwitch state;
  return state;
}

// The first folder with a marker wins, even when the environment variable is set; with the
// variable alone the log goes to the first folder of the list. Without any folder the path stays
// empty and FrameEnd opens the bare file name.
void GlobalCheck(double now) {
  PerfSwitch& s = Switch();
  s.nextCheck = now + 3.0;
  s.on = EnvironmentValue("FX_PERF").has_value();
  s.folder.clear();
  const std::vector<std::string>& folders = DataFolders();
  for (const std::string& folder : folders) {
    if (platform::PathExists(folder + "perf_on")) {
      s.on = true;
      s.folder = folder;
      break;
    }
  }
  if (s.on && s.folder.empty() && !folders.empty()) s.folder = folders.front();
}

std::string PluginName() {
  const PluginInfoStruct* info = host::GetInfo();
  if (!info) return {};
  const char* name = reinterpret_cast<const char*>(info->PluginName);
  // The search stops after 16 characters, so a name that fills the field without a terminator is
  // taken whole.
  return std::string(name, std::find(name, name + 16, '\0'));
}

}  // namespace

PerfClock SystemPerfClock() { return PerfClock{&SteadySeconds, &LocalTimeNow}; }

// A null member installs the system function even over one set earlier, so passing an empty
// PerfClock undoes a test clock.
void SetPerfClock(const PerfClock& clock) {
  const PerfClock system = SystemPerfClock();
  Clock().monotonicSeconds =
      clock.monotonicSeconds ? clock.monotonicSeconds : system.monotonicSeconds;
  Clock().localTimeText = clock.localTimeText ? clock.localTimeText : system.localTimeText;
}

void ResetPerfSwitchForTesting() { Switch() = PerfSwitch{}; }

std::string FormatPerfLine(const std::string& timeText, const std::string& name, int width,
                           int height, float renderScale, double fps, double gpuAverage,
                           double gpuMax, double cpuAverage, double cpuMax) {
  const std::string shortName = name.substr(0, 16);
  // The first call only measures. The buffer gets one more character for the terminator, which the
  // final resize drops; both format strings must stay identical or the measured size no longer
  // fits.
  const int size = std::snprintf(
      nullptr, 0,
      "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu %5.2f ms "
      "(max %5.2f)\n",
      timeText.c_str(), shortName.c_str(), width, height, renderScale * 100.0, fps, gpuAverage,
      gpuMax, cpuAverage, cpuMax);
  if (size <= 0) return {};
  std::string line(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(line.data(), line.size(),
                "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu "
                "%5.2f ms (max %5.2f)\n",
                timeText.c_str(), shortName.c_str(), width, height, renderScale * 100.0, fps,
                gpuAverage, gpuMax, cpuAverage, cpuMax);
  line.resize(static_cast<std::size_t>(size));
  return line;
}

void PerfLog::StartWindow(double now) {
  nextWrite_ = now + 5.0;
  windowStart_ = now;
  cpuSum_ = cpuMax_ = gpuSum_ = gpuMax_ = 0.0;
  cpuCount_ = gpuCount_ = 0;
}

void PerfLog::FrameStart() {
  const double now = Clock().monotonicSeconds();
  if (now >= nextCheck_) {
    nextCheck_ = now + 3.0;
    PerfSwitch& global = Switch();
    // A global check time far ahead means the clock went back: look now.
    if (now >= global.nextCheck || global.nextCheck > now + 10.0) GlobalCheck(now);
    folder_ = global.folder;
    if (!global.on) {
      logOn_ = false;
      return;
    }
    // The window starts only when logging switches on; restarting it at every 3-second check would
    // keep a 5-second window from ever ending.
    if (!logOn_) {
      StartWindow(now);
      logOn_ = true;
    }
  } else if (!logOn_) {
    return;
  }
  frameStart_ = now;
  // Frames in another context than the queries' start a new set there.
  if (queriesMade_ && queryContext_ != gl::CurrentContext()) ReleaseQueries();
  if (!queriesMade_) {
    glGenQueries(8, &queries_[0][0]);
    queryContext_ = gl::CurrentContext();
    queriesMade_ = true;
    std::fill(std::begin(pending_), std::end(pending_), false);
    slot_ = 0;
  }
  // Collecting comes first, so a slot whose result has just arrived can be used again in this
  // frame. If the slot is still pending, the frame gets a CPU time but no GPU sample.
  CollectGpuSamples();
  if (!pending_[slot_]) glQueryCounter(queries_[slot_][0], GL_TIMESTAMP);
}

void PerfLog::CollectGpuSamples() {
  for (int k = 0; k < 4; ++k) {
    if (!pending_[k]) continue;
    GLint available = 0;
    // The end timestamp was issued after the start one, so once it is available the start can be
    // read without waiting.
    glGetQueryObjectiv(queries_[k][1], GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) continue;
    GLuint64 start = 0, end = 0;
    glGetQueryObjectui64v(queries_[k][0], GL_QUERY_RESULT, &start);
    glGetQueryObjectui64v(queries_[k][1], GL_QUERY_RESULT, &end);
    pending_[k] = false;
    // The times are unsigned, so a reversed pair would wrap to a huge duration; it is dropped, and
    // the slot is free again either way.
    if (start < end) {
      const double ms = static_cast<double>(end - start) / 1.0e6;
      gpuSum_ += ms;
      ++gpuCount_;
      gpuMax_ = std::max(gpuMax_, ms);
    }
  }
}

void PerfLog::FrameEnd(int width, int height, float renderScale) {
  if (!logOn_) return;
  const double now = Clock().monotonicSeconds();
  // The slot advances only after a completed pair. With all four pending it stays on the oldest,
  // and frames go unmeasured on the GPU until that one is collected.
  if (queriesMade_ && !pending_[slot_]) {
    glQueryCounter(queries_[slot_][1], GL_TIMESTAMP);
    pending_[slot_] = true;
    slot_ = (slot_ + 1) % 4;
  }
  // This is elapsed time between the two calls, so any waiting in between counts as CPU time.
  const double cpuMs = (now - frameStart_) * 1000.0;
  ++cpuCount_;
  cpuSum_ += cpuMs;
  cpuMax_ = std::max(cpuMax_, cpuMs);
  if (nextWrite_ > now) return;

  if (std::FILE* file = platform::OpenForAppend(folder_ + "perf.log")) {
    // 300 frames in a window of 5.0 s give 60 fps; a GPU average of -1 marks a window without GPU
    // samples.
    const double fps = cpuCount_ / std::max(now - windowStart_, 0.001);
    const double gpuAverage = gpuCount_ > 0 ? gpuSum_ / gpuCount_ : -1.0;
    const double cpuAverage = cpuSum_ / std::max(1, cpuCount_);
    const std::string line =
        FormatPerfLine(Clock().localTimeText(), PluginName(), width, height, renderScale, fps,
                       gpuAverage, gpuMax_, cpuAverage, cpuMax_);
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
  }
  // Also reached when the file could not be opened: that window's numbers are lost, and the next
  // attempt comes a window later, not on the next frame.
  StartWindow(now);
}

// The names stay in the array; queriesMade_ alone tells whether they are valid, and the next
// logged FrameStart makes new ones and returns to slot 0.
void PerfLog::ReleaseQueries() {
  if (queriesMade_)
    for (const auto& slot : queries_)
      for (const std::uint32_t name : slot)
        gl::DeleteInContext(queryContext_, gl::ContainerKind::Query, name);
  queriesMade_ = false;
  queryContext_ = nullptr;
  std::fill(std::begin(pending_), std::end(pending_), false);
}

}  // namespace orvo::fx
