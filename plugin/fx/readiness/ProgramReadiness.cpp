#include "fx/readiness/ProgramReadiness.h"

#include <algorithm>
#include <atomic>

namespace orvo::fx {
namespace {

double MsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// A second instance may find every start-up step done and so measure none;
// it still needs to know what a first draw costs on this machine.
std::atomic<double>& ProcessLargestStepMs() {
  static std::atomic<double> largest{0.0};
  return largest;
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

bool ProgramReadiness::Fits(double expectedMs, double spentMs, double steadyMs, double roomMs,
                            double budgetFrames) {
  return spentMs + expectedMs <= budgetFrames * steadyMs + roomMs;
}

bool ProgramReadiness::StartUpOver() const {
  for (int i = 0; i < kReadyStepCount; ++i)
    if (!done_[i] && static_cast<ReadyStep>(i) != ReadyStep::ColdVariant) return false;
  return true;
}

double ProgramReadiness::LargestStepMs() { return ProcessLargestStepMs().load(); }

void ProgramReadiness::NoteStepMs(double ms) {
  std::atomic<double>& largest = ProcessLargestStepMs();
  double seen = largest.load();
  while (ms > seen && !largest.compare_exchange_weak(seen, ms)) {
  }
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
    // The slowest call stays the first step's: later ones must fit. A cold
    // variant is never forced, and after the start-up has the late budget.
    const bool cold = step == ReadyStep::ColdVariant;
    if ((tookOne || cold) && mode_ == Mode::Measured &&
        !Fits(std::max(largestStepMs_, LargestStepMs()), MsSince(callStart_), steady_.FrameMs(),
              RoomMs(), cold && StartUpOver() ? kLateBudgetFrames : kCallBudgetFrames)) {
      if (cold) continue;
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    const bool drew = run(step);
    if (!drew) {
      // A cold variant comes with a move and is asked again on the next one.
      if (!cold) done_[i] = true;
      continue;
    }
    largestStepMs_ = std::max(largestStepMs_, MsSince(start));
    NoteStepMs(largestStepMs_);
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
