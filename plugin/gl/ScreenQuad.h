// The full-screen quad: two triangles with texture coordinates, drawn by every pass.
#pragma once
#include <cstdint>

namespace orvo::gl {

class ScreenQuad {
 public:
  ScreenQuad() = default;
  ScreenQuad(const ScreenQuad&) = delete;
  ScreenQuad& operator=(const ScreenQuad&) = delete;

  bool Create(bool topLeftOrientation = false);
  void Draw() const;
  void Release();
  bool IsReady() const { return vao_ != 0 && vbo_ != 0; }

 private:
  std::uint32_t vao_ = 0;
  std::uint32_t vbo_ = 0;
};

}  // namespace orvo::gl
