// --fps resamples a video in time as ffmpeg's -r does: each output frame shows
// the input frame of its time, and the duration and audio stay as they were.
#include <gtest/gtest.h>

#include <vector>

#include "media/FrameRetiming.h"
#include "HostProcess.h"
#include "MediaMaker.h"

namespace {

// One-pixel frames numbered by their red value, at `fps` from time 0.
class NumberedFrames : public orvohost::FrameSource {
 public:
  NumberedFrames(int count, double fps) : count_(count), fps_(fps) {}
  int Width() const override { return 1; }
  int Height() const override { return 1; }
  double Fps() const override { return fps_; }
  long FrameCountHint() const override { return count_; }
  bool IsStill() const override { return false; }
  bool HasTimestamps() const override { return true; }
  double FrameSeconds() const override { return (next_ - 1) / fps_; }
  bool Next(orvohost::Image* frame) override {
    if (next_ == count_) return false;
    *frame = orvohost::Image(1, 1, false);
    frame->rgba[0] = static_cast<std::uint8_t>(next_++);
    return true;
  }

 private:
  int count_;
  double fps_;
  int next_ = 0;
};

std::vector<int> Shown(int count, double inFps, double outFps) {
  orvohost::RetimedSource retimed(std::make_unique<NumberedFrames>(count, inFps), outFps);
  std::vector<int> shown;
  orvohost::Image frame;
  while (retimed.Next(&frame)) shown.push_back(frame.rgba[0]);
  return shown;
}

TEST(FrameRetiming, EachOutputFrameShowsTheInputFrameOfItsTime) {
  struct Case {
    const char* name;
    int count;
    double inFps, outFps;
    std::vector<int> shown;
  };
  const Case cases[] = {
      // 30 to 24: every fifth frame is dropped; 1/3 s stays 1/3 s.
      {"fewer frames", 10, 30, 24, {0, 1, 3, 4, 5, 6, 8, 9}},
      // 10 to 25: frames repeat two or three times (a frame at 0.1 s rounds
      // to output frame 3, at 0.12 s); 0.4 s stays 0.4 s.
      {"more frames", 4, 10, 25, {0, 0, 0, 1, 1, 2, 2, 2, 3, 3}},
      {"half the rate", 6, 30, 15, {0, 2, 4}},
      {"one frame", 1, 30, 60, {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.count, c.inFps, c.outFps), c.shown) << c.name;
}

TEST(FrameRetiming, AClipKeepsItsDurationAndAudioAtAnotherRate) {
  const std::string folder = orvo::test::ScratchFolder("retiming");
  const std::string clip = folder + "/clip.mkv";
  orvo::test::ClipPlan plan;
  plan.width = 32;
  plan.height = 18;
  plan.frames = 30;  // 1 s at 30 fps
  plan.audioCodec = "pcm_s16le";
  orvo::test::MakeClip(clip, plan);
  struct Case {
    double fps;
    long frames;
  };
  for (const Case& c : {Case{24, 24}, Case{45, 45}}) {
    const std::string output = folder + "/out" + std::to_string(c.frames) + ".mkv";
    const auto result = orvo::test::RunHost("render " + clip + " --quiet --fps " +
                                            std::to_string(c.fps) + " -o " + output);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(orvo::test::CountFrames(output), c.frames) << c.fps;
    EXPECT_NEAR(orvo::test::ProbeAudio(output).seconds, 1.0, 0.03) << c.fps;
  }
}

}  // namespace
