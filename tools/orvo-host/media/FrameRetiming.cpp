// Frame-rate conversion for FrameRetiming.h.
#include "media/FrameRetiming.h"

#include <cmath>

namespace orvohost {

RetimedSource::RetimedSource(std::unique_ptr<FrameSource> input, double fps)
    : input_(std::move(input)), fps_(fps) {}

long RetimedSource::FrameCountHint() const {
  const long frames = input_->FrameCountHint();
  return frames > 0 ? std::lround(frames * fps_ / input_->Fps()) : 0;
}

bool RetimedSource::Fetch() {
  haveNext_ = input_->Next(&next_);
  if (haveNext_) nextSeconds_ = input_->FrameSeconds();
  return haveNext_;
}

bool RetimedSource::Next(Image* frame) {
  const double at = produced_ / fps_;
  const double half = 0.5 / fps_;
  if (!started_) {
    started_ = true;
    if (!input_->Next(&current_)) return false;
    currentSeconds_ = input_->FrameSeconds();
    Fetch();
  }
  // Input frames that round to this output frame or an earlier one.
  while (haveNext_ && nextSeconds_ < at + half - 1e-9) {
    current_ = std::move(next_);
    currentSeconds_ = nextSeconds_;
    Fetch();
  }
  // After the last input frame: until its duration (one input frame) is over.
  if (!haveNext_ && at >= currentSeconds_ + 1.0 / input_->Fps() - half - 1e-9) return false;
  *frame = current_;
  ++produced_;
  return true;
}

}  // namespace orvohost
