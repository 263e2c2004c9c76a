// Watches the order in which frames reach the module's instances. MLT's
// parallel rendering gives each worker thread an instance of its own and
// hands the workers frames in turn, so no instance sees consecutive frames;
// with a single shared instance the frames still arrive out of order. The
// effect carries motion and physics from frame to frame, so either breaks it.
#pragma once

#include <map>
#include <mutex>

namespace orvo::frei0r {

class OrderWatch {
 public:
  // Records a frame of `instance` at `time`. True once, when frames have
  // interleaved a few times in all (one seek back in an editor is not
  // enough): a time between the instance's two previous ones after a step
  // forward, or another instance of the same frame size having got a time
  // between this instance's previous one and this one.
  bool Interleaved(const void* instance, int width, int height, double time);
  void Forget(const void* instance);

 private:
  static constexpr int kEnough = 3;  // interleavings before it counts
  struct Seen {
    int width = 0;
    int height = 0;
    int frames = 0;
    double recent[2] = {0.0, 0.0};  // the last times, newest first
  };
  std::mutex mutex_;
  std::map<const void*, Seen> seen_;
  int interleavings_ = 0;
};

}  // namespace orvo::frei0r
