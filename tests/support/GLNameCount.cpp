/*
 * Tallies live GL objects per kind by probing each name up to a bound, so two counts taken around
 * some work can be compared. Only totals are kept: one texture deleted and another created cancel
 * out.
 */
#include "support/GLNameCount.h"

#include <tuple>

#include "gl/GL.h"

namespace orvo::test {
namespace {
// Equality rests on this list: a field left out here would be ignored by both == and !=.
auto Tie(const GLNameCount& c) {
  return std::tie(c.programs, c.shaders, c.textures, c.framebuffers, c.renderbuffers, c.buffers,
                  c.vertexArrays, c.samplers, c.queries);
}
}  // namespace

bool GLNameCount::operator==(const GLNameCount& other) const { return Tie(*this) == Tie(other); }

GLNameCount CountGLNames(unsigned highestName) {
  GLNameCount c;
  // Starts at 1 because 0 never names an object. Kinds are probed separately, so texture 3 and
  // buffer 3 both count.
  for (GLuint name = 1; name <= highestName; ++name) {
    c.programs += glIsProgram(name) ? 1 : 0;
    c.shaders += glIsShader(name) ? 1 : 0;
    c.textures += glIsTexture(name) ? 1 : 0;
    c.framebuffers += glIsFramebuffer(name) ? 1 : 0;
    c.renderbuffers += glIsRenderbuffer(name) ? 1 : 0;
    c.buffers += glIsBuffer(name) ? 1 : 0;
    c.vertexArrays += glIsVertexArray(name) ? 1 : 0;
    c.samplers += glIsSampler(name) ? 1 : 0;
    c.queries += glIsQuery(name) ? 1 : 0;
  }
  return c;
}

std::ostream& operator<<(std::ostream& out, const GLNameCount& c) {
  return out << "programs " << c.programs << ", shaders " << c.shaders << ", textures "
             << c.textures << ", framebuffers " << c.framebuffers << ", renderbuffers "
             << c.renderbuffers << ", buffers " << c.buffers << ", vertex arrays "
             << c.vertexArrays << ", samplers " << c.samplers << ", queries " << c.queries;
}

}  // namespace orvo::test
