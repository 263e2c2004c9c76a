// An OpenGL 4.1 core context through GLX on an X display (a 16x16 pbuffer
// drawable), as a host that draws into X windows provides one. libGLX and
// libX11 are opened at run time, so programs that never ask for GLX do not
// load them. Made current on the creating thread.
#pragma once

#include <memory>
#include <string>

namespace hostkit {

class GlxContext {
 public:
  // Opens the display named by DISPLAY and creates and makes current a 4.1
  // core context (glXCreateContextAttribsARB). On failure returns null and
  // writes a human-readable reason into *error.
  static std::unique_ptr<GlxContext> Create(std::string* error);
  ~GlxContext();
  GlxContext(const GlxContext&) = delete;
  GlxContext& operator=(const GlxContext&) = delete;

  bool MakeCurrent();
  void* Handle() const { return context_; }
  // The GLX context current on this thread (null when none, or no GLX loaded).
  static void* Current();

 private:
  GlxContext() = default;
  void* display_ = nullptr;
  unsigned long pbuffer_ = 0;
  void* context_ = nullptr;
};

}  // namespace hostkit
