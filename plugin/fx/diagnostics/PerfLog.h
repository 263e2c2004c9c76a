// The performance log: while "FX_PERF" is set or a data folder holds a
// "perf_on" marker, every instance appends one line per 5-second window to
// "perf.log" with its frame rate and its GPU and CPU time per frame. GPU time
// comes from timestamp pairs read back frames later, never waiting.
#pragma once

#include <cstdint>
#include <string>

namespace orvo::fx {

// What the log reads of time; tests put a fixed clock in its place.
struct PerfClock {
  double (*monotonicSeconds)();    // steady clock, seconds
  std::string (*localTimeText)();  // local date and time, "%Y-%m-%d %H:%M:%S"
};
void SetPerfClock(const PerfClock& clock);  // a null member keeps the system's
PerfClock SystemPerfClock();

// Forgets the process-wide switch, its folder and its check time.
void ResetPerfSwitchForTesting();

// One line of "perf.log"; the name is cut to 16 characters.
std::string FormatPerfLine(const std::string& timeText, const std::string& name, int width,
                           int height, float renderScale, double fps, double gpuAverage,
                           double gpuMax, double cpuAverage, double cpuMax);

// The per-instance half of the log.
class PerfLog {
 public:
  void FrameStart();
  void FrameEnd(int width, int height, float renderScale);
  // GL clean-up: lets the timer queries go (in their own context) and clears
  // their pending flags.
  void ReleaseQueries();

  bool LogOn() const { return logOn_; }
  bool QueriesMade() const { return queriesMade_; }
  const std::string& Folder() const { return folder_; }

 private:
  void StartWindow(double now);
  void CollectGpuSamples();

  bool logOn_ = false;
  bool queriesMade_ = false;
  void* queryContext_ = nullptr;      // queries belong to the context they were made in
  std::uint32_t queries_[4][2] = {};  // start and end timestamp per slot
  bool pending_[4] = {};
  int slot_ = 0;
  double nextCheck_ = 0.0;
  double nextWrite_ = 0.0;
  double windowStart_ = 0.0;
  double frameStart_ = 0.0;
  double cpuSum_ = 0.0, cpuMax_ = 0.0;
  double gpuSum_ = 0.0, gpuMax_ = 0.0;
  int cpuCount_ = 0, gpuCount_ = 0;
  std::string folder_;
};

}  // namespace orvo::fx
