/*
 * Draws a full-viewport quad of two triangles from one vertex buffer. Create fills the buffer and
 * makes the current context's vertex array; Draw makes one in any further context on first use, as
 * vertex arrays are not shared while the buffer can be.
 */
#include "gl/ScreenQuad.h"

#include "gl/GL.h"
#include "gl/ShareToken.h"

namespace orvo::gl {
namespace {
// (u, v, x, y, z) per vertex, bottom-left texture orientation.
constexpr float kQuadBottomLeft[30] = {
    0, 1, -1, 1,  0,  //
    1, 1, 1,  1,  0,  //
    0, 0, -1, -1, 0,  //
    0, 0, -1, -1, 0,  //
    1, 1, 1,  1,  0,  //
    1, 0, 1,  -1, 0,
};
}  // namespace

bool ScreenQuad::Create(bool topLeftOrientation) {
  Release();
  glGenBuffers(1, &vbo_);
  if (!vbo_) return false;
  float data[30];
  for (int i = 0; i < 30; ++i) data[i] = kQuadBottomLeft[i];
  // Flips only the second texture coordinate, at index 1 of each five floats: the first vertex
  // goes from (0, 1) to (0, 0).
  if (topLeftOrientation)
    for (int v = 0; v < 6; ++v) data[v * 5 + 1] = 1.0f - data[v * 5 + 1];
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(data), data, GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (!VertexArray()) {
    Release();
    return false;
  }
  return true;
}

std::uint32_t ScreenQuad::VertexArray() const {
  if (const std::uint32_t vao = vao_.Find()) return vao;
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  if (!vao) return 0;
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  // A vertex is 5 floats, 20 bytes; the position follows two texture floats, hence offset 8.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(8));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(0));
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);
  vao_.Keep(vao);
  return vao;
}

void ScreenQuad::Draw() const {
  if (!vbo_) return;
  const std::uint32_t vao = VertexArray();
  if (!vao) return;
  glBindVertexArray(vao);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
}

void ScreenQuad::Release() {
  vao_.Release();
  // The name is zeroed even when not deleted, so Draw then does nothing.
  if (vbo_ && MayDeleteHere()) glDeleteBuffers(1, &vbo_);
  vbo_ = 0;
}

}  // namespace orvo::gl
