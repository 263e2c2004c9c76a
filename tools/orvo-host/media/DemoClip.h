// The built-in demo clip: a dancing figure (torso, head, swinging arms and
// legs) keyed over a transparent background, with bright hands, headband and
// belt that the streaks pick up. Generated from the frame time alone, so any
// size and any frame are reproducible.
#pragma once

#include "media/Image.h"
#include "media/MediaReader.h"

namespace orvohost {

// One premultiplied frame at time `seconds`. Each pixel tests only the parts
// that can reach it.
Image RenderDemoFrame(int width, int height, double seconds);
// The same frame with every part tested at every pixel of the figure: the
// straightforward form, which RenderDemoFrame equals exactly.
Image RenderDemoFrameEveryPart(int width, int height, double seconds);

class DemoClip : public FrameSource {
 public:
  DemoClip(int width, int height, double fps, double seconds, double startSeconds = 0.0);
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  double Fps() const override { return fps_; }
  long FrameCountHint() const override { return frameCount_; }
  bool IsStill() const override { return false; }
  bool Next(Image* frame) override;

 private:
  int width_, height_;
  double fps_;
  double start_;
  long frameCount_;
  long next_ = 0;
};

}  // namespace orvohost
