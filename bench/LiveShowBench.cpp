// A live show at 640 x 360: a performer moves controls while the plugin
// renders the demo clip, through hostkit as a host drives it. Mesa's disk
// cache of compiled shaders is off, so first-use costs are those of a fresh
// machine. For each move: its first frame, the median of the steady frames
// after it, and their ratio; the worst ratio and its move close the table.
// Every frame is read back (outside the timing) and hashed, so that two
// builds can be shown to render the same bytes (--hashes FILE).
//
//   bench_liveshow [--plugin PATH] [--hashes FILE] [--steady N]
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/DemoClip.h"
#include "Hostkit.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (const std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Resident memory of the process in MB (llvmpipe keeps textures and compiled
// code in it), from /proc/self/statm; 0 where it cannot be read.
double ResidentMB() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0.0;
  long size = 0, resident = 0;
  const int read = std::fscanf(f, "%ld %ld", &size, &resident);
  std::fclose(f);
  return read == 2 ? static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0) : 0.0;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct MoveResult {
  std::string name;
  double first = 0.0;
  double steady = 0.0;
  double worstSteady = 0.0;  // the slowest of the steady frames
  double Ratio() const { return steady > 0.0 ? first / steady : 0.0; }
};

// One rendering instance with its output and input at their own sizes.
struct Stage {
  std::unique_ptr<hostkit::Instance> instance;
  hostkit::HostFramebuffer output;
  hostkit::InputTexture input;
  int inputWidth = 0, inputHeight = 0;
};

class Show {
 public:
  Show(hostkit::PluginLibrary& plugin, FILE* hashes, int steady)
      : plugin_(plugin), hashes_(hashes), steady_(steady) {}

  bool Instantiate(Stage& s, int width, int height, double* setupMs) {
    std::string error;
    const Clock::time_point start = Clock::now();
    s.instance = hostkit::Instance::Create(plugin_, width, height, &error);
    glFinish();
    if (setupMs) *setupMs = Ms(start, Clock::now());
    if (!s.instance || !s.output.Create(width, height)) {
      std::fprintf(stderr, "bench_liveshow: %s\n", error.c_str());
      return false;
    }
    s.inputWidth = width;
    s.inputHeight = height;
    return true;
  }

  // One frame of the clip on a stage; its wall time in ms (call and glFinish).
  double Frame(Stage& s, const std::string& label) {
    const double seconds = 1.0 + static_cast<double>(clipFrame_++) / 30.0;
    const orvohost::Image picture = orvohost::RenderDemoFrame(s.inputWidth, s.inputHeight, seconds);
    s.input.Upload(picture.rgba.data(), s.inputWidth, s.inputHeight, hostkit::RowOrder::TopDown);
    s.instance->SetTime(seconds);
    hostkit::FrameOptions options;
    options.finish = true;
    options.beforeCall = [] { glFinish(); };  // the host's clear and upload stay outside
    const hostkit::FrameReport report = s.instance->ProcessFrame(s.input, s.output, options);
    if (!report.Succeeded()) failed_ = true;
    if (hashes_) {
      std::fprintf(hashes_, "%4d %-34s %9.1f ms %016llx\n", frameIndex_, label.c_str(),
                   1000.0 * report.wallSeconds,
                   static_cast<unsigned long long>(Fnv1a(s.output.ReadRGBA8())));
    }
    ++frameIndex_;
    return 1000.0 * report.wallSeconds;
  }

  // `steady_` frames with nothing changed; their median, and the slowest.
  double SteadyFrames(Stage& s, const std::string& label, double* slowest = nullptr) {
    std::vector<double> times;
    for (int i = 0; i < steady_; ++i) times.push_back(Frame(s, label));
    if (slowest) *slowest = *std::max_element(times.begin(), times.end());
    return Median(times);
  }

  // A move, its first frame and the steady frames after it.
  void Move(Stage& s, const std::string& name, const std::function<void()>& act) {
    act();
    MoveResult r;
    r.name = name;
    r.first = Frame(s, name + " (first)");
    r.steady = SteadyFrames(s, name, &r.worstSteady);
    results_.push_back(r);
    std::fprintf(stderr, "  %-28s %8.1f %8.1f %6.2f %6.2f\n", name.c_str(), r.first, r.steady,
                 r.Ratio(), r.worstSteady / r.steady);
  }

  void Record(const MoveResult& r) { results_.push_back(r); }
  const std::vector<MoveResult>& Results() const { return results_; }
  bool Failed() const { return failed_; }

 private:
  hostkit::PluginLibrary& plugin_;
  FILE* hashes_;
  int steady_;
  long clipFrame_ = 0;
  int frameIndex_ = 0;
  bool failed_ = false;
  std::vector<MoveResult> results_;
};

void Set(hostkit::Instance& instance, const std::string& name, const std::string& value) {
  std::string error;
  if (!instance.SetParameter(name, value, &error))
    std::fprintf(stderr, "bench_liveshow: %s = %s: %s\n", name.c_str(), value.c_str(),
                 error.c_str());
}

void Set(hostkit::Instance& instance, const std::string& name, float value) {
  std::string error;
  if (!instance.SetParameter(name, value, &error))
    std::fprintf(stderr, "bench_liveshow: %s = %g: %s\n", name.c_str(), value, error.c_str());
}

// Resizes the stage's output (code 23) and, with it, its input.
void NewFrameSize(Stage& s, int width, int height) {
  s.instance->Resize(width, height);
  s.output.Release();
  s.output.Create(width, height);
  s.inputWidth = width;
  s.inputHeight = height;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any context exists: llvmpipe presents a 4.1 core context only with
  // the overrides, and the disk cache would hide the first-use costs.
  setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 0);
  setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 0);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  std::string pluginPath = ORVO_PLUGIN_PATH;
  FILE* hashes = nullptr;
  int steady = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--plugin")) pluginPath = argv[i + 1];
    if (!std::strcmp(argv[i], "--hashes")) hashes = std::fopen(argv[i + 1], "w");
    if (!std::strcmp(argv[i], "--steady")) steady = std::max(3, std::atoi(argv[i + 1]));
  }

  std::string error;
  auto context = hostkit::GLContext::Create(&error);
  auto plugin = context ? hostkit::PluginLibrary::Load(pluginPath, &error) : nullptr;
  if (!plugin) {
    std::fprintf(stderr, "bench_liveshow: %s\n", error.c_str());
    return 1;
  }
  std::printf("GL: %s; parallel shader compile: %s\n",
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              GLEW_KHR_parallel_shader_compile   ? "KHR"
              : GLEW_ARB_parallel_shader_compile ? "ARB"
                                                 : "none");

  Show show(*plugin, hashes, steady);
  Stage a;
  double setupFirst = 0.0;
  if (!show.Instantiate(a, 640, 360, &setupFirst)) return 1;
  hostkit::Instance& p = *a.instance;
  // The start-up frame by frame: instantiation, frames 1-10, then frames
  // until 80, whose last 20 give the steady frame every call is measured by
  // (a cold variant may be warmed late: the frames before it draw the full program).
  constexpr int kStartUpFrames = 10, kOpeningFrames = 80, kSteadyFrom = 60;
  std::vector<double> opening;
  for (int i = 0; i < kOpeningFrames; ++i)
    opening.push_back(show.Frame(a, i < kStartUpFrames ? "start-up" : "opening"));
  const double steadyFrame =
      Median(std::vector<double>(opening.begin() + kSteadyFrom, opening.end()));
  double startUpTotal = setupFirst, worstLater = 0.0;
  std::printf("start-up, x the %.1f ms steady frame: instantiate %.2f", steadyFrame,
              setupFirst / steadyFrame);
  for (int i = 0; i < kStartUpFrames; ++i) {
    startUpTotal += opening[static_cast<std::size_t>(i)];
    std::printf(", %d: %.2f", i + 1, opening[static_cast<std::size_t>(i)] / steadyFrame);
  }
  for (int i = kStartUpFrames; i < kOpeningFrames; ++i)
    worstLater = std::max(worstLater, opening[static_cast<std::size_t>(i)]);
  std::printf("\nstart-up total (instantiate and frames 1-10) %.2f steady frames; worst of frames "
              "11-%d %.2f x\n",
              startUpTotal / steadyFrame, kOpeningFrames, worstLater / steadyFrame);
  std::printf("resident memory after the opening frames: %.1f MB\n", ResidentMB());
  std::fprintf(stderr, "  %-28s %8s %8s %6s %6s\n", "move", "first", "steady", "ratio", "slow");

  // The scripted moves.
  show.Move(a, "Studio 3D up", [&] { Set(p, "Studio_3D", 0.6f); });
  show.Move(a, "motion reveal on", [&] { Set(p, "Motion_Mode", "Motion"); });
  show.Move(a, "Volume 3D up", [&] { Set(p, "Volume_3D", 0.5f); });
  show.Move(a, "debris on", [&] {
    Set(p, "Debris", 0.8f);
    Set(p, "Material", "Auto");
  });
  show.Move(a, "another material", [&] { Set(p, "Material", "Sparks"); });
  show.Move(a, "render scale 50 %", [&] { Set(p, "Render_Scale", "50%"); });
  show.Move(a, "new frame size 800x450", [&] { NewFrameSize(a, 800, 450); });
  show.Move(a, "Studio 3D off", [&] { Set(p, "Studio_3D", 0.0f); });

  // Every option of every option parameter, ending on the value it had.
  const std::vector<hostkit::ParameterInfo> catalogue = p.Parameters().Parameters();
  for (const hostkit::ParameterInfo& param : catalogue) {
    if (!param.IsOption() || param.options.empty()) continue;
    const float now = p.GetParameter(param.index).value_or(0.0f);
    std::size_t at = 0;
    for (std::size_t k = 0; k < param.options.size(); ++k)
      if (param.options[k].value == now) at = k;
    for (std::size_t k = 1; k <= param.options.size(); ++k) {
      const hostkit::OptionElement& option = param.options[(at + k) % param.options.size()];
      show.Move(a, param.name + " " + option.label,
                [&] { p.SetParameter(param.index, option.value); });
    }
  }
  show.Move(a, "input size 960x540", [&] {
    a.inputWidth = 960;
    a.inputHeight = 540;
  });
  show.Move(a, "reveal and Volume 3D off", [&] {
    Set(p, "Motion_Mode", "No Motion");
    Set(p, "Volume_3D", 0.0f);
  });

  // A second instance beside the first, at the first's output size.
  Stage b;
  double setupSecond = 0.0;
  if (!show.Instantiate(b, a.output.Width(), a.output.Height(), &setupSecond)) return 1;
  show.Move(b, "second instance, first frame", [] {});
  std::printf("set-up of a second instance %.3f ms (%.5f x the first, %.3f x the opening's "
              "steady frame)\n",
              setupSecond, setupSecond / setupFirst, setupSecond / steadyFrame);
  std::printf("resident memory at the end of the show: %.1f MB\n", ResidentMB());

  const auto& results = show.Results();
  std::printf(
      "\n| Move | first frame, ms | steady median, ms | ratio | slowest steady frame / median "
      "|\n|---|---|---|---|---|\n");
  const MoveResult* worst = nullptr;
  const MoveResult* worstAfter = nullptr;
  for (const MoveResult& r : results) {
    std::printf("| %s | %.1f | %.1f | %.2f | %.2f |\n", r.name.c_str(), r.first, r.steady,
                r.Ratio(), r.worstSteady / r.steady);
    if (!worst || r.Ratio() > worst->Ratio()) worst = &r;
    if (!worstAfter || r.worstSteady / r.steady > worstAfter->worstSteady / worstAfter->steady)
      worstAfter = &r;
  }
  if (worst) std::printf("\nworst move: %.2f x (%s)\n", worst->Ratio(), worst->name.c_str());
  if (worstAfter) {
    std::printf("slowest steady frame: %.2f x the median (after %s)\n",
                worstAfter->worstSteady / worstAfter->steady, worstAfter->name.c_str());
  }
  b.output.Release();
  b.input.Release();
  b.instance.reset();
  a.output.Release();
  a.input.Release();
  a.instance.reset();
  if (hashes) std::fclose(hashes);
  if (show.Failed()) std::fprintf(stderr, "bench_liveshow: a frame failed\n");
  return show.Failed() ? 1 : 0;
}
