// What a host had bound when it called GL set-up, given back when set-up
// ends: set-up makes textures, buffers and vertex arrays and draws programs
// once ahead, and a host may keep drawing with its own bindings afterwards.
// Frames keep a lighter contract (see ARCHITECTURE.md); set-up is rare, so
// asking GL for each binding here costs nothing that matters.
#pragma once

#include "gl/GL.h"

namespace orvo::gl {

class SetUpBindings {
 public:
  // The units a pass of the plugin binds textures on.
  static constexpr int kUnits = 16;

  SetUpBindings();
  ~SetUpBindings();
  SetUpBindings(const SetUpBindings&) = delete;
  SetUpBindings& operator=(const SetUpBindings&) = delete;

 private:
  GLint activeUnit_ = GL_TEXTURE0;
  GLint program_ = 0;
  GLint vertexArray_ = 0;
  GLint arrayBuffer_ = 0;
  GLint textures_[kUnits] = {};
};

}  // namespace orvo::gl
