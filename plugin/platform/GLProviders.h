// The window-system GL libraries (EGL, GLX) as the plugin meets them: looked
// up at run time among the libraries the host already has, never linked, so
// the plugin loads into EGL and GLX hosts alike and adds neither to either.
#pragma once

namespace orvo::platform {

enum class ContextApi { None, Egl, Glx };

// The API whose context is current on this thread; EGL is asked first.
ContextApi CurrentContextApi();

// The current context of that API on this thread, or null.
void* CurrentEglContext();
void* CurrentGlxContext();

using GLProc = void (*)();
// A GL entry point from the API of the current context; names beginning with
// "glX" always from GLX. Null when no context is current or the name is unknown.
GLProc GetGLProcAddress(const char* name);

}  // namespace orvo::platform

// GLEW, compiled for GLX, calls these in place of glXGetProcAddressARB,
// glXQueryVersion and glXGetClientString (renamed when glew.c is built), so
// that it needs no GLX at link time and also loads under EGL contexts.
extern "C" {
orvo::platform::GLProc orvoGlewGetProcAddress(const unsigned char* name);
int orvoGlewGlxQueryVersion(void* display, int* major, int* minor);
const char* orvoGlewGlxGetClientString(void* display, int name);
}
