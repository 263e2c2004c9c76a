// The state rows' bindings, shared by the four debris passes.
#include "debris/DebrisPasses.h"
#include "gl/GL.h"

namespace orvo::debris {

StateRowBinding::StateRowBinding(gl::ShaderProgram& program,
                                 const unsigned (&rows)[kStateRowCount],
                                 const StateRowUnits& units)
    : units_(units) {
  static const char* const kSamplers[kStateRowCount] = {"s0Tex", "s1Tex", "s2Tex", "s3Tex"};
  for (int r = 0; r < kStateRowCount; ++r) {
    if (units_[r] == kNoUnit) continue;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(units_[r]));
    glBindTexture(GL_TEXTURE_2D, rows[r]);
    program.SetInt(kSamplers[r], units_[r]);
  }
  glActiveTexture(GL_TEXTURE0);
}

StateRowBinding::~StateRowBinding() {
  for (int unit : units_) {
    if (unit == kNoUnit) continue;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace orvo::debris
