#include "OrderWatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace orvo::frei0r {

bool OrderWatch::DealtAmong(const void* instance, const Seen& mine, double time) const {
  // Over the instance's last two steps: one time that falls midway is
  // chance (30 and 25 fps meet so every 200 ms), a whole grid is not.
  const double from = mine.recent[1];
  std::vector<double> times{from, mine.recent[0], time};
  bool between = false;
  for (const auto& [other, seen] : seen_) {
    if (other == instance || seen.width != mine.width || seen.height != mine.height) continue;
    for (int i = 0; i < std::min(seen.frames, kKept); ++i) {
      const double t = seen.recent[i];
      if (t < from || t > time) continue;
      times.push_back(t);
      between = between || (from < t && t < time);
    }
  }
  if (!between) return false;
  // Frames of one stream lie on one grid and each goes to one instance.
  // Independent streams (an ffmpeg graph of two chains, two GStreamer
  // pipelines) share a time now and then, or at other frame rates fall
  // unevenly between each other's frames.
  std::sort(times.begin(), times.end());
  const double spacing = (time - from) / static_cast<double>(times.size() - 1);
  for (std::size_t i = 1; i < times.size(); ++i)
    if (std::fabs(times[i] - times[i - 1] - spacing) > 0.01 * spacing) return false;
  return true;
}

bool OrderWatch::Interleaved(const void* instance, int width, int height, double time) {
  std::lock_guard<std::mutex> lock(mutex_);
  Seen& mine = seen_[instance];
  mine.width = width;
  mine.height = height;
  bool interleaved = false;
  // Back into the step just made forward: 0, 2, 1. A seek forward and back
  // does it once; scrubbing back to the frame before lands on, not in, it.
  if (mine.frames >= 2 && mine.recent[1] < time && time < mine.recent[0]) interleaved = true;
  if (mine.frames >= 2 && time > mine.recent[0] && mine.recent[0] > mine.recent[1] &&
      DealtAmong(instance, mine, time))
    interleaved = true;
  for (int i = kKept - 1; i > 0; --i) mine.recent[i] = mine.recent[i - 1];
  mine.recent[0] = time;
  ++mine.frames;
  if (interleaved) ++interleavings_;
  return interleaved && interleavings_ == kEnough;
}

bool OrderWatch::Sliced(const void* instance, int width, int height, double time, const void* in,
                        const void* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  Seen& mine = seen_[instance];
  const auto input = reinterpret_cast<std::intptr_t>(in);
  const auto output = reinterpret_cast<std::intptr_t>(out);
  bool strip = false;
  if (mine.called && mine.time == time && input != output) {
    const std::intptr_t frameBytes = static_cast<std::intptr_t>(width) * height * 4;
    const std::intptr_t moved = input - mine.in;
    // Strips of one frame move input and output by the same whole strips; a
    // frame drawn again (an editor's still picture) comes in buffers of its
    // own, which seldom move both alike; two frames so make it sure.
    strip = frameBytes > 0 && moved != 0 && output - mine.out == moved && moved % frameBytes == 0 &&
            std::abs(moved / frameBytes) < 256;
  }
  const bool newFrame = strip && !(mine.stripped && mine.strippedAt == time);
  if (newFrame) {
    ++mine.strippedFrames;
    mine.stripped = true;
    mine.strippedAt = time;
  }
  mine.called = true;
  mine.time = time;
  mine.in = input;
  mine.out = output;
  return newFrame && mine.strippedFrames == 2;
}

void OrderWatch::Forget(const void* instance) {
  std::lock_guard<std::mutex> lock(mutex_);
  seen_.erase(instance);
}

}  // namespace orvo::frei0r
