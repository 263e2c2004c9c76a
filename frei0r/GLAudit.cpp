#include "GLAudit.h"

#include <GL/glew.h>

#include <cstdio>

#include "EffectPlugin.h"
#include "HostSide.h"

namespace orvo::frei0r {
namespace {

// Names are handed out from 1 upwards, lowest free first: a few thousand
// cover every object a frame chain makes.
unsigned LiveObjects(unsigned upTo = 4096) {
  unsigned live = 0;
  for (unsigned name = 1; name <= upTo; ++name) {
    live += glIsTexture(name) + glIsFramebuffer(name) + glIsRenderbuffer(name) +
            glIsBuffer(name) + glIsVertexArray(name) + glIsProgram(name) + glIsShader(name) +
            glIsQuery(name) + glIsSampler(name);
  }
  return live;
}

void Append(const char* event) {
  const auto path = hostkit::EnvironmentValue("ORVO_RIDEVU_GL_AUDIT");
  if (!path || path->empty()) return;
  const unsigned live = LiveObjects();
  if (std::FILE* file = std::fopen(path->c_str(), "a")) {
    std::fprintf(file, "%s %u\n", event, live);
    std::fclose(file);
  }
}

}  // namespace

void AuditAfterInstance() { Append("instance"); }
void AuditAtTearDown() { Append("teardown"); }

}  // namespace orvo::frei0r
