// Whether OBS's GL context can run the plugin: OpenGL 4.1 core or later.
// OBS asks for 3.3 core and takes what the driver gives; a driver that stops
// at 3.3 leaves the filter passing its input through.
#pragma once

#include <string>

namespace orvo::obs {

struct GLVersion {
  int major = 0;
  int minor = 0;
  bool core = false;
};

// The current context's version and profile. A build with
// ORVO_OBS_ASSUMED_GL_VERSION defined ("MAJOR.MINOR", a test build only) sees
// that version (core) instead, to try the fallback where GL is new enough.
GLVersion CurrentGLVersion();
bool RunsPlugin(const GLVersion& version);
std::string Describe(const GLVersion& version);  // "3.3 core"

}  // namespace orvo::obs
