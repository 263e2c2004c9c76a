// The parts of the host's GL context that are the same on every system.
#include <GL/glew.h>

#include "GLContext.h"

namespace hostkit {

std::string GLContext::VersionString() const {
  const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return v ? v : "";
}

std::string GLContext::Renderer() const {
  const auto* v = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return v ? v : "";
}

std::unique_ptr<GLContext> GLContext::Refuse(std::string* error, const std::string& why) {
  if (error) *error = why;
  return nullptr;
}

std::unique_ptr<GLContext> GLContext::Activate(std::unique_ptr<GLContext> context,
                                               std::string* error) {
  if (!context->MakeCurrent())
    return Refuse(error, "the OpenGL 4.1 core context cannot be made current");
  std::string glError;
  if (!LoadHostGL(&glError)) return Refuse(error, glError);
  return context;
}

bool LoadHostGL(std::string* error) {
  // On Linux GLEW is built for GLX: under EGL it loads the core entry points
  // and then reports "no GLX display". The 4.1 flag tells whether the API is there.
  const GLenum result = glewInit();
  if ((result == GLEW_OK || result == GLEW_ERROR_NO_GLX_DISPLAY) && GLEW_VERSION_4_1) {
    while (glGetError() != GL_NO_ERROR) {
    }
    return true;
  }
  if (error) *error = "the current GL context does not offer OpenGL 4.1 core";
  return false;
}

}  // namespace hostkit
