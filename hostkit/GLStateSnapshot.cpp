// Reading and comparing the host-visible GL state.
#include "GLStateSnapshot.h"

#include <GL/glew.h>

namespace hostkit {
namespace {

template <typename T>
void Compare(std::vector<std::string>& out, const char* what, const T& before, const T& after) {
  if (before != after)
    out.push_back(std::string(what) + ": " + std::to_string(before) + " -> " +
                  std::to_string(after));
}

}  // namespace

GLStateSnapshot GLStateSnapshot::Capture() {
  GLStateSnapshot s;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
  glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
  s.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
  s.depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  s.scissorTest = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
  s.stencilTest = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;
  glGetIntegerv(GL_VIEWPORT, s.viewport.data());
  return s;
}

std::vector<std::string> GLStateSnapshot::DifferencesFrom(const GLStateSnapshot& before) const {
  std::vector<std::string> out;
  Compare(out, "draw framebuffer", before.drawFramebuffer, drawFramebuffer);
  Compare(out, "read framebuffer", before.readFramebuffer, readFramebuffer);
  Compare(out, "program", before.program, program);
  Compare(out, "active texture", before.activeTexture, activeTexture);
  Compare(out, "blend", before.blend, blend);
  Compare(out, "depth test", before.depthTest, depthTest);
  Compare(out, "scissor test", before.scissorTest, scissorTest);
  Compare(out, "stencil test", before.stencilTest, stencilTest);
  static const char* const kViewportNames[4] = {"viewport x", "viewport y", "viewport width",
                                                "viewport height"};
  for (int i = 0; i < 4; ++i) Compare(out, kViewportNames[i], before.viewport[i], viewport[i]);
  return out;
}

}  // namespace hostkit
