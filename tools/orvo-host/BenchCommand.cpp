// orvo-host bench: the time of one frame call per viewport size, measured
// after a warm-up. Wall time covers code 17 followed by glFinish; the GPU
// timer query (GL_TIME_ELAPSED) is reported beside it, but on a software
// rasteriser such as llvmpipe it is no GPU measurement: drawing runs on
// worker threads, and the query covers only what the driver flushed inside
// its bracket, from a fraction of the work to nearly all of it.
#include <GL/glew.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "Commands.h"
#include "HostError.h"
#include "InputSelection.h"

namespace orvohost {
namespace {

// Figures in milliseconds. The zero defaults are what Summarise returns for an empty sample list.
struct Stats {
  double median = 0, p10 = 0, p90 = 0, min = 0, max = 0, mean = 0, stddev = 0;
};

// Takes the samples by value, because it sorts its own copy and the caller's order stays as
// measured.
Stats Summarise(std::vector<double> ms) {
  Stats s;
  // Has to come before the rest: size() - 1 would wrap round for an empty vector, and front() and
  // back() need an element.
  if (ms.empty()) return s;
  std::sort(ms.begin(), ms.end());
  // Nearest rank with no interpolation: q times the last index, rounded. With 11 samples p10 is
  // index 1 and p90 index 9; with 5 samples 0.4 and 3.6 round to 0 and 4, so p10 and p90 are then
  // the minimum and the maximum.
  auto at = [&ms](double q) { return ms[static_cast<std::size_t>(std::lround(q * (ms.size() - 1)))]; };
  // An even count averages the two middle samples: 1, 2, 4, 9 gives 3.
  s.median = ms.size() % 2 ? ms[ms.size() / 2] : 0.5 * (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]);
  s.p10 = at(0.1);
  s.p90 = at(0.9);
  s.min = ms.front();
  s.max = ms.back();
  for (double v : ms) s.mean += v;
  s.mean /= ms.size();
  // Divides by n, not n - 1, so one sample gives 0 instead of a division by zero. Samples 1 and 3
  // have mean 2, squares summing to 2 and a deviation of 1.
  for (double v : ms) s.stddev += (v - s.mean) * (v - s.mean);
  s.stddev = std::sqrt(s.stddev / ms.size());
  return s;
}

nlohmann::json ToJson(const Stats& s) {
  return {{"median_ms", s.median}, {"p10_ms", s.p10}, {"p90_ms", s.p90}, {"min_ms", s.min},
          {"max_ms", s.max},       {"mean_ms", s.mean}, {"stddev_ms", s.stddev}};
}

// BenchSize fills this by position in its return statement, so the order of the fields matters.
struct SizeResult {
  int width, height;
  Stats wall, gpu;
  bool gpuAvailable;
};

SizeResult BenchSize(PluginHost& host, const BenchOptions& options,
                     const std::vector<ParamAssignment>& assignments, int width, int height) {
  InputOptions in = options.in;
  // The input is selected at the viewport's own size, on a copy, so the options stay unchanged for
  // the next size.
  in.size = std::to_string(width) + "x" + std::to_string(height);
  const long total = options.warmup + options.frames;
  // Asks for one frame more than the loop reads: 10 warm-up and 60 measured frames at 30 fps make
  // 71 / 30, about 2.37 s. A rate of 0 or less counts as 30 here.
  SelectedInput input = SelectInput(in, (total + 1) / (in.fps > 0 ? in.fps : 30.0));
  FrameRunner runner(host, width, height, assignments);
  GLuint query = 0;
  glGenQueries(1, &query);
  std::vector<double> wall, gpu;
  Image frame, last;
  for (long i = 0; i < total; ++i) {
    if (input.source->Next(&frame)) last = frame;  // a short input repeats its last frame
    runner.Prepare(last, i / input.fps);
    glFinish();  // upload and host work stay out of the measurement
    hostkit::FrameOptions frameOptions;
    frameOptions.finish = true;
    // One query object serves the whole loop, which works because each result is read back before
    // the next frame begins the query again.
    frameOptions.beforeCall = [query] { glBeginQuery(GL_TIME_ELAPSED, query); };
    frameOptions.afterCall = [] { glEndQuery(GL_TIME_ELAPSED); };
    const hostkit::FrameReport report = runner.RenderPrepared(frameOptions);
    GLuint64 nanoseconds = 0;
    // GL_QUERY_RESULT waits until the result is there. The wall time is already in the report by
    // then, so this wait does not add to it.
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &nanoseconds);
    // Warm-up frames take the same path as measured ones and are dropped only here, so both lists
    // end up with options.frames samples.
    if (i < options.warmup) continue;
    wall.push_back(report.wallSeconds * 1000.0);
    gpu.push_back(nanoseconds / 1.0e6);
  }
  glDeleteQueries(1, &query);
  // A single non-zero sample is enough to report the timer; when all are zero the output shows
  // null or n/a instead of a row of zeros.
  const bool gpuAvailable = std::any_of(gpu.begin(), gpu.end(), [](double v) { return v > 0; });
  return {width, height, Summarise(wall), Summarise(gpu), gpuAvailable};
}

}  // namespace

int RunBench(PluginHost& host, const BenchOptions& options) {
  // At least one measured frame also keeps Summarise from returning its zeros as if they were a
  // result.
  if (options.frames < 1) throw HostError("--frames must be at least 1");
  if (options.warmup < 0) throw HostError("--warmup must not be negative");
  const auto assignments = ParseAssignments(host, options.params);
  std::vector<std::string> sizes = options.sizes;
  if (sizes.empty()) sizes.push_back("640x360");
  // Every size is parsed before the first one is measured, so a typo in the last size fails at
  // once and not after minutes of work.
  std::vector<std::pair<int, int>> parsed;
  for (const auto& text : sizes) {
    int w = 0, h = 0;
    ParseSize(text, &w, &h);
    parsed.emplace_back(w, h);
  }
  BenchOptions withInput = options;
  if (withInput.in.input.empty()) withInput.in.demo = true;

  // Needs to precede glGetString, which returns null without a current context, and a std::string
  // cannot be built from null.
  host.EnsureGL();
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::vector<SizeResult> results;
  for (const auto& [w, h] : parsed) results.push_back(BenchSize(host, withInput, assignments, w, h));

  const bool software = renderer.find("llvmpipe") != std::string::npos ||
                        renderer.find("softpipe") != std::string::npos;
  const char* gpuNote = software
                            ? "GPU timer query (GL_TIME_ELAPSED) on a software rasteriser: no GPU "
                              "measurement, it covers only what the driver flushed inside the "
                              "query (a fraction of the work or nearly all); trust the wall time"
                            : "GPU timer query (GL_TIME_ELAPSED): time the GPU spent on the frame's commands";
  if (options.json) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& r : results)
      list.push_back({{"width", r.width}, {"height", r.height}, {"wall", ToJson(r.wall)},
                      {"gpu_timer", r.gpuAvailable ? ToJson(r.gpu) : nlohmann::json()}});
    std::cout << nlohmann::json{{"renderer", renderer},  {"frames", options.frames},
                                {"warmup", options.warmup}, {"wall_note", "code 17 followed by glFinish"},
                                {"gpu_timer_note", gpuNote}, {"sizes", list}}
                     .dump(2)
              << "\n";
    return 0;
  }
  std::printf("renderer: %s\nframes: %ld after %ld warm-up\n\n", renderer.c_str(), options.frames,
              options.warmup);
  std::printf("wall time of one frame (code 17 + glFinish), ms\n");
  std::printf("%-11s %9s %9s %9s %9s %9s\n", "size", "median", "p10", "p90", "min", "max");
  for (const auto& r : results)
    std::printf("%-11s %9.2f %9.2f %9.2f %9.2f %9.2f\n",
                (std::to_string(r.width) + "x" + std::to_string(r.height)).c_str(), r.wall.median,
                r.wall.p10, r.wall.p90, r.wall.min, r.wall.max);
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
