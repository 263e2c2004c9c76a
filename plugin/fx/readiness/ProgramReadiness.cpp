#include "fx/readiness/ProgramReadiness.h"

#include <algorithm>

namespace orvo::fx {
namespace {

double MsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

void ProgramReadiness::CallStarts() {
  callStart_ = std::chrono::steady_clock::now();
  tookStep_ = false;
  ThreadCadence().FrameStartsAt(callStart_);
}

void ProgramReadiness::CallEnds() {
  const auto now = std::chrono::steady_clock::now();
  if (framesSeen_ && !tookStep_) {
    steady_.FrameStartsAt(callStart_);
    steady_.FrameEndsAt(now);
  }
  ThreadCadence().FrameEndsAt(now);
  framesSeen_ = true;
}

void ProgramReadiness::PlanFrame(bool moved, bool moveStarts, bool programWarm) {
  firstFrame_ = !framesSeen_;
  parameterMoved_ = moved;
  mayTakeSteps_ = Ahead() && !firstFrame_ && !moveStarts && programWarm;
}

bool ProgramReadiness::Fits(double expectedMs, double spentMs, double steadyMs, double roomMs) {
  return spentMs + expectedMs <= kCallBudgetFrames * steadyMs + roomMs;
}

void ProgramReadiness::TakeSteps(const std::function<bool(ReadyStep)>& run) {
  if (!mayTakeSteps_ || !inputs_.Ready()) return;
  bool tookOne = false;
  for (int i = 0; i < kReadyStepCount; ++i) {
    const ReadyStep step = static_cast<ReadyStep>(i);
    if (done_[i]) continue;
    if (step == ReadyStep::Debris && parameterMoved_) return;
    // Debris waits until everything a frame without it needs is drawn.
    if (step == ReadyStep::Debris && !(done_[0] && done_[1] && done_[2] && done_[3])) return;
    // The slowest call stays the first step's: later ones must fit.
    if (tookOne && mode_ == Mode::Measured &&
        !Fits(largestStepMs_, MsSince(callStart_), steady_.FrameMs(), RoomMs()))
      return;
    const auto start = std::chrono::steady_clock::now();
    const bool drew = run(step);
    if (!drew) {
      // A cold variant comes with a move and is asked again on the next one.
      if (step != ReadyStep::ColdVariant) done_[i] = true;
      continue;
    }
    largestStepMs_ = std::max(largestStepMs_, MsSince(start));
    tookOne = tookStep_ = true;
    --i;  // a step that drew may have more to draw: asked again, if it fits
  }
}

void ProgramReadiness::Release() {
  inputs_.Release();
  coldVariant_.reset();
  done_.fill(false);
  firstFrame_ = true;
  framesSeen_ = false;
  mayTakeSteps_ = false;
  parameterMoved_ = false;
  largestStepMs_ = 0.0;
  steady_ = FrameCadence{};
  tookStep_ = false;
}

}  // namespace orvo::fx
