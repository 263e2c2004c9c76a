// The memories' sizes, programs, textures and the main pass's bindings.
#include "fx/memories/Memories.h"

#include <algorithm>
#include <cmath>

#include "fx/SamplerUnits.h"
#include "gl/GL.h"
#include "gl/Report.h"
#include "gl/ScopedBindings.h"
#include "orvo_core_texts.h"

namespace orvo::fx {
namespace {

constexpr double kMemoryPixelCap = 2073600.0;  // 1920 x 1080

// The floor of 8 keeps tiny viewports or scales from giving an empty texture.
int RoundedAtLeast8(int size, float scale) {
  return std::max(8, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
}

}  // namespace

// Shrinks both sides by the same factor and truncates, so the result stays within the limit unless
// the floor of 8 raises a side. 3840 x 2160 against 2073600 is a ratio of 4, a factor of 0.5 and
// so 1920 x 1080. A size exactly at the limit is returned unchanged. The product is taken in
// double because large int sides could overflow.
TexelSize CapPixels(int width, int height, double limit) {
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  if (!(pixels > limit)) return {width, height};
  // 1 / sqrt(pixels / limit), the cap's own formula: its square root of a
  // ratio above 1 rounds differently from sqrt(limit / pixels) (2116 x 1600
  // is 1656 wide by this one, 1655 by the other).
  const double factor = 1.0 / std::sqrt(pixels / limit);
  return {std::max(8, static_cast<int>(width * factor)),
          std::max(8, static_cast<int>(height * factor))};
}

// The scale applies before the cap: 3840 x 2160 at 0.5 is already 1920 x 1080 and is not reduced
// further.
TexelSize EchoSize(int viewportWidth, int viewportHeight, float historyScale) {
  return CapPixels(RoundedAtLeast8(viewportWidth, historyScale),
                   RoundedAtLeast8(viewportHeight, historyScale), kMemoryPixelCap);
}

TexelSize StateSize(int viewportWidth, int viewportHeight, float stateScale) {
  return CapPixels(RoundedAtLeast8(viewportWidth, stateScale),
                   RoundedAtLeast8(viewportHeight, stateScale), kMemoryPixelCap);
}

// Picks the scale by output height, then applies the pixel budget, then any fixed size. For a 1920
// x 1080 render with an unclamped height of 1080 and a preScale of 0.5, 540 rows are too few, so s
// becomes 720 / 1080 and the result is 1280 x 720 if the budget allows it. When the render height
// itself is below 720, s rises above 1.
TexelSize PreSize(int renderWidth, int renderHeight, int renderHeightUnclamped,
                  const MemorySettings& settings) {
  float s = settings.preScale;
  if (renderHeightUnclamped > 720) {
    // Large outputs keep at least 720 rows.
    if (static_cast<float>(renderHeight) * s < 720.0f)
      s = 720.0f / static_cast<float>(renderHeight);
  } else if (s < 1.0f) {
    s = 1.0f;  // outputs of at most 720 rows are not reduced
  }
  // The budget comes after the 720-row rule and can undercut it. It counts as at least 4096
  // pixels, so a zero setting does not shrink the texture to the 8 x 8 floor.
  TexelSize size = CapPixels(RoundedAtLeast8(renderWidth, s), RoundedAtLeast8(renderHeight, s),
                             std::max(4096.0, settings.prePixelBudget));
  // A fixed size replaces the computed one outright, without scale, floor or budget.
  if (settings.preFixedWidth > 0) size = {settings.preFixedWidth, settings.preFixedHeight};
  return size;
}

// A delay of 0.005, zero, a negative value or NaN all give 0.02; historyInterval is returned
// without that lower bound.
float EchoInterval(bool hasDelay, float delay, float historyInterval) {
  if (!hasDelay) return historyInterval;
  return std::isnan(delay) ? 0.02f : std::max(0.02f, delay);
}

// Compiles only what the settings enable and stops at the first failure; programs compiled before
// it are kept until ReleasePrograms.
bool Memories::CompilePrograms(const char* effectVertex, const std::string& stateFragment,
                               const std::string& preFragment) {
  if (settings_.stateEnabled &&
      !stateProgram_.Compile(effectVertex, nullptr, stateFragment.c_str()))
    return false;
  if (settings_.preEnabled && !preProgram_.Compile(effectVertex, nullptr, preFragment.c_str()))
    return false;
  if (settings_.historyCount > 0 &&
      !captureProgram_.Compile(glsl::kPassVS, nullptr, glsl::kHistoryCopyFS))
    return false;
  AssignSamplerUnits(stateProgram_);
  AssignSamplerUnits(preProgram_);
  gl::SetSamplerUnits(captureProgram_, {{"inputTexture", 0}});
  return true;
}

void Memories::ReleasePrograms() {
  stateProgram_.Release();
  preProgram_.Release();
  captureProgram_.Release();
}

// The zero sizes make the main pass skip these memories, and the negative lastCapture_ makes the
// next RunHistory refill every echo texture instead of adding one to an empty ring.
void Memories::ReleaseTargets() {
  for (gl::RenderTarget& target : echo_) target.Release();
  pre_.Release();
  state_.Release();
  echoSize_ = preSize_ = stateSize_ = TexelSize{};
  writeIndex_ = 0;
  lastCapture_ = -1.0;
  lastStateTime_ = -1.0;
}

bool Memories::EnsureEcho(const MemoryFrame& frame, bool* reallocated) {
  *reallocated = false;
  const TexelSize size =
      EchoSize(frame.viewportWidth, frame.viewportHeight, settings_.historyScale);
  // Sizes are at least 8 a side, so the zero size left by a failure never matches and creation is
  // tried again.
  if (size == echoSize_ && echo_[0].Exists()) return true;
  *reallocated = true;
  for (gl::RenderTarget& target : echo_) target.Release();
  echoSize_ = {};
  for (int k = 0; k < settings_.historyCount; ++k) {
    if (!echo_[k].Create(size.width, size.height, GL_RGBA8)) {
      for (gl::RenderTarget& target : echo_) target.Release();
      gl::ReportDegradation("Echo history", "its textures cannot be made; tried again each frame");
      return false;
    }
  }
  // Recorded only once every texture exists; until then the zero width keeps RunHistory from
  // capturing and the main pass from binding.
  echoSize_ = size;
  return true;
}

bool Memories::EnsurePre(const MemoryFrame& frame) {
  const TexelSize size =
      settings_.preAtInputSize
          ? TexelSize{frame.inputWidth, frame.inputHeight}
          : PreSize(frame.renderWidth, frame.renderHeight, frame.renderHeightUnclamped, settings_);
  if (size == preSize_ && pre_.Exists()) return true;
  pre_.Release();
  preSize_ = {};
  // preFormat counts only at input size; otherwise a fixed size gets 32-bit float channels and a
  // computed one 16-bit.
  const GLenum format = settings_.preAtInputSize     ? settings_.preFormat
                        : settings_.preFixedWidth > 0 ? GL_RGBA32F
                                                      : GL_RGBA16F;
  if (!pre_.Create(size.width, size.height, format)) {
    gl::ReportDegradation("Pre-pass", "its texture cannot be made; tried again each frame");
    return false;
  }
  preSize_ = size;
  return true;
}

// The reallocated flag is also true when creation fails, so it means new textures only together
// with a true result.
bool Memories::EnsureState(const MemoryFrame& frame, bool* reallocated) {
  *reallocated = false;
  const TexelSize size = StateSize(frame.viewportWidth, frame.viewportHeight, settings_.stateScale);
  if (size == stateSize_ && state_[0].Exists()) return true;
  *reallocated = true;
  stateSize_ = {};
  if (!state_.Create(size.width, size.height, GL_RGBA16F)) {
    gl::ReportDegradation("State pass", "its textures cannot be made; tried again each frame");
    return false;
  }
  stateSize_ = size;
  return true;
}

// Maps age rank i (0 is the newest) to a ring slot. writeIndex_ is the slot to overwrite next, so
// the newest lies just before it. With n = 4, writeIndex_ = 1 and i = 2, k is -2, which % leaves
// negative; adding n gives slot 2. Ranks past the last texture repeat the oldest.
int Memories::EchoSlotFor(int i) const {
  const int n = settings_.historyCount;
  if (n <= 0) return 0;
  const int k = writeIndex_ - 1 - std::min(i, n - 1);
  return ((k % n) + n) % n;
}

// Sets uniforms only; no texture is bound here.
void Memories::BindCommonSamplers(gl::ShaderProgram& program, const MemoryFrame& frame) {
  program.SetFloat2("maxUV", frame.maxUV[0], frame.maxUV[1]);
  program.SetFloat2("fieldTexel", frame.fieldTexel[0], frame.fieldTexel[1]);
  program.SetFloat("beatClock", frame.beatClock);
}

// Binds the available memories to the units AssignSamplerUnits gave their samplers and notes each
// bound group for the destructor, so the object must live until the main pass has drawn.
MainPassMemories::MainPassMemories(const Memories& m, gl::ShaderProgram& program, double now) {
  const MemorySettings& s = m.settings_;
  if (s.historyCount > 0 && m.echoSize_.width > 0) {
    float ages[4] = {};
    // All four units are filled even with fewer textures: with two, units 11 and 12 repeat the
    // older one. A capture time ahead of now gives age 0.
    for (int i = 0; i < 4; ++i) {
      const int slot = m.EchoSlotFor(i);
      glActiveTexture(GL_TEXTURE9 + static_cast<GLenum>(i));
      glBindTexture(GL_TEXTURE_2D, m.echo_[slot].Texture());
      const double age = now - m.captureTimes_[slot];
      ages[i] = age > 0.0 ? static_cast<float>(age) : 0.0f;
    }
    program.SetFloat4("echoAge", ages[0], ages[1], ages[2], ages[3]);
    program.SetInt("echoCount", s.historyCount);
    echo_ = true;
  }
  if (s.stateEnabled && m.stateSize_.width > 0) {
    glActiveTexture(GL_TEXTURE8);
    glBindTexture(GL_TEXTURE_2D, m.state_.Newest().Texture());
    program.SetFloat2("stateTexel", 1.0f / static_cast<float>(m.stateSize_.width),
                      1.0f / static_cast<float>(m.stateSize_.height));
    program.SetFloat("stateDt", m.stateDt_);
    state_ = true;
  }
  if (s.preEnabled && m.preSize_.width > 0) {
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, m.pre_.Texture());
    program.SetFloat2("preTexel", 1.0f / static_cast<float>(m.preSize_.width),
                      1.0f / static_cast<float>(m.preSize_.height));
    pre_ = true;
  }
  // Leaves unit 0 active, so a later plain bind does not replace a memory's texture.
  glActiveTexture(GL_TEXTURE0);
}

// Unbinds only the groups the constructor bound, so that no later draw samples a memory while
// rendering into it. The units are set to 0, not to what they held before.
MainPassMemories::~MainPassMemories() {
  auto unbind = [](GLenum unit) {
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  };
  if (echo_)
    for (GLenum k = 0; k < 4; ++k) unbind(GL_TEXTURE9 + k);
  if (state_) unbind(GL_TEXTURE8);
  if (pre_) unbind(GL_TEXTURE4);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace orvo::fx
