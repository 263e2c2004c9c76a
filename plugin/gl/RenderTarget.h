// An off-screen target: one colour texture (linear filtering, clamped to the
// edge) and, in every context that draws into it, a framebuffer of that
// context with the texture attached.
#pragma once

#include <cstdint>

#include "gl/ContextObjects.h"

namespace orvo::gl {

class RenderTarget {
 public:
  RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Fails when the target already exists: release it first.
  bool Create(int width, int height, std::uint32_t internalFormat);
  void Release();

  bool Exists() const { return texture_ != 0; }
  // The current context's framebuffer, made on first use in a context; 0 when
  // the target does not exist or that context cannot complete it.
  std::uint32_t Framebuffer() const;
  std::uint32_t Texture() const { return texture_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint32_t Format() const { return format_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::uint32_t format_ = 0;
  std::uint32_t MakeFramebuffer() const;

  PerContextName fbo_{ContainerKind::Framebuffer};
  std::uint32_t depth_ = 0;  // never created here; kept so release is complete
  std::uint32_t texture_ = 0;
};

}  // namespace orvo::gl
