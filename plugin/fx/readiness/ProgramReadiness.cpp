#include "fx/readiness/ProgramReadiness.h"

#include <algorithm>

namespace orvo::fx {
namespace {

double MsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
      .count();
}

}  // namespace

void ProgramReadiness::CallStarts() {
  callStart_ = std::chrono::steady_clock::now();
  cadence_.FrameStartsAt(callStart_);
  ThreadCadence().FrameStartsAt(callStart_);
}

void ProgramReadiness::CallEnds() {
  const auto now = std::chrono::steady_clock::now();
  cadence_.FrameEndsAt(now);
  ThreadCadence().FrameEndsAt(now);
  framesSeen_ = true;
}

void ProgramReadiness::PlanFrame(bool moved, bool moveStarts, bool programWarm) {
  firstFrame_ = !framesSeen_;
  parameterMoved_ = moved;
  quiet_ = Ahead() && !firstFrame_ && !moveStarts && programWarm;
}

bool ProgramReadiness::Fits(double expectedMs, double spentMs, double steadyMs, double roomMs) {
  return spentMs + expectedMs <= kCallBudgetFrames * steadyMs + roomMs;
}

void ProgramReadiness::TakeSteps(const std::function<bool(ReadyStep)>& run) {
  if (!quiet_ || !standIns_.Ready()) return;
  bool tookOne = false;
  for (int i = 0; i < kReadyStepCount; ++i) {
    const ReadyStep step = static_cast<ReadyStep>(i);
    if (done_[i]) continue;
    if (step == ReadyStep::Debris && parameterMoved_) return;
    // Debris waits until everything a frame without it needs is drawn.
    if (step == ReadyStep::Debris && !(done_[0] && done_[1] && done_[2] && done_[3])) return;
    // The slowest call stays the first step's: later ones must fit.
    if (tookOne && mode_ == Mode::Measured &&
        !Fits(largestStepMs_, MsSince(callStart_), cadence_.FrameMs(), RoomMs()))
      return;
    const auto start = std::chrono::steady_clock::now();
    const bool drew = run(step);
    if (!drew) {
      // A cold variant comes with a move and is asked again on the next one.
      if (step != ReadyStep::ColdVariant) done_[i] = true;
      continue;
    }
    largestStepMs_ = std::max(largestStepMs_, MsSince(start));
    tookOne = true;
    --i;  // a step that drew may have more to draw: asked again, if it fits

  }
}

void ProgramReadiness::Release() {
  standIns_.Release();
  coldVariant_.reset();
  done_.fill(false);
  firstFrame_ = true;
  framesSeen_ = false;
  quiet_ = false;
  parameterMoved_ = false;
  largestStepMs_ = 0.0;
  cadence_ = FrameCadence{};
}

}  // namespace orvo::fx
