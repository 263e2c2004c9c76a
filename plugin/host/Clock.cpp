#include "host/Clock.h"

#include <chrono>
#include <cmath>

#include "Environment.h"
#include "platform/Platform.h"

namespace ffglqs {
namespace {
std::int64_t WallNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}
}  // namespace

Clock::Clock() : originNs_(WallNowNs()) {}

bool Clock::HostTimeClock() {
  static const bool present = orvo::EnvironmentValue("FX_DEMO_CLOCK").has_value();
  return present;
}

void Clock::Advance(double hostTime, bool followHostTime) {
  // A frame without a time takes no step (the plugin refuses such frames).
  if (followHostTime && !std::isfinite(hostTime)) return;
  ++frame_;
  if (followHostTime) {
    // Host time wraps at 4096 s so that float time keeps its precision.
    const auto t = static_cast<float>(std::fmod(hostTime, 4096.0));
    float d = t - previousTime_;
    if (d > 0.25f) d = 0.25f;
    if (d <= 0.0f) d = 0.0f;
    time_ = t;
    deltaTime_ = d;
    previousTime_ = t;
  } else {
    const float t = static_cast<float>(WallNowNs() - originNs_) / 1000000.0f / 1000.0f;
    deltaTime_ = t - previousTime_;
    time_ = t;
    previousTime_ = t;
  }
}

}  // namespace ffglqs
