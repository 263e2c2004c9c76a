/*
 * Makes an OpenGL context through EGL that has no window or surface behind it. Create walks from
 * display to API to config to context, makes the result current and loads the GL entry points, and
 * any failing step ends it with a reason. The current context is a property of the calling thread,
 * so making current and releasing act on that thread alone.
 */
#include "GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glew.h>

#include <cstring>

namespace hostkit {
namespace {

EGLDisplay OpenDisplay() {
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  // Asking without a display lists the client extensions. EGL versions that cannot do so answer
  // null, which is why the pointer is tested before strstr.
  const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (getPlatformDisplay && clientExts &&
      std::strstr(clientExts, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d != EGL_NO_DISPLAY) return d;
  }
  // Without the surfaceless platform, the default display serves as fallback.
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

std::unique_ptr<GLContext> GLContext::Create(std::string* error, const GLContext* shareWith) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return std::unique_ptr<GLContext>();
  };
  EGLDisplay display = OpenDisplay();
  if (display == EGL_NO_DISPLAY) return fail("no EGL display is available");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return fail("EGL could not be initialised");
  // EGL starts out with OpenGL ES as its API, and eglCreateContext follows the API bound on this
  // thread, so this must come first.
  if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL offers no desktop OpenGL API");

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
  // config is only meaningful when count is above 0; otherwise the context is made without one.
  EGLContext context = eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR,
                                        shareWith ? shareWith->context_ : EGL_NO_CONTEXT,
                                        contextAttribs);
  if (context == EGL_NO_CONTEXT)
    return fail("no OpenGL 4.1 core context can be created (EGL error 0x" + [] {
      char b[16];
      std::snprintf(b, sizeof b, "%X", eglGetError());
      return std::string(b);
    }() + ")");
  // From here the object owns the context, so the failures below destroy it on return.
  std::unique_ptr<GLContext> result(new GLContext());
  result->display_ = display;
  result->context_ = context;
  if (!result->MakeCurrent()) return fail("the OpenGL 4.1 core context cannot be made current");
  std::string glError;
  // GLEW looks up functions of the current context, so this has to follow MakeCurrent.
  if (!LoadHostGL(&glError)) return fail(glError);
  return result;
}

GLContext::~GLContext() {
  if (!context_) return;
  // EGL only marks a context for deletion while it is current, so it is released first. The
  // display stays initialised, since terminating it would also end other contexts made on it.
  if (eglGetCurrentContext() == context_) ReleaseCurrent();
  eglDestroyContext(display_, context_);
}

bool GLContext::MakeCurrent() {
  return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

// Releases whichever context is current on this thread, not one particular object's.
void GLContext::ReleaseCurrent() {
  EGLDisplay d = eglGetCurrentDisplay();
  if (d != EGL_NO_DISPLAY) eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

}  // namespace hostkit
