// Reading, comparing and writing back the host-visible GL state.
#include "GLStateSnapshot.h"

#include <GL/glew.h>

namespace hostkit {
namespace {

// Takes ints and bools alike; a bool prints as 0 or 1, so a switch turned on reads "blend: 0 ->
// 1".
template <typename T>
void Compare(std::vector<std::string>& out, const std::string& what, const T& before,
             const T& after) {
  if (before != after)
    out.push_back(what + ": " + std::to_string(before) + " -> " + std::to_string(after));
}

int GetInt(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// GL has no call that sets a capability from a bool, so Restore goes through this.
void Switch(GLenum capability, bool on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
}

}  // namespace

// Reads only the groups named in parts, and stores the mask so that Restore and DifferencesFrom
// know which fields were really read. The other fields keep their defaults and say nothing about
// GL. The context in question must be current.
GLStateSnapshot GLStateSnapshot::Capture(unsigned parts) {
  GLStateSnapshot s;
  s.parts = parts;
  if (parts & kFramebuffers) {
    // Draw and read framebuffer are separate bindings in GL and may differ, so each is saved.
    s.drawFramebuffer = GetInt(GL_DRAW_FRAMEBUFFER_BINDING);
    s.readFramebuffer = GetInt(GL_READ_FRAMEBUFFER_BINDING);
  }
  if (parts & kProgram) s.program = GetInt(GL_CURRENT_PROGRAM);
  if (parts & kVertexArray) s.vertexArray = GetInt(GL_VERTEX_ARRAY_BINDING);
  // The units are read through the active unit, which is read in any case then.
  const bool units = (parts & (kUnit0 | kUnitTextures)) != 0;
  if ((parts & kActiveTexture) || units) s.activeTexture = GetInt(GL_ACTIVE_TEXTURE);
  if (parts & kTestSwitches) {
    s.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
    s.depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    s.scissorTest = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    s.stencilTest = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;
  }
  if (parts & kPassSwitches) {
    s.cullFace = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    s.framebufferSrgb = glIsEnabled(GL_FRAMEBUFFER_SRGB) == GL_TRUE;
    s.rasterizerDiscard = glIsEnabled(GL_RASTERIZER_DISCARD) == GL_TRUE;
  }
  if (parts & kViewport) glGetIntegerv(GL_VIEWPORT, s.viewport.data());
  if (parts & kColourMask) {
    // Filled beforehand, so that a query that fails reads as all channels writable.
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    for (int i = 0; i < 4; ++i) s.colourMask[i] = mask[i] == GL_TRUE;
  }
  if (units) {
    // kUnitTextures covers the first kUnits units; kUnit0 alone needs only the first.
    const int count = (parts & kUnitTextures) ? kUnits : 1;
    for (int unit = 0; unit < count; ++unit) {
      // When only unit 0 is wanted and it is already active, no unit is switched at all, and
      // Capture then changes no GL state. Otherwise the active unit moves, because the binding
      // queries below answer for the active unit only.
      if (count > 1 || s.activeTexture != GL_TEXTURE0) glActiveTexture(GL_TEXTURE0 + unit);
      s.texture2D[unit] = GetInt(GL_TEXTURE_BINDING_2D);
      // The sampler is saved for unit 0 alone, even when the textures of all units are read.
      if (unit == 0 && (parts & kUnit0)) s.unit0Sampler = GetInt(GL_SAMPLER_BINDING);
    }
    // The same condition as in the loop, so the caller's active unit comes back exactly when it
    // was moved.
    if (count > 1 || s.activeTexture != GL_TEXTURE0)
      glActiveTexture(static_cast<GLenum>(s.activeTexture));
  }
  if (parts & kArrayBuffer) s.arrayBuffer = GetInt(GL_ARRAY_BUFFER_BINDING);
  return s;
}

// Writes back only the captured groups. Objects are stored by name, not kept alive, so they must
// still exist when this runs, in the same context or, for object kinds that GL shares, a sharing
// one.
void GLStateSnapshot::Restore() const {
  if (parts & kFramebuffers) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
  }
  if (parts & kProgram) glUseProgram(static_cast<GLuint>(program));
  if (parts & kVertexArray) glBindVertexArray(static_cast<GLuint>(vertexArray));
  if (parts & kTestSwitches) {
    Switch(GL_BLEND, blend);
    Switch(GL_DEPTH_TEST, depthTest);
    Switch(GL_SCISSOR_TEST, scissorTest);
    Switch(GL_STENCIL_TEST, stencilTest);
  }
  if (parts & kPassSwitches) {
    Switch(GL_CULL_FACE, cullFace);
    Switch(GL_FRAMEBUFFER_SRGB, framebufferSrgb);
    Switch(GL_RASTERIZER_DISCARD, rasterizerDiscard);
  }
  if (parts & kViewport) glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  if (parts & kColourMask) glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
  // glBindSampler takes the unit number itself, so it does not depend on the active unit.
  if (parts & kUnit0) glBindSampler(0, static_cast<GLuint>(unit0Sampler));
  if (parts & (kUnit0 | kUnitTextures)) {
    const int count = (parts & kUnitTextures) ? kUnits : 1;
    for (int unit = 0; unit < count; ++unit) {
      // glBindTexture acts on the active unit, so each unit is selected before its texture is
      // bound.
      glActiveTexture(GL_TEXTURE0 + unit);
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture2D[unit]));
    }
  }
  if (parts & kArrayBuffer) glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
  // Must stay last, since the loop above leaves the last unit it touched active. The unit group
  // bits count here too, because Capture reads activeTexture for them as well.
  if (parts & (kActiveTexture | kUnit0 | kUnitTextures))
    glActiveTexture(static_cast<GLenum>(activeTexture));
}

// This snapshot is the later state and the argument the earlier one; each line reads earlier ->
// later, as in "viewport width: 640 -> 1280". An empty result means no difference in the groups
// compared.
std::vector<std::string> GLStateSnapshot::DifferencesFrom(const GLStateSnapshot& before) const {
  std::vector<std::string> out;
  // Only groups captured in both snapshots are compared, as a field that one side never read would
  // show up as a false change.
  const unsigned both = parts & before.parts;
  if (both & kFramebuffers) {
    Compare(out, "draw framebuffer", before.drawFramebuffer, drawFramebuffer);
    Compare(out, "read framebuffer", before.readFramebuffer, readFramebuffer);
  }
  if (both & kProgram) Compare(out, "program", before.program, program);
  if (both & kVertexArray) Compare(out, "vertex array", before.vertexArray, vertexArray);
  // Snapshots that read the active unit only on behalf of the texture groups do not report it.
  if (both & kActiveTexture) Compare(out, "active texture", before.activeTexture, activeTexture);
  if (both & kTestSwitches) {
    Compare(out, "blend", before.blend, blend);
    Compare(out, "depth test", before.depthTest, depthTest);
    Compare(out, "scissor test", before.scissorTest, scissorTest);
    Compare(out, "stencil test", before.stencilTest, stencilTest);
  }
  if (both & kPassSwitches) {
    Compare(out, "cull face", before.cullFace, cullFace);
    Compare(out, "framebuffer sRGB", before.framebufferSrgb, framebufferSrgb);
    Compare(out, "rasterizer discard", before.rasterizerDiscard, rasterizerDiscard);
  }
  if (both & kViewport) {
    static const char* const kViewportNames[4] = {"viewport x", "viewport y", "viewport width",
                                                  "viewport height"};
    for (int i = 0; i < 4; ++i) Compare(out, kViewportNames[i], before.viewport[i], viewport[i]);
  }
  if (both & kColourMask)
    for (int i = 0; i < 4; ++i)
      Compare(out, "colour mask[" + std::to_string(i) + "]", before.colourMask[i], colourMask[i]);
  if (both & kUnit0) Compare(out, "sampler[0]", before.unit0Sampler, unit0Sampler);
  if (both & (kUnit0 | kUnitTextures)) {
    // All units are compared only when both snapshots read them all. If one has kUnitTextures and
    // the other only kUnit0, the shared mask holds neither bit and no texture is compared.
    const int count = (both & kUnitTextures) ? kUnits : 1;
    for (int unit = 0; unit < count; ++unit)
      Compare(out, "texture 2D[" + std::to_string(unit) + "]", before.texture2D[unit],
              texture2D[unit]);
  }
  if (both & kArrayBuffer) Compare(out, "array buffer", before.arrayBuffer, arrayBuffer);
  return out;
}

}  // namespace hostkit
