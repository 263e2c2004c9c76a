// Drives the streak effect inside the benchmark process, below the host
// interface, so that single pass groups can be timed: the framework's empty
// hooks after the fields and around the main draw take a timestamp after a
// glFinish. The plugin's own code is the shipped code.
#pragma once

#include <chrono>
#include <memory>

#include "Hostkit.h"
#include "effects/streak/KALO_Streak.h"

namespace orvo::bench {

// The streak with timestamps at the hooks; `finishAtHooks` false leaves the
// hooks empty, as shipped.
class TimedStreak : public KALO_Streak {
 public:
  using Clock = std::chrono::steady_clock;
  bool finishAtHooks = false;
  Clock::time_point afterFields, beforeMain, afterMain;

 protected:
  void AfterFields() override { Stamp(afterFields); }
  void BeforeMainDraw() override { Stamp(beforeMain); }
  void AfterMainDraw() override { Stamp(afterMain); }

 private:
  void Stamp(Clock::time_point& at);
};

// One instance at a viewport size with the demo clip as input.
class BenchRig {
 public:
  BenchRig(int width, int height);
  ~BenchRig();
  bool Ok() const { return ok_; }
  TimedStreak& Effect() { return *effect_; }
  void Set(const char* name, float value);
  // Uploads the demo clip at `seconds` (outside any timing) and waits for the GPU.
  void Upload(double seconds);
  // One frame call at host time `seconds`, then glFinish; false when the frame failed.
  bool Render(double seconds);

 private:
  int width_, height_;
  std::unique_ptr<TimedStreak> effect_;
  hostkit::InputTexture input_;
  hostkit::HostFramebuffer output_;
  bool ok_ = false;
};

// Makes the benchmark's GL context current (created on first use).
bool BenchContext();

}  // namespace orvo::bench
