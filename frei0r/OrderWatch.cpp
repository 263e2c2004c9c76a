#include "OrderWatch.h"

#include <algorithm>

namespace orvo::frei0r {

bool OrderWatch::Interleaved(const void* instance, int width, int height, double time) {
  std::lock_guard<std::mutex> lock(mutex_);
  Seen& mine = seen_[instance];
  mine.width = width;
  mine.height = height;
  bool interleaved = false;
  const int known = std::min(mine.frames, 3);
  if (known >= 2) {
    const double lowest = *std::min_element(mine.recent, mine.recent + known);
    const double highest = *std::max_element(mine.recent, mine.recent + known);
    interleaved = lowest < time && time < highest;
  }
  if (known >= 1 && time > mine.recent[0]) {
    for (const auto& [other, seen] : seen_) {
      if (other == instance || seen.frames == 0 || seen.width != width || seen.height != height)
        continue;
      if (mine.recent[0] < seen.recent[0] && seen.recent[0] < time) interleaved = true;
    }
  }
  mine.recent[2] = mine.recent[1];
  mine.recent[1] = mine.recent[0];
  mine.recent[0] = time;
  ++mine.frames;
  if (interleaved) ++mine.interleavings;
  return interleaved && mine.interleavings == kEnough;
}

void OrderWatch::Forget(const void* instance) {
  std::lock_guard<std::mutex> lock(mutex_);
  seen_.erase(instance);
}

}  // namespace orvo::frei0r
