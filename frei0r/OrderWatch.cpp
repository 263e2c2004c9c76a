#include "OrderWatch.h"

namespace orvo::frei0r {

bool OrderWatch::Interleaved(const void* instance, int width, int height, double time) {
  std::lock_guard<std::mutex> lock(mutex_);
  Seen& mine = seen_[instance];
  mine.width = width;
  mine.height = height;
  bool interleaved = false;
  if (mine.frames >= 2 && mine.beforeLast < time && time < mine.last) interleaved = true;
  if (mine.frames >= 1 && time > mine.last) {
    for (const auto& [other, seen] : seen_) {
      if (other == instance || seen.frames == 0 || seen.width != width || seen.height != height)
        continue;
      if (mine.last < seen.last && seen.last < time) interleaved = true;
    }
  }
  mine.beforeLast = mine.last;
  mine.last = time;
  ++mine.frames;
  return interleaved;
}

void OrderWatch::Forget(const void* instance) {
  std::lock_guard<std::mutex> lock(mutex_);
  seen_.erase(instance);
}

}  // namespace orvo::frei0r
