#include "fx/readiness/FrameCadence.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

namespace orvo::fx {
namespace {

double Ms(FrameCadence::Clock::duration d) {
  return std::max(0.0, std::chrono::duration<double, std::milli>(d).count());
}

}  // namespace

void FrameCadence::FrameStartsAt(Clock::time_point now) {
  if (ended_) gapsMs_[gaps_++ % kKept] = Ms(now - lastEnd_);
  lastStart_ = now;
  started_ = true;
  ended_ = false;
}

void FrameCadence::FrameEndsAt(Clock::time_point now) {
  if (!started_) return;
  framesMs_[frames_++ % kKept] = Ms(now - lastStart_);
  lastEnd_ = now;
  started_ = false;
  ended_ = true;
}

double FrameCadence::RoomMs() const {
  return gaps_ < kKept ? 0.0 : *std::min_element(gapsMs_.begin(), gapsMs_.end());
}

double FrameCadence::FrameMs() const {
  return frames_ < kKept ? 0.0 : *std::min_element(framesMs_.begin(), framesMs_.end());
}

// Frames run one at a time under the dispatch's lock; the map has its own for
// the tools that drive the framework without it. A thread that ends leaves a
// few bytes behind.
FrameCadence& ThreadCadence() {
  static std::mutex mutex;
  static std::map<std::thread::id, FrameCadence> cadences;
  std::lock_guard<std::mutex> lock(mutex);
  return cadences[std::this_thread::get_id()];
}

}  // namespace orvo::fx
