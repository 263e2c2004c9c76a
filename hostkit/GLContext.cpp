/*
 * Makes a core context without any window, through EGL. Create opens and initialises a display,
 * selects desktop OpenGL, creates the context and hands it to Activate, which makes it current and
 * loads the entry points. The context is bound with no surface, so it has no default framebuffer
 * to draw into and rendering needs framebuffer objects.
 */
#include "GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace hostkit {
namespace {

// Prefers Mesa's surfaceless platform, which needs no display server, and falls back to the
// default display. The client extension string is null where EGL has no client extensions, hence
// the test before strstr.
EGLDisplay OpenDisplay() {
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (getPlatformDisplay && clientExts &&
      std::strstr(clientExts, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d != EGL_NO_DISPLAY) return d;
  }
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// eglGetError also resets the error, so this must be the first EGL call after the failure and runs
// once per failure. The longest text, "0x" and eight digits, fits the buffer.
std::string EglErrorText() {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(eglGetError()));
  return text;
}

}  // namespace

std::unique_ptr<GLContext> GLContext::Create(std::string* error, const GLContext* shareWith) {
  EGLDisplay display = OpenDisplay();
  if (display == EGL_NO_DISPLAY) return Refuse(error, "no EGL display is available");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return Refuse(error, "EGL could not be initialised");
  // The bound API is per-thread state that decides which kind of context eglCreateContext makes,
  // so this has to come first.
  if (!eglBindAPI(EGL_OPENGL_API)) return Refuse(error, "EGL offers no desktop OpenGL API");

  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // Surfaceless contexts need no config on Mesa, but ask for one where offered.
  eglChooseConfig(display, configAttribs, &config, 1, &count);
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                   4,
                                   EGL_CONTEXT_MINOR_VERSION,
                                   1,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                   EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                   EGL_NONE};
  // When no config was found, count is still 0 and the context is asked for without one.
  EGLContext context =
      eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR,
                       shareWith ? shareWith->context_ : EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT)
    return Refuse(error,
                  "no OpenGL 4.1 core context can be created (EGL error " + EglErrorText() + ")");
  std::unique_ptr<GLContext> result(new GLContext());
  result->display_ = display;
  result->context_ = context;
  return Activate(std::move(result), error);
}

GLContext::~GLContext() {
  if (!context_) return;
  // EGL only marks a current context for deletion, so it is released first. A different context
  // that is current stays so.
  if (eglGetCurrentContext() == context_) ReleaseCurrent();
  eglDestroyContext(display_, context_);
}

bool GLContext::MakeCurrent() {
  return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

void GLContext::ReleaseCurrent() {
  // With no context current there is no current display either, and nothing to release.
  EGLDisplay d = eglGetCurrentDisplay();
  if (d != EGL_NO_DISPLAY) eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

}  // namespace hostkit
