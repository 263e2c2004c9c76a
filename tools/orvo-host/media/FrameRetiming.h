// A video at another frame rate, as ffmpeg's -r makes it: output frame n, at
// n / fps seconds, shows the input frame of that time (the last one that
// starts before the half-way point to the next output frame), so frames are
// dropped or repeated while the duration, and with it the sync with the
// audio, stays as it was.
#pragma once

#include <memory>

#include "media/MediaReader.h"

namespace orvohost {

class RetimedSource : public FrameSource {
 public:
  // `input` must have timestamps (FrameSource::HasTimestamps).
  RetimedSource(std::unique_ptr<FrameSource> input, double fps);
  int Width() const override { return input_->Width(); }
  int Height() const override { return input_->Height(); }
  double Fps() const override { return fps_; }
  long FrameCountHint() const override;
  bool IsStill() const override { return false; }
  bool Next(Image* frame) override;

 private:
  bool Fetch();  // reads the input frame after `current_` into `next_`

  std::unique_ptr<FrameSource> input_;
  double fps_;
  long produced_ = 0;
  Image current_, next_;
  double currentSeconds_ = 0.0, nextSeconds_ = 0.0;
  bool started_ = false;
  bool haveNext_ = false;
};

}  // namespace orvohost
