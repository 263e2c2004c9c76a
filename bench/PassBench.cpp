// Frame, pass-group, roofline and set-up times of the streak at 1280 x 720,
// 1920 x 1080 and 3840 x 2160, the effect driven directly (see BenchRig.h).
// Every time is wall clock up to a glFinish after the measured work; the
// demo clip is uploaded outside the timing. Rows ending in "Full" draw with
// the single full main program instead of the frame's variant (the program
// as it was before the variants).
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchRig.h"
#include "bench_frame_texts.h"
#include "fx/FrameLayout.h"
#include "fx/MainVariants.h"
#include "gl/RenderTarget.h"
#include "gl/ScopedBindings.h"
#include "gl/ScreenQuad.h"
#include "gl/ShaderProgram.h"
#include "orvo_core_texts.h"

namespace orvo::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The clip from 1 s on, where the figure moves; frame n at 30 fps.
double ClipTime(long frame) { return 1.0 + static_cast<double>(frame) / 30.0; }

constexpr int kWarmFrames = 3;  // fields warm
constexpr int kMostColdVariantFrames = 60;
constexpr int kDebrisWarm = 6;  // pieces born and flying

// The roofline pass: kRooflineFS over the frame, reading the given input
// and a field-sized half-float physics texture, into a target of its own.
class RooflinePass {
 public:
  RooflinePass(int width, int height) : width_(width), height_(height) {
    const int fieldHeight =
        fx::FieldHeightFor(static_cast<unsigned>(width), static_cast<unsigned>(height));
    ok_ = program_.Compile(glsl::kEffectVertex, nullptr, benchglsl::kRooflineFS) &&
          target_.Create(width, height, GL_RGBA8) &&
          phys_.Create(fx::kFieldWidth, fieldHeight, GL_RGBA16F) && quad_.Create();
  }
  ~RooflinePass() {
    quad_.Release();
    phys_.Release();
    target_.Release();
    program_.Release();
  }
  bool Ok() const { return ok_; }
  // One draw and glFinish; its wall time in seconds.
  double Draw(unsigned input) {
    const Clock::time_point start = Clock::now();
    gl::ScopedFBOBinding bind(target_.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
    gl::ScopedShaderBinding use(program_.Name());
    gl::ScopedUnitTexture in(0, input);
    gl::ScopedUnitTexture field(5, phys_.Texture());
    glViewport(0, 0, width_, height_);
    program_.SetInt("inputTexture", 0);
    program_.SetInt("physField", 5);
    program_.SetFloat2("maxUV", 1.0f, 1.0f);
    program_.SetFloat2("resolution", static_cast<float>(width_), static_cast<float>(height_));
    quad_.Draw();
    glFinish();
    return Seconds(start, Clock::now());
  }

 private:
  int width_, height_;
  gl::ShaderProgram program_;
  gl::RenderTarget target_, phys_;
  gl::ScreenQuad quad_;
  bool ok_ = false;
};

enum class Measure { Frame, MainPass, FieldsGroup };

struct RowSetup {
  bool fullProgram = false;
  int debris = 0;  // 0 defaults, 1 "Person" scope with "Material" "None", 2 with "Auto"
};

void RunRows(benchmark::State& state, int width, int height, Measure measure, RowSetup setup) {
  BenchRig rig(width, height);
  if (!rig.Ok()) {
    state.SkipWithError("no GL context or set-up failed");
    return;
  }
  rig.Effect().MainVariantPrograms().SetEnabled(!setup.fullProgram);
  rig.Effect().finishAtHooks = measure != Measure::Frame;
  if (setup.debris > 0) {
    rig.Set("Scope", 1.0f);
    rig.Set("Debris", 1.0f);
    rig.Set("Material", setup.debris == 2 ? 1.0f : 0.0f);
  }
  // Beside the main pass and the whole frame, the roofline right after each
  // frame: on a loaded machine their ratio holds better than two rows
  // measured minutes apart.
  std::unique_ptr<RooflinePass> roofline;
  if (measure != Measure::FieldsGroup && setup.debris == 0)
    roofline = std::make_unique<RooflinePass>(width, height);
  long frame = 0;
  bool ok = true;
  // llvmpipe compiles a program's machine code at its first draws: the
  // warm-up frames (and roofline draws) keep that out of the figures.
  // Then until the frame's variant is warm: a host that renders as fast as
  // it can has the full program stand in for it for a few frames first.
  const auto variantWarm = [&rig] {
    auto& variants = rig.Effect().MainVariantPrograms();
    return !variants.Enabled() || variants.Warm(rig.Effect().MainFeaturesForFrame()) != nullptr;
  };
  // The rows time the steady frame, so once the host's opening frames are
  // over every start-up step still due is taken at once, whatever the
  // budget would spread it over.
  const int warm = setup.debris > 0 ? kDebrisWarm : kWarmFrames;
  const auto startUpDue = [&rig, &variantWarm] {
    return !variantWarm() || !rig.Effect().Readiness().StartUpOver();
  };
  for (; frame < warm || (startUpDue() && frame < warm + kMostColdVariantFrames); ++frame) {
    if (frame == warm) rig.Effect().Readiness().SetMode(fx::ProgramReadiness::Mode::Always);
    rig.Upload(ClipTime(frame));
    ok = rig.Render(ClipTime(frame)) && ok;
    if (roofline && roofline->Ok()) roofline->Draw(rig.Effect().LastFrame().input.Handle);
  }
  rig.Effect().Readiness().SetMode(fx::ProgramReadiness::Mode::Measured);
  double mainSum = 0.0, fieldsSum = 0.0, preSum = 0.0, rooflineSum = 0.0, frameSum = 0.0;
  for (auto _ : state) {
    rig.Upload(ClipTime(frame));
    const Clock::time_point start = Clock::now();
    ok = rig.Render(ClipTime(frame)) && ok;
    const Clock::time_point end = Clock::now();
    ++frame;
    const TimedStreak& e = rig.Effect();
    const double main = Seconds(e.beforeMain, e.afterMain);
    const double fields = Seconds(start, e.afterFields);
    mainSum += main;
    fieldsSum += fields;
    // The memory groups between the fields and the main draw: the streak's pre-pass.
    preSum += Seconds(e.afterFields, e.beforeMain);
    frameSum += Seconds(start, end);
    if (roofline && roofline->Ok())
      rooflineSum += roofline->Draw(rig.Effect().LastFrame().input.Handle);
    switch (measure) {
      case Measure::Frame: state.SetIterationTime(Seconds(start, end)); break;
      case Measure::MainPass: state.SetIterationTime(main); break;
      case Measure::FieldsGroup: state.SetIterationTime(fields); break;
    }
  }
  if (!ok) state.SkipWithError("the effect failed a frame");
  const auto n = static_cast<double>(state.iterations());
  if (measure != Measure::Frame && n > 0) {
    state.counters["main_ms"] = 1000.0 * mainSum / n;
    state.counters["fields_ms"] = 1000.0 * fieldsSum / n;
    state.counters["frame_ms"] = 1000.0 * frameSum / n;
    state.counters["pre_ms"] = 1000.0 * preSum / n;
  }
  if (rooflineSum > 0.0) {
    state.counters["roofline_ms"] = 1000.0 * rooflineSum / n;
    if (measure == Measure::Frame) {
      state.counters["frame_per_roofline"] = frameSum / rooflineSum;
    } else {
      state.counters["main_per_roofline"] = mainSum / rooflineSum;
      state.counters["pre_main_per_roofline"] = (preSum + mainSum) / rooflineSum;
    }
  }
  state.counters["variant"] = static_cast<double>(rig.Effect().MainFeaturesForFrame().Index());
  state.counters["variant_warm"] = variantWarm() ? 1.0 : 0.0;
}

// The roofline alone, the demo picture as its input.
void Roofline(benchmark::State& state, int width, int height) {
  BenchRig rig(width, height);  // for the input texture
  RooflinePass roofline(width, height);
  if (!rig.Ok() || !roofline.Ok()) {
    state.SkipWithError("roofline set-up failed");
    return;
  }
  rig.Upload(ClipTime(0));
  rig.Render(ClipTime(0));
  for (int warm = 0; warm < kWarmFrames; ++warm)
    roofline.Draw(rig.Effect().LastFrame().input.Handle);
  for (auto _ : state) state.SetIterationTime(roofline.Draw(rig.Effect().LastFrame().input.Handle));
}

// GL set-up of an instance with no other alive (everything compiled) or
// beside a living one (everything from the program cache).
void Setup(benchmark::State& state, bool second) {
  std::unique_ptr<BenchRig> first;
  if (second) first = std::make_unique<BenchRig>(1280, 720);
  for (auto _ : state) {
    auto effect = std::make_unique<TimedStreak>();
    for (FFUInt32 i = 0; i < effect->GetNumParams(); ++i)
      effect->SetFloatParameter(i, effect->FindParamInfo(i)->defaultValue);
    const FFGLViewportStruct viewport{0, 0, 1280, 720};
    const Clock::time_point start = Clock::now();
    const bool ok = BenchContext() && effect->InitGL(&viewport) == FF_SUCCESS;
    glFinish();
    state.SetIterationTime(Seconds(start, Clock::now()));
    if (!ok) state.SkipWithError("GL set-up failed");
    effect->DeInitGL();
  }
}

// The first use of a main-program variant that no instance holds: linking
// it, and its first draw (a small one), where llvmpipe compiles its machine code.
void VariantFirstUse(benchmark::State& state, const fx::MainFeatures& features, bool fullText) {
  gl::RenderTarget target;
  gl::ScreenQuad quad;
  if (!BenchContext() || !target.Create(64, 36, GL_RGBA8) || !quad.Create()) {
    state.SkipWithError("no GL context");
    return;
  }
  const TimedStreak streak;
  const std::string full = streak.MainFragmentText();
  const std::string text = fullText ? full : fx::VariantFragment(full, features);
  for (auto _ : state) {
    gl::ShaderProgram program;
    const Clock::time_point start = Clock::now();
    const bool ok = program.Compile(glsl::kEffectVertex, nullptr, text.c_str());
    {
      gl::ScopedFBOBinding bind(target.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
      gl::ScopedShaderBinding use(program.Name());
      glViewport(0, 0, 64, 36);
      quad.Draw();
    }
    glFinish();
    state.SetIterationTime(Seconds(start, Clock::now()));
    if (!ok) state.SkipWithError("the variant did not link");
    program.Release();
  }
  quad.Release();
  target.Release();
}

struct Size {
  int width, height, iterations, repetitions;
};
constexpr Size kSizes[] = {{1280, 720, 4, 3}, {1920, 1080, 3, 3}, {3840, 2160, 1, 1}};

benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* b, int iterations,
                                      int repetitions) {
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations);
  // On a loaded machine the fastest repetition is the least disturbed one.
  if (repetitions > 1) {
    b->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", [](const std::vector<double>& v) {
          return *std::min_element(v.begin(), v.end());
        });
  }
  return b;
}

// Registered in this order: set-up first, while no instance lives.
const bool kRegistered = [] {
  Timed(benchmark::RegisterBenchmark("Setup/first", [](benchmark::State& s) { Setup(s, false); }),
        3, 1);
  Timed(benchmark::RegisterBenchmark("Setup/second", [](benchmark::State& s) { Setup(s, true); }),
        5, 1);
  fx::MainFeatures defaults;
  defaults.relief = defaults.reveal = defaults.volume = false;
  const fx::MainFeatures everything;
  Timed(benchmark::RegisterBenchmark(
            "VariantFirstUse/defaults",
            [defaults](benchmark::State& s) { VariantFirstUse(s, defaults, false); }),
        3, 1);
  Timed(benchmark::RegisterBenchmark(
            "VariantFirstUse/everything_on",
            [everything](benchmark::State& s) { VariantFirstUse(s, everything, false); }),
        3, 1);
  Timed(benchmark::RegisterBenchmark(
            "VariantFirstUse/full_program",
            [everything](benchmark::State& s) { VariantFirstUse(s, everything, true); }),
        3, 1);
  for (const Size& z : kSizes) {
    const std::string size = "/" + std::to_string(z.width) + "x" + std::to_string(z.height);
    const int w = z.width, h = z.height;
    const auto row = [&](const char* name, Measure m, RowSetup setup) {
      Timed(benchmark::RegisterBenchmark(
                (name + size).c_str(),
                [w, h, m, setup](benchmark::State& s) { RunRows(s, w, h, m, setup); }),
            z.iterations, z.repetitions);
    };
    row("Frame", Measure::Frame, {});
    row("FrameFull", Measure::Frame, {true, 0});
    row("MainPass", Measure::MainPass, {});
    row("MainPassFull", Measure::MainPass, {true, 0});
    row("FieldsGroup", Measure::FieldsGroup, {});
    // Debris frames cost several times a plain one: one repetition.
    const auto debrisRow = [&](const char* name, int debris) {
      Timed(benchmark::RegisterBenchmark((name + size).c_str(),
                                         [w, h, debris](benchmark::State& s) {
                                           RunRows(s, w, h, Measure::Frame, {false, debris});
                                         }),
            z.iterations, 1);
    };
    debrisRow("DebrisOff", 1);
    debrisRow("DebrisOn", 2);
    Timed(benchmark::RegisterBenchmark(("Roofline" + size).c_str(),
                                       [w, h](benchmark::State& s) { Roofline(s, w, h); }),
          z.iterations * 2, z.repetitions);
  }
  return true;
}();

}  // namespace
}  // namespace orvo::bench
