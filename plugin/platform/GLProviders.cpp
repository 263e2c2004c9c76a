#include "platform/GLProviders.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <vector>
#include <mutex>

namespace orvo::platform {
namespace {

using GetCurrentFn = void* (*)();
using GetProcFn = GLProc (*)(const char*);

// One window-system library, found only when something else in the process
// loaded it: a context of that API cannot be current otherwise, and loading
// it ourselves would drag X11 into EGL hosts (or EGL into GLX hosts).
class Provider {
 public:
  Provider(std::initializer_list<const char*> sonames, const char* getCurrent, const char* getProc)
      : sonames_(sonames), getCurrentName_(getCurrent), getProcName_(getProc) {}
  ~Provider() {
    if (handle_) dlclose(handle_);
  }
  Provider(const Provider&) = delete;
  Provider& operator=(const Provider&) = delete;

  void* CurrentContext() { return Find() ? getCurrent_.load()() : nullptr; }
  GLProc ProcAddress(const char* name) { return Find() ? getProc_.load()(name) : nullptr; }
  GLProc Symbol(const char* name) {
    return Find() ? reinterpret_cast<GLProc>(dlsym(handle_, name)) : nullptr;
  }

 private:
  // A failed search is not remembered: the host may load the library later.
  bool Find() {
    if (found_.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    if (found_.load(std::memory_order_relaxed)) return true;
    for (const char* soname : sonames_) {
      void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
      if (!handle) continue;
      auto current = reinterpret_cast<GetCurrentFn>(dlsym(handle, getCurrentName_));
      auto proc = reinterpret_cast<GetProcFn>(dlsym(handle, getProcName_));
      if (current && proc) {
        handle_ = handle;
        getCurrent_.store(current);
        getProc_.store(proc);
        found_.store(true, std::memory_order_release);
        return true;
      }
      dlclose(handle);
    }
    return false;
  }

  const std::vector<const char*> sonames_;
  const char* getCurrentName_;
  const char* getProcName_;
  std::mutex mutex_;
  std::atomic<bool> found_{false};
  void* handle_ = nullptr;
  std::atomic<GetCurrentFn> getCurrent_{nullptr};
  std::atomic<GetProcFn> getProc_{nullptr};
};

Provider& Egl() {
  static Provider egl({"libEGL.so.1"}, "eglGetCurrentContext", "eglGetProcAddress");
  return egl;
}

// GLVND's GLX library first; libGL.so.1 holds GLX where there is no GLVND.
Provider& Glx() {
  static Provider glx({"libGLX.so.0", "libGL.so.1"}, "glXGetCurrentContext",
                      "glXGetProcAddressARB");
  return glx;
}

// Where no GLX library is loaded there is no GLX display either; GLEW asks
// for one after loading the core entry points and reports its absence.
void* NoGlxDisplay() { return nullptr; }

}  // namespace

void* CurrentEglContext() { return Egl().CurrentContext(); }
void* CurrentGlxContext() { return Glx().CurrentContext(); }

ContextApi CurrentContextApi() {
  if (CurrentEglContext()) return ContextApi::Egl;
  if (CurrentGlxContext()) return ContextApi::Glx;
  return ContextApi::None;
}

GLProc GetGLProcAddress(const char* name) {
  if (!name) return nullptr;
  // EGL's lookup hands out a GL dispatch stub for any "gl" name, "glX" ones too.
  if (std::strncmp(name, "glX", 3) == 0) {
    // GLX's own functions are exported; its lookup covers the extensions.
    if (GLProc proc = Glx().Symbol(name)) return proc;
    if (GLProc proc = Glx().ProcAddress(name)) return proc;
    if (std::strcmp(name, "glXGetCurrentDisplay") == 0)
      return reinterpret_cast<GLProc>(&NoGlxDisplay);
    return nullptr;
  }
  switch (CurrentContextApi()) {
    case ContextApi::Egl: return Egl().ProcAddress(name);
    case ContextApi::Glx: return Glx().ProcAddress(name);
    case ContextApi::None: break;
  }
  return nullptr;
}

}  // namespace orvo::platform

extern "C" {

orvo::platform::GLProc orvoGlewGetProcAddress(const unsigned char* name) {
  return orvo::platform::GetGLProcAddress(reinterpret_cast<const char*>(name));
}

// Called by GLEW only with the display glXGetCurrentDisplay gave, so only
// when a GLX library is loaded.
int orvoGlewGlxQueryVersion(void* display, int* major, int* minor) {
  using Fn = int (*)(void*, int*, int*);
  auto fn = reinterpret_cast<Fn>(orvo::platform::GetGLProcAddress("glXQueryVersion"));
  return fn ? fn(display, major, minor) : 0;
}

const char* orvoGlewGlxGetClientString(void* display, int name) {
  using Fn = const char* (*)(void*, int);
  auto fn = reinterpret_cast<Fn>(orvo::platform::GetGLProcAddress("glXGetClientString"));
  return fn ? fn(display, name) : nullptr;
}
}
