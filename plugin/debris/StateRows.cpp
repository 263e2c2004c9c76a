// The state rows' bindings, shared by the four debris passes.
#include "debris/DebrisPasses.h"
#include "gl/GL.h"
#include "gl/SamplerUnits.h"

namespace orvo::debris {

// Rows marked kNoUnit are skipped, so a pass names only the rows its program samples.
void SetStateRowSamplers(gl::ShaderProgram& program, const StateRowUnits& units) {
  static const char* const kSamplers[kStateRowCount] = {"s0Tex", "s1Tex", "s2Tex", "s3Tex"};
  for (int r = 0; r < kStateRowCount; ++r)
    if (units[r] != kNoUnit) gl::SetSamplerUnits(program, {{kSamplers[r], units[r]}});
}

// Takes the same unit table as SetStateRowSamplers, so samplers and textures agree row by row.
StateRowBinding::StateRowBinding(const unsigned (&rows)[kStateRowCount],
                                 const StateRowUnits& units)
    : units_(units) {
  for (int r = 0; r < kStateRowCount; ++r) {
    if (units_[r] == kNoUnit) continue;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(units_[r]));
    glBindTexture(GL_TEXTURE_2D, rows[r]);
  }
  // Later code can rely on unit 0 being active.
  glActiveTexture(GL_TEXTURE0);
}

// Unbinds the used units to 0 and does not bring back earlier textures, so the object must outlive
// the draws that sample the rows.
StateRowBinding::~StateRowBinding() {
  for (int unit : units_) {
    if (unit == kNoUnit) continue;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace orvo::debris
