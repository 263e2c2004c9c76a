// How a host calls frames: what a frame call costs, and the room the host
// leaves between calls, i.e. how long its thread was idle from the end of one
// call to the start of the next. Work that fits in that room, done inside a
// frame, still ends the frame before the host wants the next. An instance
// keeps its own record for what its frames cost; the room is recorded per
// thread (`ThreadCadence`), over the frames of every instance the thread
// draws, since another instance's frame is no idle time.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace orvo::fx {

class FrameCadence {
 public:
  using Clock = std::chrono::steady_clock;

  void FrameStarts() { FrameStartsAt(Clock::now()); }
  void FrameEnds() { FrameEndsAt(Clock::now()); }
  void FrameStartsAt(Clock::time_point now);
  void FrameEndsAt(Clock::time_point now);

  // The shortest of the last kKept idle gaps and frame calls, in ms: a host
  // that stops now and then does not count as roomy, and a frame that did
  // extra work once does not count as the frame's cost. 0 until that many
  // were seen.
  double RoomMs() const;
  double FrameMs() const;

  static constexpr std::size_t kKept = 3;

 private:
  Clock::time_point lastStart_{};
  Clock::time_point lastEnd_{};
  bool started_ = false;
  bool ended_ = false;
  std::array<double, kKept> gapsMs_{};
  std::array<double, kKept> framesMs_{};
  std::size_t gaps_ = 0;
  std::size_t frames_ = 0;
};

// The record of the calling thread's frame calls, of every instance.
FrameCadence& ThreadCadence();

}  // namespace orvo::fx
