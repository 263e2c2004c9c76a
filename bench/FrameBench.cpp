// Frame time of the plugin at a few small viewport sizes, driven through
// hostkit as a host would: one frame call followed by glFinish per
// iteration, the demo clip as input, host time stepping by 1/30 s. Input
// upload is outside the measured time.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "media/DemoClip.h"
#include "Hostkit.h"

namespace {

struct Host {
  std::unique_ptr<hostkit::GLContext> context;
  std::unique_ptr<hostkit::PluginLibrary> plugin;
};

Host& SharedHost() {
  static Host host = [] {
    // llvmpipe presents a 4.1 core context only with these overrides.
    setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 0);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 0);
    Host h;
    std::string error;
    h.context = hostkit::GLContext::Create(&error);
    if (h.context) h.plugin = hostkit::PluginLibrary::Load(ORVO_PLUGIN_PATH, &error);
    if (!h.plugin) std::fprintf(stderr, "bench_frame: %s\n", error.c_str());
    return h;
  }();
  return host;
}

// Runs the measured loop; `debris` 0 leaves the defaults, 1 sets "Material"
// off explicitly, 2 throws "Sparks" off the figure (its mask from alpha).
void MeasureFrames(benchmark::State& state, int debris) {
  Host& host = SharedHost();
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  if (!host.plugin) {
    state.SkipWithError("no GL context or plugin");
    return;
  }
  std::string error;
  auto instance = hostkit::Instance::Create(*host.plugin, width, height, &error);
  hostkit::HostFramebuffer output;
  if (!instance || !output.Create(width, height)) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (debris > 0) {
    instance->SetParameter("Scope", "Person", &error);
    instance->SetParameter("Debris", 0.8f, &error);
    instance->SetParameter("Material", debris == 2 ? "Sparks" : "None", &error);
  }
  hostkit::InputTexture input;
  hostkit::FrameOptions options;
  options.finish = true;
  long frame = 0;
  bool ok = true;
  // With debris, half a second of the clip first, so that pieces are alive
  // when the measurement starts.
  for (; debris > 0 && frame < 15; ++frame) {
    const double seconds = frame / 30.0;
    const orvohost::Image picture = orvohost::RenderDemoFrame(width, height, seconds);
    input.Upload(picture.rgba.data(), width, height, hostkit::RowOrder::TopDown);
    instance->SetTime(seconds);
    ok = instance->ProcessFrame(input, output, options).Succeeded() && ok;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const double seconds = frame++ / 30.0;
    const orvohost::Image picture = orvohost::RenderDemoFrame(width, height, seconds);
    input.Upload(picture.rgba.data(), width, height, hostkit::RowOrder::TopDown);
    instance->SetTime(seconds);
    glFinish();
    state.ResumeTiming();
    ok = instance->ProcessFrame(input, output, options).Succeeded() && ok;
  }
  if (!ok) state.SkipWithError("the plugin failed a frame");
  state.counters["pixels"] = static_cast<double>(width) * height;
}

void FrameTime(benchmark::State& state) { MeasureFrames(state, 0); }

// Debris off and on at output sizes: the compositing visits every piece for
// every pixel, so its cost grows with the output.
void DebrisFrameTime(benchmark::State& state) { MeasureFrames(state, state.range(2) != 0 ? 2 : 1); }

BENCHMARK(FrameTime)
    ->Args({160, 90})
    ->Args({320, 180})
    ->Args({640, 360})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

BENCHMARK(DebrisFrameTime)
    ->ArgNames({"w", "h", "debris"})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
