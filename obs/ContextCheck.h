// Whether OBS's GL context can run the plugin: OpenGL 4.1 core or later.
// OBS asks for 3.3 core and takes what the driver gives; a driver that stops
// at 3.3 leaves the filter passing its input through.
#pragma once

#include <string>

namespace orvo::obs {

// Set to "MAJOR.MINOR" to have the check see that version instead of the
// context's (to try the fallback on a machine whose GL is new enough).
inline constexpr const char* kGLVersionVariable = "ORVO_RIDEVU_GL_VERSION";

struct GLVersion {
  int major = 0;
  int minor = 0;
  bool core = false;
};

// The current context's version and profile, or the variable's version (core).
GLVersion CurrentGLVersion();
bool RunsPlugin(const GLVersion& version);
std::string Describe(const GLVersion& version);  // "3.3 core"

}  // namespace orvo::obs
