#include "gl/InputTexture.h"

#include <initializer_list>

#include "gl/GL.h"
#include "gl/ShareToken.h"

namespace orvo::gl {
namespace {

// Set for one frame, under the process lock like every host call.
std::uint32_t inputTexture = 0;
std::uint32_t inputSampler = 0;

bool SameImage(const InputImage& a, const InputImage& b) {
  return a.name == b.name && a.width == b.width && a.height == b.height &&
         a.hardwareWidth == b.hardwareWidth && a.hardwareHeight == b.hardwareHeight;
}

// What a 2D texture's base level holds, as the checks need it.
struct BaseLevel {
  GLint baseLevel = 0, maxLevel = 0;
  GLint width = 0, height = 0;
  GLint redType = GL_NONE, depthType = GL_NONE;
};

// Levels above this are not asked about (GL raises an error beyond the
// largest texture's levels; GL 4.1 promises 16384 texels, 15 levels).
constexpr GLint kHighestLevel = 14;

bool HasDirectStateAccess() { return GLEW_VERSION_4_5 || GLEW_ARB_direct_state_access; }

// With direct state access the target is asked of the name itself.
bool ReadDirect(GLuint name, BaseLevel* level) {
  GLint target = 0;
  glGetTextureParameteriv(name, GL_TEXTURE_TARGET, &target);
  if (target != GL_TEXTURE_2D) return false;
  glGetTextureParameteriv(name, GL_TEXTURE_BASE_LEVEL, &level->baseLevel);
  glGetTextureParameteriv(name, GL_TEXTURE_MAX_LEVEL, &level->maxLevel);
  const GLint base = level->baseLevel;
  if (base < 0 || base > kHighestLevel) return true;
  glGetTextureLevelParameteriv(name, base, GL_TEXTURE_WIDTH, &level->width);
  glGetTextureLevelParameteriv(name, base, GL_TEXTURE_HEIGHT, &level->height);
  glGetTextureLevelParameteriv(name, base, GL_TEXTURE_RED_TYPE, &level->redType);
  glGetTextureLevelParameteriv(name, base, GL_TEXTURE_DEPTH_TYPE, &level->depthType);
  return true;
}

// Without it, GL 4.1 tells a texture's target only by refusing to bind it
// elsewhere: the binding is tried on the active unit and given back, and the
// error a refusal raises is read (an error the host left unread goes with it).
bool ReadBound(GLuint name, BaseLevel* level) {
  GLint previous = 0, bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, name);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  if (static_cast<GLuint>(bound) != name) {
    while (glGetError() != GL_NO_ERROR) {
    }
    return false;
  }
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &level->baseLevel);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &level->maxLevel);
  const GLint base = level->baseLevel;
  if (base >= 0 && base <= kHighestLevel) {
    glGetTexLevelParameteriv(GL_TEXTURE_2D, base, GL_TEXTURE_WIDTH, &level->width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, base, GL_TEXTURE_HEIGHT, &level->height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, base, GL_TEXTURE_RED_TYPE, &level->redType);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, base, GL_TEXTURE_DEPTH_TYPE, &level->depthType);
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return true;
}

}  // namespace

bool InputSampling::Create() {
  if (sampler_) return true;
  glGenSamplers(1, &sampler_);
  if (!sampler_) return false;
  glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
    glSamplerParameteri(sampler_, wrap, GL_CLAMP_TO_EDGE);
  return true;
}

void InputSampling::Release() {
  if (sampler_ && MayDeleteHere()) glDeleteSamplers(1, &sampler_);
  sampler_ = 0;
  accepted_ = InputImage{};
}

bool InputSampling::Accepts(const InputImage& input) {
  if (input.name == 0 || input.width <= 0 || input.height <= 0) return false;
  // A deleted name is the change a host makes between frames; the others
  // (another target or format under a name) come with a new name or size.
  if (glIsTexture(input.name) != GL_TRUE) {
    accepted_ = InputImage{};
    return false;
  }
  if (accepted_.name != 0 && SameImage(accepted_, input)) return true;
  accepted_ = InputImage{};
  if (!Inspect(input)) return false;
  accepted_ = input;
  return true;
}

bool InputSampling::Inspect(const InputImage& input) const {
  BaseLevel level;
  const bool is2D =
      HasDirectStateAccess() ? ReadDirect(input.name, &level) : ReadBound(input.name, &level);
  if (!is2D) return false;
  // Sampled through a sampler without mipmaps, only the base level counts.
  if (level.baseLevel < 0 || level.maxLevel < level.baseLevel) return false;
  if (level.width < input.width || level.height < input.height) return false;
  // Integer colour needs an integer sampler, depth or stencil alone has no colour.
  if (level.redType != GL_UNSIGNED_NORMALIZED && level.redType != GL_SIGNED_NORMALIZED &&
      level.redType != GL_FLOAT)
    return false;
  return level.depthType == GL_NONE;
}

ScopedInputSampler::ScopedInputSampler(std::uint32_t texture, std::uint32_t sampler)
    : outerTexture_(inputTexture), outerSampler_(inputSampler) {
  inputTexture = sampler ? texture : 0;
  inputSampler = sampler;
}

ScopedInputSampler::~ScopedInputSampler() {
  inputTexture = outerTexture_;
  inputSampler = outerSampler_;
}

std::uint32_t ScopedInputSampler::SamplerFor(std::uint32_t texture) {
  return texture != 0 && texture == inputTexture ? inputSampler : 0;
}

}  // namespace orvo::gl
