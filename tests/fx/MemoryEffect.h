// A test-only effect of the family that opts into the memories, and a rig that
// drives it in the test process with a host framebuffer.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "fx/FXBase.h"
#include "support/DirectRig.h"
#include "support/PluginFixture.h"

namespace orvo::test {

struct MemoryOptions {
  int historyCount = 0;
  float historyScale = 0.5f;
  float historyInterval = 0.1f;
  bool withDelay = false;  // declares a "Delay" parameter
  bool pre = false;
  float preScale = 0.5f;
  double preBudget = 1036800.0;
  int preFixedWidth = 0, preFixedHeight = 0;
  bool state = false;
  float stateScale = 1.0f;
  int stateIterations = 1;
};

// What the probe's main pass shows. The frame's output is always valid
// premultiplied colour, so every probe keeps its colour at or below alpha:
// kState shows the state's rgb at alpha 1, kStateAlpha its alpha / 4 in all four.
enum Probe {
  kEcho0 = 0,
  kEcho3 = 3,
  kEchoAges = 4,
  kEchoCount = 5,
  kState = 6,
  kStateDt = 7,
  kPre = 8,
  kStateAlpha = 9
};

class MemoryEffect : public FXBase {
 public:
  explicit MemoryEffect(const MemoryOptions& options);
};

// A DirectRig around a MemoryEffect.
class MemoryRig {
 public:
  MemoryRig(const MemoryOptions& options, int width, int height);
  bool Ok() const { return rig_.Ok(); }
  MemoryEffect& Effect() { return *effect_; }
  const fx::Memories& Memory() { return *effect_->MemoryState(); }
  void Set(const char* name, float value) { rig_.Set(name, value); }
  // One frame of a flat input colour at the given host time.
  FFResult Render(double hostTime, std::uint8_t r = 0, std::uint8_t g = 0, std::uint8_t b = 0);
  // The output pixel at the centre.
  std::array<int, 4> Centre();
  // Tells the instance of a new host viewport without touching the framebuffer.
  void SetViewport(int width, int height);

 private:
  MemoryEffect* effect_;  // owned by rig_
  DirectRig rig_;
  int width_, height_;
};

// Reads a texture's level 0 as floats through a temporary framebuffer.
std::vector<float> ReadTextureRGBA32F(unsigned texture, int width, int height);
// The alpha of the state's centre texel: the iteration that wrote it last.
float StateCentreAlpha(const fx::Memories& memories);

}  // namespace orvo::test
