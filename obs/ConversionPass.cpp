// The flip-and-alpha pass: compile, draw, release.
#include "ConversionPass.h"

#include <GL/glew.h>

#include "ConversionPrograms.h"

namespace orvo::obs {

bool ConversionPass::Ready(std::string* error) {
  // This one name stands for the whole set, because the members are assigned only after both
  // programs have linked. After a failure they stay 0, and the next call tries again.
  if (premultiply_) return true;
  std::string reason;
  const GLuint premultiply =
      hostkit::LinkConversionProgram(hostkit::AlphaConversion::ToPremultiplied, &reason);
  // Skipped when the first link failed, so `reason` still holds that first error.
  const GLuint unpremultiply =
      premultiply ? hostkit::LinkConversionProgram(hostkit::AlphaConversion::ToStraight, &reason) : 0;
  if (!unpremultiply) {
    if (premultiply) glDeleteProgram(premultiply);
    *error = reason;
    return false;
  }
  premultiply_ = premultiply;
  unpremultiply_ = unpremultiply;
  // A core profile does not draw without a bound vertex array, even when no attributes are read.
  glGenVertexArrays(1, &vertexArray_);
  return true;
}

void ConversionPass::Draw(unsigned source, Mode mode) {
  // The sampler uniforms keep their linked value: texture unit 0.
  glUseProgram(mode == Mode::ToPremultiplied ? premultiply_ : unpremultiply_);
  glBindVertexArray(vertexArray_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  // A sampler object left on unit 0 would override the texture's own parameters, including the
  // sRGB decode setting that the caller makes.
  glBindSampler(0, 0);
  for (GLenum off : {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST,
                     GL_FRAMEBUFFER_SRGB, GL_RASTERIZER_DISCARD})
    glDisable(off);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void ConversionPass::Release() {
  if (premultiply_) glDeleteProgram(premultiply_);
  if (unpremultiply_) glDeleteProgram(unpremultiply_);
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  // With the names at 0, HasObjects() turns false, a second Release() does nothing and Ready()
  // compiles afresh.
  premultiply_ = unpremultiply_ = vertexArray_ = 0;
}

}  // namespace orvo::obs
