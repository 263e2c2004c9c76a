// orvo-host bench: the time of one frame call per viewport size, measured
// after a warm-up. Wall time covers code 17 followed by glFinish; the GPU
// timer query (GL_TIME_ELAPSED) is reported beside it, but on a software
// rasteriser such as llvmpipe it is no GPU measurement: drawing runs on
// worker threads, and the query covers only what the driver flushed inside
// its bracket, from a fraction of the work to nearly all of it.
// With --passes the plugin times its own pass groups ("FX_PASS_TIMES", set by
// main before the plugin is loaded) and its report lines on standard error
// are collected and averaged per size; the whole-call query is left out then,
// because only one GL_TIME_ELAPSED query can run at a time. Only the groups
// that do work in those frames are shown and summed.
#include <GL/glew.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>

#include "commands/Commands.h"
#include "HostError.h"
#include "commands/InputSelection.h"
#include "text/PassReport.h"
#include "output/Progress.h"
#include "PluginLog.h"

namespace orvohost {
namespace {

struct Stats {
  double median = 0, p10 = 0, p90 = 0, min = 0, max = 0, mean = 0, stddev = 0;
};

Stats Summarise(std::vector<double> ms) {
  Stats s;
  if (ms.empty()) return s;
  std::sort(ms.begin(), ms.end());
  auto at = [&ms](double q) {
    return ms[static_cast<std::size_t>(std::lround(q * (ms.size() - 1)))];
  };
  s.median = ms.size() % 2 ? ms[ms.size() / 2] : 0.5 * (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]);
  s.p10 = at(0.1);
  s.p90 = at(0.9);
  s.min = ms.front();
  s.max = ms.back();
  for (double v : ms) s.mean += v;
  s.mean /= ms.size();
  for (double v : ms) s.stddev += (v - s.mean) * (v - s.mean);
  s.stddev = std::sqrt(s.stddev / ms.size());
  return s;
}

nlohmann::json ToJson(const Stats& s) {
  return {{"median_ms", s.median}, {"p10_ms", s.p10},   {"p90_ms", s.p90},      {"min_ms", s.min},
          {"max_ms", s.max},       {"mean_ms", s.mean}, {"stddev_ms", s.stddev}};
}

struct SizeResult {
  int width, height;
  Stats wall, gpu;
  bool gpuAvailable;
  std::vector<PassTimes> passReports;  // with --passes: the plugin's reports of measured frames
  PassGroupsRun groups{};              // the pass groups that do work in these frames
};

// The plugin this host knows draws nothing in "hist", "pre" and "state"; for
// another, those groups are shown as reported.
bool HasMemories(const PluginHost& host) {
  const auto info = host.Plugin().Info();
  return !(info && info->uniqueId == "Q7R2");
}

// The plugin reports every 30 frames of its own count, which starts with the
// process: whole multiples of 30 per size keep every report inside one size
// and inside either the warm-up or the measured frames.
long RoundUpTo30(long frames) { return (frames + 29) / 30 * 30; }

// The plugin's pass reports while alive, taken from its log lines; its other
// lines go on where they went.
class PassReportTap {
 public:
  PassReportTap()
      : previous_(hostkit::SetPluginLogHandler([this](const std::string& line) { Take(line); })) {}
  ~PassReportTap() { hostkit::SetPluginLogHandler(std::move(previous_)); }
  PassReportTap(const PassReportTap&) = delete;
  PassReportTap& operator=(const PassReportTap&) = delete;

  std::string Text() {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }

 private:
  void Take(const std::string& line) {
    if (line.rfind("passes ms:", 0) == 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      text_ += line + "\n";
    } else if (previous_) {
      previous_(line);
    } else {
      std::fprintf(stderr, "plugin: %s\n", line.c_str());
    }
  }

  hostkit::PluginLogHandler previous_;
  std::mutex mutex_;
  std::string text_;
};

// `terminal`: where the live progress line goes; null for none.
SizeResult BenchSize(PluginHost& host, const BenchOptions& options,
                     const std::vector<ParamAssignment>& assignments, int width, int height,
                     std::FILE* terminal) {
  InputOptions in = options.in;
  in.size = std::to_string(width) + "x" + std::to_string(height);
  const long warmup = options.passes ? RoundUpTo30(options.warmup) : options.warmup;
  const long total = warmup + (options.passes ? RoundUpTo30(options.frames) : options.frames);
  SelectedInput input = SelectInput(in, (total + 1) / (in.fps > 0 ? in.fps : 30.0));
  FrameRunner runner(host, width, height, assignments);
  runner.SetFit(options.in.fit);
  hostkit::Instance& instance = runner.Instance();
  const PassGroupsRun groups =
      GroupsThatRun([&instance](const std::string& name) { return instance.GetParameter(name); },
                    width, height, HasMemories(host));
  GLuint query = 0;
  glGenQueries(1, &query);
  std::vector<double> wall, gpu;
  Image frame, last;
  std::unique_ptr<PassReportTap> reports;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  Progress progress("bench " + size, total, terminal == nullptr);
  if (terminal) progress.WriteTo(terminal);
  for (long i = 0; i < total; ++i) {
    if (input.source->Next(&frame)) last = frame;  // a short input repeats its last frame
    runner.Prepare(last, i / input.fps);
    glFinish();  // upload and host work stay out of the measurement
    hostkit::FrameOptions frameOptions;
    frameOptions.finish = true;
    if (!options.passes) {
      frameOptions.beforeCall = [query] { glBeginQuery(GL_TIME_ELAPSED, query); };
      frameOptions.afterCall = [] { glEndQuery(GL_TIME_ELAPSED); };
    } else if (i == warmup) {
      reports = std::make_unique<PassReportTap>();
    }
    const hostkit::FrameReport report = runner.RenderPrepared(frameOptions);
    GLuint64 nanoseconds = 0;
    if (!options.passes) glGetQueryObjectui64v(query, GL_QUERY_RESULT, &nanoseconds);
    progress.Update(i + 1);  // after the measured call
    if (i < warmup) continue;
    wall.push_back(report.wallSeconds * 1000.0);
    gpu.push_back(nanoseconds / 1.0e6);
  }
  progress.Clear();
  glDeleteQueries(1, &query);
  const bool gpuAvailable = std::any_of(gpu.begin(), gpu.end(), [](double v) { return v > 0; });
  SizeResult result{width, height, Summarise(wall), Summarise(gpu), gpuAvailable, {}, groups};
  if (reports) result.passReports = ParsePassReports(reports->Text());
  return result;
}

constexpr const char* kNoWholeCallQuery =
    "not measured with --passes: the plugin's pass timers hold the only GL_TIME_ELAPSED query";

// What the per-group figures are on this renderer.
std::string PassesNote(bool software, const std::string& renderer) {
  std::string note =
      "the plugin's pass timing (FX_PASS_TIMES): per pass group that did work, a "
      "GL_TIME_ELAPSED query from the start of the group to the start of the next, read back "
      "every frame, so the waiting shows in the wall time";
  if (software)
    return "timer figures, not GPU time, on " + renderer + " (a software rasteriser): " + note +
           "; each figure covers only the part of its group's work that the driver flushed "
           "inside the query, so read the wall time";
  return "GPU time on " + renderer + ", from " + note;
}

double SumOfGroupsRun(const PassTimes& mean, const PassGroupsRun& groups) {
  double sum = 0.0;
  for (std::size_t i = 0; i < mean.size(); ++i)
    if (groups[i]) sum += mean[i];
  return sum;
}

nlohmann::json PassesJson(const SizeResult& r) {
  if (r.passReports.empty()) return nullptr;
  const PassTimes mean = MeanPassTimes(r.passReports);
  nlohmann::json groups = nlohmann::json::object(), notRun = nlohmann::json::array();
  for (std::size_t i = 0; i < mean.size(); ++i) {
    if (r.groups[i])
      groups[kPassGroups[i]] = mean[i];
    else
      notRun.push_back(kPassGroups[i]);
  }
  return {{"reports", r.passReports.size()},
          {"groups", groups},
          {"sum", SumOfGroupsRun(mean, r.groups)},
          {"not_run", notRun}};
}

void PrintPasses(const std::vector<SizeResult>& results, const std::string& note) {
  // Columns for the groups that did work at any size; "-" where one did not.
  PassGroupsRun shown{};
  for (const auto& r : results)
    for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = shown[i] || r.groups[i];
  std::printf("\npass groups, ms per frame: %s\n", note.c_str());
  std::string notRun;
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (!shown[i]) notRun += std::string(notRun.empty() ? "" : ", ") + kPassGroups[i];
  if (!notRun.empty()) std::printf("left out, no work in these frames: %s\n", notRun.c_str());
  std::printf("%-11s", "size");
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (shown[i]) std::printf(" %8s", kPassGroups[i]);
  std::printf(" %8s %8s\n", "sum", "reports");
  for (const auto& r : results) {
    const std::string size = std::to_string(r.width) + "x" + std::to_string(r.height);
    if (r.passReports.empty()) {
      std::printf("%-11s %8s\n", size.c_str(), "n/a");
      continue;
    }
    const PassTimes mean = MeanPassTimes(r.passReports);
    std::printf("%-11s", size.c_str());
    for (std::size_t i = 0; i < mean.size(); ++i) {
      if (!shown[i]) continue;
      if (r.groups[i])
        std::printf(" %8.3f", mean[i]);
      else
        std::printf(" %8s", "-");
    }
    std::printf(" %8.3f %8zu\n", SumOfGroupsRun(mean, r.groups), r.passReports.size());
  }
}

// What was measured: the demo clip or the input file.
std::string InputName(const InputOptions& in) {
  if (in.input.empty() || in.demo) return "the built-in demo clip (a keyed figure)";
  return in.input;
}

}  // namespace

int RunBench(PluginHost& host, const BenchOptions& options) {
  if (options.frames < 1) throw HostError("--frames must be at least 1");
  if (options.warmup < 0) throw HostError("--warmup must not be negative");
  const auto assignments = ParseAssignments(host, options.params);
  std::vector<std::string> sizes = options.sizes;
  if (sizes.empty()) sizes.push_back("640x360");
  std::vector<std::pair<int, int>> parsed;
  for (const auto& text : sizes) {
    int w = 0, h = 0;
    ParseSize(text, &w, &h);
    parsed.emplace_back(w, h);
  }
  BenchOptions withInput = options;
  if (withInput.in.input.empty()) withInput.in.demo = true;

  host.EnsureGL();
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // A live line on a terminal only, so that piped output stays parsable. It
  // goes to a copy of the terminal, because --passes captures standard error.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> terminal(nullptr, std::fclose);
  if (isatty(2) == 1) {
    const int fd = dup(2);
    if (fd >= 0) terminal.reset(fdopen(fd, "w"));
  }
  std::vector<SizeResult> results;
  for (const auto& [w, h] : parsed)
    results.push_back(BenchSize(host, withInput, assignments, w, h, terminal.get()));

  const bool software = renderer.find("llvmpipe") != std::string::npos ||
                        renderer.find("softpipe") != std::string::npos;
  const char* gpuNote =
      software ? "GPU timer query (GL_TIME_ELAPSED) on a software rasteriser: no GPU "
                 "measurement, it covers only what the driver flushed inside the "
                 "query (a fraction of the work or nearly all); trust the wall time"
               : "GPU timer query (GL_TIME_ELAPSED): time the GPU spent on the frame's commands";
  const long frames = options.passes ? RoundUpTo30(options.frames) : options.frames;
  const long warmup = options.passes ? RoundUpTo30(options.warmup) : options.warmup;
  const std::string passesNote = PassesNote(software, renderer);
  const std::string input = InputName(withInput.in);
  if (options.json) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& r : results) {
      nlohmann::json size = {{"width", r.width},
                             {"height", r.height},
                             {"fps", r.wall.median > 0 ? 1000.0 / r.wall.median : 0.0},
                             {"wall", ToJson(r.wall)},
                             {"gpu_timer", r.gpuAvailable ? ToJson(r.gpu) : nlohmann::json()}};
      if (options.passes) size["passes_gpu_timer_ms"] = PassesJson(r);
      list.push_back(size);
    }
    nlohmann::json doc = {{"renderer", renderer},
                          {"input", input},
                          {"frames", frames},
                          {"warmup", warmup},
                          {"wall_note", "code 17 followed by glFinish"},
                          {"gpu_timer_note", options.passes ? kNoWholeCallQuery : gpuNote},
                          {"sizes", list}};
    if (options.passes) doc["passes_note"] = passesNote;
    std::cout << doc.dump(2) << "\n";
    return 0;
  }
  std::printf("renderer: %s\ninput: %s\nframes: %ld after %ld warm-up\n\n", renderer.c_str(),
              input.c_str(), frames, warmup);
  std::printf("wall time of one frame (code 17 + glFinish), ms; fps from the median\n");
  std::printf("%-11s %9s %9s %9s %9s %9s %9s\n", "size", "median", "p10", "p90", "min", "max",
              "fps");
  for (const auto& r : results)
    std::printf("%-11s %9.2f %9.2f %9.2f %9.2f %9.2f %9.1f\n",
                (std::to_string(r.width) + "x" + std::to_string(r.height)).c_str(), r.wall.median,
                r.wall.p10, r.wall.p90, r.wall.min, r.wall.max,
                r.wall.median > 0 ? 1000.0 / r.wall.median : 0.0);
  if (options.passes) {
    PrintPasses(results, passesNote);
    return 0;
  }
  std::printf("\n%s, ms\n", gpuNote);
  std::printf("%-11s %9s %9s %9s\n", "size", "median", "p10", "p90");
  for (const auto& r : results) {
    const std::string size = std::to_string(r.width) + "x" + std::to_string(r.height);
    if (!r.gpuAvailable)
      std::printf("%-11s %9s\n", size.c_str(), "n/a");
    else
      std::printf("%-11s %9.2f %9.2f %9.2f\n", size.c_str(), r.gpu.median, r.gpu.p10, r.gpu.p90);
  }
  return 0;
}

}  // namespace orvohost
