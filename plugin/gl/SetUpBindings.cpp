/*
 * Reads the program, vertex array, array buffer, active unit and the 2D textures of units 0 to 15
 * on construction and binds them back on destruction, so the object has to live as long as the
 * set-up it surrounds, in the same context.
 */
#include "gl/SetUpBindings.h"

namespace orvo::gl {

SetUpBindings::SetUpBindings() {
  glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit_);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray_);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
  for (int unit = 0; unit < kUnits; ++unit) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures_[unit]);
  }
  // The loop leaves unit 15 active, so the unit read first is put back.
  glActiveTexture(static_cast<GLenum>(activeUnit_));
}

SetUpBindings::~SetUpBindings() {
  for (int unit = 0; unit < kUnits; ++unit) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textures_[unit]));
  }
  glActiveTexture(static_cast<GLenum>(activeUnit_));
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
  glBindVertexArray(static_cast<GLuint>(vertexArray_));
  glUseProgram(static_cast<GLuint>(program_));
}

}  // namespace orvo::gl
