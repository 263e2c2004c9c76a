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
#include "fx/FrameDecisions.h"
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

constexpr int kWarmFrames = 3;   // fields warm, variants linked
constexpr int kDebrisWarm = 8;   // pieces born and flying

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
  long frame = 0;
  bool ok = true;
  for (const int warm = setup.debris > 0 ? kDebrisWarm : kWarmFrames; frame < warm; ++frame) {
    rig.Upload(ClipTime(frame));
    ok = rig.Render(ClipTime(frame)) && ok;
  }
  double mainSum = 0.0, fieldsSum = 0.0;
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
  }
  state.counters["variant"] =
      static_cast<double>(rig.Effect().MainFeaturesForFrame().Index());
}

// The roofline: kRooflineFS over the frame, with the demo picture as input
// and a field-sized half-float physics texture.
void Roofline(benchmark::State& state, int width, int height) {
  BenchRig rig(width, height);  // for the input texture and the same context
  gl::ShaderProgram program;
  gl::RenderTarget target, phys;
  gl::ScreenQuad quad;
  const int fieldHeight = fx::FieldHeightFor(static_cast<unsigned>(width),
                                             static_cast<unsigned>(height));
  if (!rig.Ok() || !program.Compile(glsl::kEffectVertex, nullptr, benchglsl::kRooflineFS) ||
      !target.Create(width, height, GL_RGBA8) ||
      !phys.Create(fx::kFieldWidth, fieldHeight, GL_RGBA16F) || !quad.Create()) {
    state.SkipWithError("roofline set-up failed");
    return;
  }
  // The input texture is the rig's, filled by a frame.
  rig.Upload(ClipTime(0));
  rig.Render(ClipTime(0));
  const unsigned input = rig.Effect().LastFrame().input.Handle;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    {
      gl::ScopedFBOBinding bind(target.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
      gl::ScopedShaderBinding use(program.Name());
      gl::ScopedUnitTexture in(0, input);
      gl::ScopedUnitTexture field(5, phys.Texture());
      glViewport(0, 0, width, height);
      program.SetInt("inputTexture", 0);
      program.SetInt("physField", 5);
      program.SetFloat2("maxUV", 1.0f, 1.0f);
      program.SetFloat2("resolution", static_cast<float>(width), static_cast<float>(height));
      quad.Draw();
      glFinish();
    }
    state.SetIterationTime(Seconds(start, Clock::now()));
  }
  quad.Release();
  phys.Release();
  target.Release();
  program.Release();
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

// Linking one main-program variant that no instance holds: its first use.
void VariantFirstUse(benchmark::State& state, const fx::MainFeatures& features, bool fullText) {
  if (!BenchContext()) {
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
    glFinish();
    state.SetIterationTime(Seconds(start, Clock::now()));
    if (!ok) state.SkipWithError("the variant did not link");
    program.Release();
  }
}

struct Size {
  int width, height, iterations, repetitions;
};
constexpr Size kSizes[] = {{1280, 720, 4, 3}, {1920, 1080, 3, 3}, {3840, 2160, 2, 1}};

benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* b, int iterations,
                                      int repetitions) {
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations);
  // On a loaded machine the fastest repetition is the least disturbed one.
  if (repetitions > 1) {
    b->Repetitions(repetitions)->ReportAggregatesOnly(true)->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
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
      Timed(benchmark::RegisterBenchmark((name + size).c_str(),
                                         [w, h, m, setup](benchmark::State& s) {
                                           RunRows(s, w, h, m, setup);
                                         }),
            z.iterations, z.repetitions);
    };
    row("Frame", Measure::Frame, {});
    row("FrameFull", Measure::Frame, {true, 0});
    row("MainPass", Measure::MainPass, {});
    row("MainPassFull", Measure::MainPass, {true, 0});
    row("FieldsGroup", Measure::FieldsGroup, {});
    row("DebrisOff", Measure::Frame, {false, 1});
    row("DebrisOn", Measure::Frame, {false, 2});
    Timed(benchmark::RegisterBenchmark(("Roofline" + size).c_str(),
                                       [w, h](benchmark::State& s) { Roofline(s, w, h); }),
          z.iterations * 2, z.repetitions);
  }
  return true;
}();

}  // namespace
}  // namespace orvo::bench
