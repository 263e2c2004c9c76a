// Watches how frames reach the module's instances. MLT's parallel rendering
// gives each worker thread an instance of its own and hands the workers
// frames in turn, so no instance sees consecutive frames; with a single
// shared instance the frames still arrive out of order. MLT's slice threads
// call one instance, built at a strip's height, once per strip of every
// frame. The effect carries motion and physics from frame to frame, so each
// of these breaks it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

namespace orvo::frei0r {

class OrderWatch {
 public:
  // Records a frame of `instance` at `time`. True once, when frames have
  // interleaved a few times in all (one seek back in an editor is not
  // enough): a time between the instance's two previous ones after a step
  // forward, or one stream's frames dealt among instances of one frame size.
  bool Interleaved(const void* instance, int width, int height, double time);

  // Records the buffers of a frame of `instance`. True once, at the second
  // frame that comes in strips: calls at the same time whose input and
  // output both moved by the same whole number of the instance's frames (the
  // strips' rows lie one after another in the host's frame).
  bool Sliced(const void* instance, int width, int height, double time, const void* in,
              const void* out);

  void Forget(const void* instance);

 private:
  static constexpr int kEnough = 3;  // interleavings before it counts
  static constexpr int kKept = 8;    // times kept per instance
  struct Seen {
    int width = 0;
    int height = 0;
    int frames = 0;
    double recent[kKept] = {};  // the last times, newest first
    // The last call's buffers and time, for Sliced.
    bool called = false;
    double time = 0.0;
    std::intptr_t in = 0;
    std::intptr_t out = 0;
    bool stripped = false;  // a frame came in strips, the last at strippedAt
    double strippedAt = 0.0;
    int strippedFrames = 0;
  };
  // True when `mine`, stepping on to `time`, skipped frames that instances
  // of its size got: its last two steps and their times in them are one
  // evenly spaced sequence with no time twice.
  bool DealtAmong(const void* instance, const Seen& mine, double time) const;

  std::mutex mutex_;
  std::map<const void*, Seen> seen_;
  int interleavings_ = 0;
};

}  // namespace orvo::frei0r
