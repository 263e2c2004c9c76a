// Pass timing: with "FX_PASS_TIMES" set when the library is loaded, the GPU
// time of each of the eight pass groups is measured with GL_TIME_ELAPSED
// queries and every 30 frames (of all instances together) the averages are
// sent to the host's log function, or printed to standard error when the host
// gave none. It waits for the GPU every frame, so it changes
// the timing it measures. The queries of a context live until its last
// instance is cleaned up.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace orvo::fx {

// The pass groups in frame order; also the timer indices.
enum PassGroup : int { kStab, kFields, kHist, kPre, kState, kMain, kBlit, kDebris, kGroupCount };

class PassTimers {
 public:
  // With `hostLogFirst` a report goes to the host's log function when there
  // is one, and to `out` only otherwise.
  PassTimers(bool on, std::FILE* out, bool hostLogFirst = false)
      : on_(on), out_(out), hostLogFirst_(hostLogFirst) {}
  bool On() const { return on_; }
  // Ends the open query, if any, and begins the one of `group`.
  void Begin(int group);
  // Ends the open query, waits for every pending result and prints the
  // averages every 30 frames.
  void Report();
  int FrameCount() const { return frames_; }
  // The last instance of `context` is gone: its queries are deleted when it is
  // current, else forgotten with it, so that a later context at the same
  // address starts with names of its own.
  void ReleaseContext(void* context);
  std::size_t ContextCount() const { return contexts_.size(); }

 private:
  // Queries belong to one GL context; a host with several gets a set each.
  struct ContextQueries {
    void* context;
    std::uint32_t names[kGroupCount];
    bool pending[kGroupCount];
    int open;
  };
  ContextQueries* Current();

  bool on_;
  std::FILE* out_;
  bool hostLogFirst_;
  std::vector<ContextQueries> contexts_;
  double sums_[kGroupCount] = {};
  int frames_ = 0;
};

// The process's pass timers, switched by "FX_PASS_TIMES" at load.
PassTimers& ProcessPassTimers();

// What the frame pipeline calls: a group begins, the frame's groups are done.
inline void PassTimerBegin(int group) {
  PassTimers& timers = ProcessPassTimers();
  if (timers.On()) timers.Begin(group);
}
inline void PassTimerReport() {
  PassTimers& timers = ProcessPassTimers();
  if (timers.On()) timers.Report();
}

}  // namespace orvo::fx
