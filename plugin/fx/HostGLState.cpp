// Switching the host's drawing state off around a frame and back on after it.
#include "fx/HostGLState.h"

#include "gl/GL.h"

namespace orvo::fx {
namespace {

constexpr GLenum kCapabilities[] = {GL_BLEND, GL_SCISSOR_TEST, GL_CULL_FACE, GL_DEPTH_TEST,
                                    GL_STENCIL_TEST};

}  // namespace

NeutralHostState::NeutralHostState() {
  for (std::size_t i = 0; i < enabled_.size(); ++i) {
    enabled_[i] = glIsEnabled(kCapabilities[i]) == GL_TRUE;
    if (enabled_[i]) glDisable(kCapabilities[i]);
  }
  // Sampler bindings are per unit and read through the active unit; the
  // host's active unit is put back before the frame starts.
  GLint active = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  for (int unit = 0; unit < kUnits; ++unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    GLint sampler = 0;
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    samplers_[unit] = static_cast<unsigned>(sampler);
    if (sampler != 0) glBindSampler(static_cast<GLuint>(unit), 0);
  }
  glActiveTexture(static_cast<GLenum>(active));
}

NeutralHostState::~NeutralHostState() {
  for (std::size_t i = 0; i < enabled_.size(); ++i)
    if (enabled_[i]) glEnable(kCapabilities[i]);
  // glBindSampler names its unit, so the active unit the frame left stays.
  for (int unit = 0; unit < kUnits; ++unit)
    if (samplers_[unit] != 0) glBindSampler(static_cast<GLuint>(unit), samplers_[unit]);
}

}  // namespace orvo::fx
