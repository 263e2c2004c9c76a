/*
 * Creates an OpenGL 4.1 core context on a small pbuffer, reaching X11 and GLX only through
 * function pointers looked up at run time. Creation goes in a fixed order: function table,
 * display, framebuffer configuration, context, pbuffer, making it current, then loading the GL
 * functions. Each result is stored in the object as soon as it exists, so when a later step fails
 * the destructor frees just what was made. The function table is shared by all objects and filled
 * once per process.
 */
#include "GlxContext.h"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <dlfcn.h>

#include "GLContext.h"

namespace hostkit {
namespace {

// The few X11 and GLX functions a pbuffer context needs, from libraries
// opened on first use and kept for the process.
struct GlxFunctions {
  Display* (*openDisplay)(const char*) = nullptr;
  int (*closeDisplay)(Display*) = nullptr;
  int (*free)(void*) = nullptr;
  GLXFBConfig* (*chooseFBConfig)(Display*, int, const int*, int*) = nullptr;
  GLXPbuffer (*createPbuffer)(Display*, GLXFBConfig, const int*) = nullptr;
  void (*destroyPbuffer)(Display*, GLXPbuffer) = nullptr;
  Bool (*makeContextCurrent)(Display*, GLXDrawable, GLXDrawable, GLXContext) = nullptr;
  void (*destroyContext)(Display*, GLXContext) = nullptr;
  GLXContext (*getCurrentContext)() = nullptr;
  PFNGLXCREATECONTEXTATTRIBSARBPROC createContextAttribs = nullptr;
  // True only when all the pointers above were found, createContextAttribs included; while it is
  // false some may be null, so it is checked before a display is opened.
  bool complete = false;
};

// A null library must not reach dlsym, where a null handle can mean a search of the symbols
// already loaded, so it counts as not found.
template <typename Fn>
bool Find(void* library, const char* name, Fn* fn) {
  *fn = library ? reinterpret_cast<Fn>(dlsym(library, name)) : nullptr;
  return *fn != nullptr;
}

const GlxFunctions& Functions() {
  // The static is initialised once, even with several threads calling, and a failed load is
  // remembered too: later calls do not try again.
  static const GlxFunctions functions = [] {
    GlxFunctions f;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* glx = dlopen("libGLX.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!glx) glx = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    using GetProc = void (*(*)(const GLubyte*))();
    GetProc getProc = nullptr;
    // The chain stops at the first missing name, which leaves the later pointers null and complete
    // false.
    f.complete = Find(x11, "XOpenDisplay", &f.openDisplay) &&
                 Find(x11, "XCloseDisplay", &f.closeDisplay) && Find(x11, "XFree", &f.free) &&
                 Find(glx, "glXChooseFBConfig", &f.chooseFBConfig) &&
                 Find(glx, "glXCreatePbuffer", &f.createPbuffer) &&
                 Find(glx, "glXDestroyPbuffer", &f.destroyPbuffer) &&
                 Find(glx, "glXMakeContextCurrent", &f.makeContextCurrent) &&
                 Find(glx, "glXDestroyContext", &f.destroyContext) &&
                 Find(glx, "glXGetCurrentContext", &f.getCurrentContext) &&
                 Find(glx, "glXGetProcAddressARB", &getProc);
    if (f.complete) {
      // This entry point is an extension, so it is asked for through glXGetProcAddressARB and not
      // with dlsym.
      f.createContextAttribs = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
          getProc(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
      f.complete = f.createContextAttribs != nullptr;
    }
    return f;
  }();
  return functions;
}

}  // namespace

std::unique_ptr<GlxContext> GlxContext::Create(std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return std::unique_ptr<GlxContext>();
  };
  const GlxFunctions& f = Functions();
  if (!f.complete) return fail("GLX with glXCreateContextAttribsARB is not available");
  std::unique_ptr<GlxContext> result(new GlxContext());
  Display* display = f.openDisplay(nullptr);
  if (!display) return fail("no X display can be opened (is DISPLAY set?)");
  result->display_ = display;

  // Attribute and value pairs ended by None; the three colour sizes are minimums, so deeper
  // configurations match as well.
  const int configAttribs[] = {GLX_DRAWABLE_TYPE,
                               GLX_PBUFFER_BIT,
                               GLX_RENDER_TYPE,
                               GLX_RGBA_BIT,
                               GLX_RED_SIZE,
                               8,
                               GLX_GREEN_SIZE,
                               8,
                               GLX_BLUE_SIZE,
                               8,
                               None};
  int count = 0;
  GLXFBConfig* configs = f.chooseFBConfig(display, DefaultScreen(display), configAttribs, &count);
  if (!configs || count == 0) {
    if (configs) f.free(configs);
    return fail("the X display offers no GLX pbuffer configuration");
  }
  // XFree releases only the array, so the chosen handle is copied out first and remains usable for
  // the context and the pbuffer, which must be compatible.
  const GLXFBConfig config = configs[0];
  f.free(configs);
  const int contextAttribs[] = {GLX_CONTEXT_MAJOR_VERSION_ARB,
                                4,
                                GLX_CONTEXT_MINOR_VERSION_ARB,
                                1,
                                GLX_CONTEXT_PROFILE_MASK_ARB,
                                GLX_CONTEXT_CORE_PROFILE_BIT_ARB,
                                None};
  // The null argument means that no objects are shared with another context, and True asks for
  // direct rendering.
  result->context_ = f.createContextAttribs(display, config, nullptr, True, contextAttribs);
  if (!result->context_) return fail("no OpenGL 4.1 core GLX context can be created");
  const int pbufferAttribs[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
  result->pbuffer_ = f.createPbuffer(display, config, pbufferAttribs);
  if (!result->pbuffer_) return fail("no GLX pbuffer can be created");
  if (!result->MakeCurrent()) return fail("the GLX context cannot be made current");
  std::string glError;
  if (!LoadHostGL(&glError)) return fail(glError);
  return result;
}

GlxContext::~GlxContext() {
  const GlxFunctions& f = Functions();
  auto* display = static_cast<Display*>(display_);
  if (!display) return;
  if (context_) {
    // GLX puts off destroying a context while it is current, so it is released from this thread
    // first.
    if (f.getCurrentContext() == context_) f.makeContextCurrent(display, None, None, nullptr);
    f.destroyContext(display, static_cast<GLXContext>(context_));
  }
  if (pbuffer_) f.destroyPbuffer(display, pbuffer_);
  // The display goes last because the calls above still need the connection.
  f.closeDisplay(display);
}

bool GlxContext::MakeCurrent() {
  return Functions().makeContextCurrent(static_cast<Display*>(display_), pbuffer_, pbuffer_,
                                        static_cast<GLXContext>(context_)) == True;
}

void* GlxContext::Current() {
  const GlxFunctions& f = Functions();
  return f.complete ? f.getCurrentContext() : nullptr;
}

}  // namespace hostkit
