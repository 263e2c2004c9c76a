// Drives an effect of the family (the streak unless a test brings another)
// inside the test process, so that tests can look at the framework's
// per-frame decisions and targets, not only at its output.
#pragma once

#include <memory>

#include "effects/streak/KALO_Streak.h"
#include "support/PluginFixture.h"

namespace orvo::test {

// An effect made and set up as a host would (defaults applied, GL set-up
// with the viewport), with an input texture and a host framebuffer.
class DirectRig {
 public:
  DirectRig(int width, int height);
  // The same with an effect the test made (a subclass, say).
  DirectRig(int width, int height, std::unique_ptr<FXBase> effect);
  ~DirectRig();
  bool Ok() const { return ok_; }
  FXBase& Effect() { return *effect_; }
  void Set(const char* name, float value);
  // Uploads the image, binds the host framebuffer with a full viewport and
  // processes one frame at the given host time.
  FFResult Render(const Image& input, double hostTime, const hostkit::TexturePadding& padding = {});
  // The same with the input uploaded before.
  FFResult Process(double hostTime);
  // Resizes the host framebuffer and tells the instance (code 23's operation).
  void Resize(int width, int height);
  Image Output() const;

 private:
  std::unique_ptr<FXBase> effect_;
  hostkit::InputTexture input_;
  hostkit::HostFramebuffer output_;
  bool ok_ = false;
};

}  // namespace orvo::test
