// Move-only owners of single GL names: each deletes its name in Release() or
// its destructor, which must run with the context that made it current (an
// empty owner needs no context). Hosts build their frame images from these
// instead of keeping raw names.
#pragma once

#include <utility>

namespace hostkit {

// One owner per kind, told apart by how the name is deleted.
template <void (*Delete)(unsigned)>
class GLName {
 public:
  GLName() = default;
  explicit GLName(unsigned name) : name_(name) {}
  ~GLName() { Release(); }
  GLName(GLName&& other) noexcept : name_(std::exchange(other.name_, 0u)) {}
  GLName& operator=(GLName&& other) noexcept {
    if (this != &other) {
      Release();
      name_ = std::exchange(other.name_, 0u);
    }
    return *this;
  }
  GLName(const GLName&) = delete;
  GLName& operator=(const GLName&) = delete;

  unsigned Get() const { return name_; }
  explicit operator bool() const { return name_ != 0; }
  void Release() {
    if (name_) Delete(name_);
    name_ = 0;
  }

 private:
  unsigned name_ = 0;
};

void DeleteGLTexture(unsigned name);
void DeleteGLFramebuffer(unsigned name);
void DeleteGLProgram(unsigned name);
void DeleteGLVertexArray(unsigned name);

using GLTexture = GLName<DeleteGLTexture>;
using GLFramebuffer = GLName<DeleteGLFramebuffer>;
using GLProgram = GLName<DeleteGLProgram>;
using GLVertexArray = GLName<DeleteGLVertexArray>;

// An RGBA8 GL_TEXTURE_2D of the size, nearest filtering, edges clamped;
// empty on a GL error.
GLTexture MakeRGBA8Texture(int width, int height);
// A framebuffer drawing into level 0 of `texture` (a GL_TEXTURE_2D owned
// elsewhere); empty when GL calls it incomplete. Leaves GL_FRAMEBUFFER at 0.
GLFramebuffer MakeFramebufferFor(unsigned texture);
GLVertexArray MakeVertexArray();

}  // namespace hostkit
