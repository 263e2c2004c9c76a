// Program readiness: which of an instance's programs may draw now and which first draw to take
// next. A driver such as llvmpipe compiles a program's machine code at its first draw, on the
// drawing thread, for longer than a frame; drawn once ahead from small inputs of the formats its
// real draws read, a program costs a later frame nothing. Whether a program is linked, drawn or
// failed lives in its program-cache entry, shared by every instance of the GL context, so a step
// another instance took is found done and costs nothing here.
//
// One rule says how much start-up work a call may take (`Fits`): a step is taken when the call's
// time so far plus what the step is expected to cost stays within a budget of the instance's
// steady frame (known once it drew a few frames without start-up work) plus the room its thread
// leaves between frame calls. During the start-up the budget is kCallBudgetFrames and a call's
// first step is always taken, so that the start-up ends. Once it is over, what is left (the
// variant a later move made cold) is optional, as the full program draws the same pixels: it is
// taken only within kLateBudgetFrames, or never (llvmpipe, whose compile is longer than that,
// keeps drawing the full program in that state rather than freeze a frame of the show). A
// step's expected cost is the largest first draw any instance of the process has measured, a
// guess that errs long.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>

#include "fx/MainVariants.h"
#include "fx/readiness/FrameCadence.h"
#include "fx/readiness/FirstDrawInputs.h"

namespace orvo::fx {

// The first draws a start-up takes after the frame's own programs, in order:
// everything a frame without debris can need first (the full main program,
// which draws in place of a variant not drawn yet, the blit, the stabiliser, the
// motion history, the variant a move made cold), the debris programs last.
enum class ReadyStep { FullProgram, Blit, Stabiliser, History, ColdVariant, Debris };
inline constexpr int kReadyStepCount = 6;

class ProgramReadiness {
 public:
  // Measured takes steps under the budget; Always takes every step due on a
  // frame that may take one (for tests); Off draws nothing ahead: each
  // program compiles on the frame that first needs it.
  enum class Mode { Measured, Always, Off };
  static constexpr double kCallBudgetFrames = 4.0;
  static constexpr double kLateBudgetFrames = 1.5;

  void SetMode(Mode mode) { mode_ = mode; }
  Mode GetMode() const { return mode_; }
  bool Ahead() const { return mode_ != Mode::Off; }

  // Around every frame call of the instance.
  void CallStarts();
  void CallEnds();

  // The frame's question, asked once before its main draw: `moved` says a
  // parameter or a size changed since the previous frame, `moveStarts` that
  // the frame before did not move. A move's first frame takes no step; a
  // frame that changes a parameter takes no debris step.
  void PlanFrame(bool moved, bool moveStarts, bool programWarm);
  // The instance's first frame: its own programs compile on it anyway (no
  // warm program can draw in their place), so it draws them directly.
  bool FirstFrame() const { return firstFrame_; }
  bool MayTakeSteps() const { return mayTakeSteps_; }

  // After the main draw: takes the due steps while the budget holds. `run`
  // draws a step's next programs once and says whether it drew anything;
  // a step that drew nothing is over (the cold variant and debris steps are
  // asked again while they draw).
  void TakeSteps(const std::function<bool(ReadyStep)>& run);

  // The one rule (see the header comment); all times in ms.
  static bool Fits(double expectedMs, double spentMs, double steadyMs, double roomMs,
                   double budgetFrames = kCallBudgetFrames);
  // Every step but the cold variant's is done: what follows is optional.
  bool StartUpOver() const;
  // The largest first draw measured by any instance of the process, in ms,
  // and the record of one (kept when larger).
  static double LargestStepMs();
  static void NoteStepMs(double ms);
  bool StepDone(ReadyStep step) const { return done_[static_cast<int>(step)]; }

  // The variant a frame drew with the full program in its place, to warm.
  void NoteColdVariant(const MainFeatures& features) { coldVariant_ = features; }
  const std::optional<MainFeatures>& ColdVariant() const { return coldVariant_; }
  void ColdVariantOver() { coldVariant_.reset(); }

  // What every step's draw reads and writes, made at set-up or on the first frame.
  FirstDrawInputs& Inputs() { return inputs_; }
  // The room the instance's thread leaves between frame calls of any instance.
  static double RoomMs() { return ThreadCadence().RoomMs(); }

  // GL tear-down: those inputs go, the schedule starts again.
  void Release();

 private:
  Mode mode_ = Mode::Measured;
  FirstDrawInputs inputs_;
  // The instance's frame calls that did no start-up work (its first frame
  // and calls that took a step are no steady frames).
  FrameCadence steady_;
  bool tookStep_ = false;  // in the call under way
  std::array<bool, kReadyStepCount> done_{};
  std::optional<MainFeatures> coldVariant_;
  bool firstFrame_ = true;
  bool framesSeen_ = false;
  bool mayTakeSteps_ = false;
  bool parameterMoved_ = false;
  double largestStepMs_ = 0.0;
  std::chrono::steady_clock::time_point callStart_{};
};

}  // namespace orvo::fx
