// Per-instance clock behind the standard uniforms `time`, `deltaTime` and `frame`.
#pragma once

#include <cstdint>

namespace ffglqs {

class Clock {
 public:
  Clock();  // the wall-clock origin is taken here
  // Once per processed frame; hostTime is the last time the host set (seconds).
  void Advance(double hostTime) { Advance(hostTime, HostTimeClock()); }
  // The same with the clock kind given: host time (true) or the wall clock.
  void Advance(double hostTime, bool followHostTime);

  float Time() const { return time_; }
  float DeltaTime() const { return deltaTime_; }
  int Frame() const { return frame_; }

  // Whether FX_DEMO_CLOCK was present, read once per process on first use.
  static bool HostTimeClock();

 private:
  float time_ = 0.0f;
  float deltaTime_ = 0.0f;
  float previousTime_ = 0.0f;
  int frame_ = 0;
  std::int64_t originNs_ = 0;
};

}  // namespace ffglqs
