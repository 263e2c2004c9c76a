// Reading the context's version.
#include "ContextCheck.h"

#include <GL/glew.h>

#include <cstdio>

namespace orvo::obs {

GLVersion CurrentGLVersion() {
  GLVersion version;
#ifdef ORVO_OBS_ASSUMED_GL_VERSION
  // Both numbers must parse: "4.1" is taken, while "4" alone falls through to the real query,
  // which overwrites the major number already stored.
  if (std::sscanf(ORVO_OBS_ASSUMED_GL_VERSION, "%d.%d", &version.major, &version.minor) == 2) {
    version.core = true;
    return version;
  }
#endif
  glGetIntegerv(GL_MAJOR_VERSION, &version.major);
  glGetIntegerv(GL_MINOR_VERSION, &version.minor);
  // Starting from 0, a context that does not answer the profile query counts as not core.
  GLint mask = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
  version.core = (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
  return version;
}

bool RunsPlugin(const GLVersion& version) {
  // 4.0 core fails, 4.1 core and 5.0 core pass, and 4.6 compatibility fails.
  return version.core && (version.major > 4 || (version.major == 4 && version.minor >= 1));
}

std::string Describe(const GLVersion& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) +
         (version.core ? " core" : " compatibility");
}

}  // namespace orvo::obs
