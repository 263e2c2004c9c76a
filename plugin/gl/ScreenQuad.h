// The full-screen quad: two triangles with texture coordinates, drawn by every
// pass. The vertex buffer is made once; the vertex array, a container object,
// once per context that draws the quad.
#pragma once
#include <cstdint>

#include "gl/ContextObjects.h"

namespace orvo::gl {

class ScreenQuad {
 public:
  ScreenQuad() = default;
  ScreenQuad(const ScreenQuad&) = delete;
  ScreenQuad& operator=(const ScreenQuad&) = delete;

  bool Create(bool topLeftOrientation = false);
  void Draw() const;
  void Release();
  bool IsReady() const { return vbo_ != 0; }

 private:
  std::uint32_t VertexArray() const;

  PerContextName vao_{ContainerKind::VertexArray};
  std::uint32_t vbo_ = 0;
};

}  // namespace orvo::gl
