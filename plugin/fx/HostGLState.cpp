// Switching the host's drawing state off around a frame and back on after it.
#include "fx/HostGLState.h"

#include <cstring>

#include "gl/GL.h"
#include "gl/ScopedBindings.h"

namespace orvo::fx {
namespace {

// User clip distances 0-7 (GL 4.1 guarantees eight) follow one another.
constexpr GLenum kCapabilities[NeutralHostState::kCapabilityCount] = {
    GL_BLEND,           GL_SCISSOR_TEST,       GL_CULL_FACE,       GL_DEPTH_TEST,
    GL_STENCIL_TEST,    GL_RASTERIZER_DISCARD, GL_COLOR_LOGIC_OP,  GL_CLIP_DISTANCE0,
    GL_CLIP_DISTANCE0 + 1, GL_CLIP_DISTANCE0 + 2, GL_CLIP_DISTANCE0 + 3, GL_CLIP_DISTANCE0 + 4,
    GL_CLIP_DISTANCE0 + 5, GL_CLIP_DISTANCE0 + 6, GL_CLIP_DISTANCE0 + 7};

// Tied to the order of the list above: if GL_BLEND moves, this index must move with it, or the
// pass-through case would skip the wrong capability.
constexpr int kBlendIndex = 0;  // GL_BLEND's place in kCapabilities

}  // namespace

// Looks for the name anywhere in the renderer string, since the driver adds more text around it.
// Without a string, as when no context is current, the answer is false.
bool PassThroughBlendShortensCompiles() {
  const GLubyte* renderer = glGetString(GL_RENDERER);
  return renderer && std::strstr(reinterpret_cast<const char*>(renderer), "llvmpipe");
}

// Each piece of state is read before it is changed, and the destructor puts back what was read
// here. Both must therefore run with the same context current.
NeutralHostState::NeutralHostState(bool passThroughBlend) : passThroughBlend_(passThroughBlend) {
  GLint framebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  host_.drawFramebuffer = static_cast<unsigned>(framebuffer);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
  host_.readFramebuffer = static_cast<unsigned>(framebuffer);
  glGetIntegerv(GL_VIEWPORT, host_.viewport);
  gl::FramebufferTracking::Begin(host_.drawFramebuffer, host_.readFramebuffer);

  for (std::size_t i = 0; i < enabled_.size(); ++i) {
    if (passThroughBlend_ && i == kBlendIndex) continue;  // per draw buffer, below
    enabled_[i] = glIsEnabled(kCapabilities[i]) == GL_TRUE;
    // Only capabilities found on are switched off, and enabled_ remembers which: a host with just
    // the scissor test on gets one disable here and one enable at the end.
    if (enabled_[i]) glDisable(kCapabilities[i]);
  }
  if (passThroughBlend_)
    for (GLuint buffer = 0; buffer < kDrawBuffers; ++buffer) {
      BufferBlend& b = blends_[buffer];
      // Blend state is kept per draw buffer, so each is saved on its own. The queries must come
      // before the calls below, or they would return the pass-through values.
      b.enabled = glIsEnabledi(GL_BLEND, buffer) == GL_TRUE;
      glGetIntegeri_v(GL_BLEND_SRC_RGB, buffer, &b.srcRgb);
      glGetIntegeri_v(GL_BLEND_DST_RGB, buffer, &b.dstRgb);
      glGetIntegeri_v(GL_BLEND_SRC_ALPHA, buffer, &b.srcAlpha);
      glGetIntegeri_v(GL_BLEND_DST_ALPHA, buffer, &b.dstAlpha);
      glGetIntegeri_v(GL_BLEND_EQUATION_RGB, buffer, &b.equationRgb);
      glGetIntegeri_v(GL_BLEND_EQUATION_ALPHA, buffer, &b.equationAlpha);
      glEnablei(GL_BLEND, buffer);
      // One times the source plus zero times the destination: a source of 0.3 over 0.8 writes 0.3,
      // the same as with blending off, though blending stays enabled.
      glBlendFunci(buffer, GL_ONE, GL_ZERO);
      glBlendEquationi(buffer, GL_FUNC_ADD);
    }
  for (GLuint buffer = 0; buffer < kDrawBuffers; ++buffer) {
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleani_v(GL_COLOR_WRITEMASK, buffer, mask);
    for (int c = 0; c < 4; ++c) {
      colourMasks_[buffer][c] = mask[c];
      // One closed channel on one buffer is enough to set this, for example alpha on buffer 2. All
      // buffers are then opened here and all are written back in the destructor.
      masksChanged_ = masksChanged_ || mask[c] != GL_TRUE;
    }
  }
  if (masksChanged_)
    for (GLuint buffer = 0; buffer < kDrawBuffers; ++buffer)
      glColorMaski(buffer, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The core profile sets both faces together, so one value stands for both.
  GLint polygonMode[2] = {GL_FILL, GL_FILL};
  // The query may write two values, so a single GLint would not be large enough.
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  polygonMode_ = polygonMode[0];
  if (polygonMode_ != GL_FILL) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

  // Sampler bindings are per unit and read through the active unit. Every
  // pass activates the units it binds, and the frame ends with unit 1 active.
  for (int unit = 0; unit < kUnits; ++unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    GLint sampler = 0;
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    samplers_[unit] = static_cast<unsigned>(sampler);
    // A bound sampler object overrides the texture's own filter and wrap settings, so one left by
    // the host would change how the passes read their inputs.
    if (sampler != 0) glBindSampler(static_cast<GLuint>(unit), 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

// Undoes only what the constructor changed, guarded by the same flags and saved values.
NeutralHostState::~NeutralHostState() {
  for (std::size_t i = 0; i < enabled_.size(); ++i)
    if (enabled_[i]) glEnable(kCapabilities[i]);
  if (passThroughBlend_)
    for (GLuint buffer = 0; buffer < kDrawBuffers; ++buffer) {
      const BufferBlend& b = blends_[buffer];
      // Colour and alpha go back separately because the host may have set different factors and
      // equations for them.
      glBlendFuncSeparatei(buffer, static_cast<GLenum>(b.srcRgb), static_cast<GLenum>(b.dstRgb),
                           static_cast<GLenum>(b.srcAlpha), static_cast<GLenum>(b.dstAlpha));
      glBlendEquationSeparatei(buffer, static_cast<GLenum>(b.equationRgb),
                               static_cast<GLenum>(b.equationAlpha));
      // The constructor enabled blending on every one of these buffers, so only those that had it
      // off need a call.
      if (!b.enabled) glDisablei(GL_BLEND, buffer);
    }
  if (masksChanged_)
    for (GLuint buffer = 0; buffer < kDrawBuffers; ++buffer) {
      const auto& m = colourMasks_[buffer];
      glColorMaski(buffer, m[0], m[1], m[2], m[3]);
    }
  if (polygonMode_ != GL_FILL) glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode_));
  // glBindSampler names its unit, so the active unit the frame left stays.
  for (int unit = 0; unit < kUnits; ++unit)
    if (samplers_[unit] != 0) glBindSampler(static_cast<GLuint>(unit), samplers_[unit]);
  gl::FramebufferTracking::End();
  // Draw and read bindings are restored one by one, since the host may have had two different
  // framebuffers bound; binding GL_FRAMEBUFFER would set both to the same one.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, host_.drawFramebuffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, host_.readFramebuffer);
  // The passes set viewports of their own for their targets, so the host's rectangle has to be put
  // back.
  glViewport(host_.viewport[0], host_.viewport[1], host_.viewport[2], host_.viewport[3]);
}

}  // namespace orvo::fx
