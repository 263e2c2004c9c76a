// Per-frame variants of the main program: the same text with the wrapper's
// and the family ending's blocks left out when their uniform test fails for
// the frame, so that a pixel pays only for the features that are on. A
// variant is linked on first use through the program cache, so every
// instance in a GL context shares it and a second instance links nothing.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "gl/ShaderProgram.h"

namespace orvo::fx {

// The blocks a frame runs. Each flag mirrors the uniform test in the shader
// text exactly, so that a variant draws the same pixels as the full program.
struct MainFeatures {
  bool inertia = true;        // FX_GENERIC_INERTIA and Inertia > 0
  bool inertiaField = false;  // the precomputed low-pass instead of the nine taps
  bool relief = true;         // FX_MAKE_3D and Studio_3D > 0.001
  bool reveal = true;         // FX_MOTION_REVEAL, Motion_Mode > 0.5 and Motion > 0.001
  bool volume = true;         // not (Volume_3D <= 0.001)

  // 0 .. kMainVariantCount - 1; the field flag counts only with inertia on.
  std::size_t Index() const;
};

inline constexpr std::size_t kMainVariantCount = 32;

// The switch lines of a variant, one "#define" per line.
std::string VariantDefines(const MainFeatures& features);
// The full main fragment text with the variant's switch lines after its version line.
std::string VariantFragment(const std::string& fullFragment, const MainFeatures& features);

class MainVariants {
 public:
  // The variant's program, linked now if this instance has not used it yet;
  // null when it failed to build (remembered until Release) or variants are off.
  // `fullFragment` is asked for the full text only when a variant is linked.
  gl::ShaderProgram* Program(const MainFeatures& features, const char* vertex,
                             const std::function<std::string()>& fullFragment);
  // The variant's program when it is linked and has been drawn with in this
  // context (its draw compiles nothing), else null; links nothing.
  gl::ShaderProgram* Warm(const MainFeatures& features);
  // Whether a variant is worth warming: enabled, not failed, not yet drawn.
  bool Cold(const MainFeatures& features) const;
  // Whether another instance of the context has drawn the variant, so that
  // taking it up (Program) costs this frame nothing.
  bool DrawnInContext(const MainFeatures& features, const char* vertex,
                      const std::function<std::string()>& fullFragment) const;
  // Starts building the variant without waiting where the driver compiles in
  // parallel; true when a build is under way or done.
  bool Start(const MainFeatures& features, const char* vertex,
             const std::function<std::string()>& fullFragment);
  bool Started(const MainFeatures& features) const;
  // The variant once its build is over: null while under way (without
  // waiting) or when it failed (remembered).
  gl::ShaderProgram* Finished(const MainFeatures& features);
  // GL tear-down: lets go of every variant and forgets failures.
  void Release();

  // Off draws every frame with the full program, for comparisons.
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }

 private:
  // Links a program whose compile was started; its sampler units set, or the
  // variant marked failed.
  void FinishPending(std::size_t index);

  std::array<gl::ShaderProgram, kMainVariantCount> programs_;
  std::array<bool, kMainVariantCount> failed_{};
  mutable std::array<std::string, kMainVariantCount> keys_;  // program-cache keys, made on demand
  bool enabled_ = true;
};

}  // namespace orvo::fx
