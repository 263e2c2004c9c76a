// The order watch on the time sequences hosts produce: serial renders, seeks,
// scrubbing and independent streams say nothing; MLT's parallel workers (an
// instance each, or one shared instance getting frames out of order) are
// named once, and so are its slice threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "OrderWatch.h"

namespace {

struct Frame {
  int instance;  // 0, 1, 2: which instance gets the frame
  double time;
};

TEST(OrderWatch, NamesInterleavedFramesOnceAndNothingElse) {
  constexpr double f = 1.0 / 30.0;
  struct Case {
    const char* name;
    std::vector<Frame> frames;
    int size1 = 64;  // frame width of instance 1 (instance 0 and 2: 64)
    int said;        // times Interleaved answers true
  };
  const Case cases[] = {
      {"serial", {{0, 0}, {0, f}, {0, 2 * f}, {0, 3 * f}, {0, 4 * f}, {0, 5 * f}}, 64, 0},
      {"a seek back and a repeated last frame",
       {{0, 0}, {0, f}, {0, 2 * f}, {0, 9 * f}, {0, 3 * f}, {0, 4 * f}, {0, 4 * f}, {0, 4 * f}},
       64,
       0},
      {"scrubbing forward two frames and back one",
       {{0, 5 * f}, {0, 6 * f}, {0, 7 * f}, {0, 6 * f}, {0, 7 * f}, {0, 8 * f}},
       64,
       0},
      {"two filters of one size, serially",
       {{0, 0}, {1, 0}, {0, f}, {1, f}, {0, 2 * f}, {1, 2 * f}, {0, 3 * f}, {1, 3 * f}},
       64,
       0},
      {"two filters of one size at different clip times",
       {{0, 10}, {1, 0.5}, {0, 10 + f}, {1, 0.5 + f}, {0, 10 + 2 * f}, {1, 0.5 + 2 * f}},
       64,
       0},
      {"two workers, an instance each",
       {{0, 0}, {1, f}, {0, 2 * f}, {1, 3 * f}, {0, 4 * f}, {1, 5 * f}, {0, 6 * f}, {1, 7 * f}},
       64,
       1},
      {"three workers, an instance each",
       {{0, 0},
        {1, f},
        {2, 2 * f},
        {0, 3 * f},
        {1, 4 * f},
        {2, 5 * f},
        {0, 6 * f},
        {1, 7 * f},
        {2, 8 * f},
        {0, 9 * f}},
       64,
       1},
      {"two workers of frames of other sizes",
       {{0, 0}, {1, f}, {0, 2 * f}, {1, 3 * f}, {0, 4 * f}, {1, 5 * f}, {0, 6 * f}, {1, 7 * f}},
       96,
       0},
      {"one shared instance, frames out of order",
       {{0, 0},
        {0, 2 * f},
        {0, f},
        {0, 3 * f},
        {0, 5 * f},
        {0, 4 * f},
        {0, 6 * f},
        {0, 8 * f},
        {0, 7 * f},
        {0, 9 * f},
        {0, 11 * f},
        {0, 10 * f}},
       64,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    orvo::frei0r::OrderWatch watch;
    int instances[3] = {};
    int said = 0;
    for (const Frame& frame : c.frames)
      said += watch.Interleaved(&instances[frame.instance], frame.instance == 1 ? c.size1 : 64, 36,
                                frame.time);
    EXPECT_EQ(said, c.said);
  }
}

// Two independent streams of one frame size, an instance each, over two
// seconds: `byTime` hands the frames over in time order (an ffmpeg graph of
// two chains), otherwise one of each in turn whatever their times (two
// GStreamer pipelines running at their own pace).
std::vector<Frame> TwoStreams(double rate0, double rate1, bool byTime) {
  std::vector<Frame> frames;
  int next[2] = {0, 0};
  const double rates[2] = {rate0, rate1};
  auto time = [&](int i) { return next[i] / rates[i]; };
  while (time(0) < 2.0 || time(1) < 2.0) {
    int i = 0;
    if (byTime)
      i = time(1) < time(0) ? 1 : 0;
    else
      i = frames.size() % 2 == 0 ? 0 : 1;
    frames.push_back({i, time(i)});
    ++next[i];
  }
  return frames;
}

TEST(OrderWatch, IndependentStreamsOfOneSizeSayNothing) {
  struct Case {
    const char* name;
    double rate0, rate1;
    bool byTime;
  };
  const Case cases[] = {
      {"30 and 25 fps in time order", 30, 25, true},
      {"30 and 25 fps in turn", 30, 25, false},
      {"30 and 24 fps in time order", 30, 24, true},
      {"60 and 30 fps in time order", 60, 30, true},
      {"60 and 50 fps in turn", 60, 50, false},
      {"30 and 30 fps in time order", 30, 30, true},
      {"ffmpeg's milliseconds, 30 and 25 fps", 0.030, 0.025, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    orvo::frei0r::OrderWatch watch;
    int instances[2] = {};
    int said = 0;
    for (const Frame& frame : TwoStreams(c.rate0, c.rate1, c.byTime))
      said += watch.Interleaved(&instances[frame.instance], 64, 36, frame.time);
    EXPECT_EQ(said, 0);
  }
}

// MLT's slice threads call one instance once per strip of a frame, the
// strips' rows one after another in the frame's buffers.
TEST(OrderWatch, NamesStripsOfOneFrame) {
  constexpr int kWidth = 64, kStrip = 18;  // a 64x72 frame in four strips
  constexpr std::size_t kStripPixels = kWidth * kStrip;
  static std::uint32_t buffers[3][4 * kStripPixels];
  struct Call {
    double time;
    int in, out;  // buffers
    int strip;
  };
  struct Case {
    const char* name;
    std::vector<Call> calls;
    bool sliced;
  };
  const Case cases[] = {
      {"four strips of two frames, in any order",
       {{0, 0, 1, 2}, {0, 0, 1, 0}, {0, 0, 1, 3}, {0, 0, 1, 1},
        {0.04, 1, 2, 1}, {0.04, 1, 2, 0}, {0.04, 1, 2, 2}, {0.04, 1, 2, 3}},
       true},
      {"four strips of one frame", {{0, 0, 1, 2}, {0, 0, 1, 0}, {0, 0, 1, 3}, {0, 0, 1, 1}}, false},
      {"whole frames in one buffer pair", {{0, 0, 1, 0}, {0.04, 0, 1, 0}, {0.08, 0, 1, 0}}, false},
      {"a frame drawn again into new output", {{0, 0, 1, 0}, {0, 0, 2, 0}}, false},
      {"a frame drawn again in place", {{0, 1, 1, 0}, {0, 2, 2, 0}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    orvo::frei0r::OrderWatch watch;
    int instance = 0;
    int said = 0;
    for (const Call& call : c.calls)
      said += watch.Sliced(&instance, kWidth, kStrip, call.time,
                           buffers[call.in] + call.strip * kStripPixels,
                           buffers[call.out] + call.strip * kStripPixels);
    EXPECT_EQ(said, c.sliced ? 1 : 0);
  }
}

// A destroyed instance's times no longer count against a new one that may
// live at the same address.
TEST(OrderWatch, ForgottenInstanceLeavesNoTrace) {
  orvo::frei0r::OrderWatch watch;
  int a = 0, b = 0;
  for (double t : {0.0, 0.1, 0.2, 0.3}) watch.Interleaved(&a, 64, 36, t);
  watch.Forget(&a);
  int said = 0;
  for (double t : {0.05, 0.15, 0.25, 0.35, 0.45}) said += watch.Interleaved(&b, 64, 36, t);
  EXPECT_EQ(said, 0);
}

}  // namespace
