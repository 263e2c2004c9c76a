// A headless OpenGL 4.1 core context (EGL, surfaceless; on Windows WGL on a
// hidden window), as a host would provide one. Made current on the creating
// thread.
#pragma once

#include <memory>
#include <string>

namespace hostkit {

class GLContext {
 public:
  // Creates and makes current a 4.1 core context, sharing objects with
  // `shareWith` when given. On failure returns null and writes a
  // human-readable reason into *error.
  static std::unique_ptr<GLContext> Create(std::string* error,
                                           const GLContext* shareWith = nullptr);
  ~GLContext();
  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  bool MakeCurrent();
  static void ReleaseCurrent();
  void* Handle() const { return context_; }
  // "4.1 (Core Profile) Mesa ..." and the renderer's name, for reports.
  std::string VersionString() const;
  std::string Renderer() const;

 private:
  GLContext() = default;
  // Create's answers on every system: a refusal with its reason, and the last
  // steps (current, then the host's GL entry points) of a context just made.
  static std::unique_ptr<GLContext> Refuse(std::string* error, const std::string& why);
  static std::unique_ptr<GLContext> Activate(std::unique_ptr<GLContext> context,
                                             std::string* error);
  void* display_ = nullptr;  // EGLDisplay; on Windows the window's HDC
  void* context_ = nullptr;
  void* window_ = nullptr;  // Windows only: the hidden window
};

// Loads the host side's GL entry points once per process (GLEW). Safe to call
// repeatedly; true when a 4.1 core API is available.
bool LoadHostGL(std::string* error);

}  // namespace hostkit
