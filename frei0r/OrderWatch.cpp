#include "OrderWatch.h"

namespace orvo::frei0r {

bool OrderWatch::Interleaved(const void* instance, int width, int height, double time) {
  std::lock_guard<std::mutex> lock(mutex_);
  Seen& mine = seen_[instance];
  mine.width = width;
  mine.height = height;
  bool interleaved = false;
  // Back into the step just made forward: 0, 2, 1. A seek forward and back
  // does it once; scrubbing back to the frame before lands on, not in, it.
  if (mine.frames >= 2 && mine.recent[1] < time && time < mine.recent[0]) interleaved = true;
  if (mine.frames >= 1 && time > mine.recent[0]) {
    for (const auto& [other, seen] : seen_) {
      if (other == instance || seen.frames == 0 || seen.width != width || seen.height != height)
        continue;
      if (mine.recent[0] < seen.recent[0] && seen.recent[0] < time) interleaved = true;
    }
  }
  mine.recent[1] = mine.recent[0];
  mine.recent[0] = time;
  ++mine.frames;
  if (interleaved) ++interleavings_;
  return interleaved && interleavings_ == kEnough;
}

void OrderWatch::Forget(const void* instance) {
  std::lock_guard<std::mutex> lock(mutex_);
  seen_.erase(instance);
}

}  // namespace orvo::frei0r
