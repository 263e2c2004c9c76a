// The order watch on the time sequences hosts produce: serial renders, seeks
// and scrubbing say nothing; MLT's parallel workers (an instance each, or one
// shared instance getting frames out of order) are named once.
#include <gtest/gtest.h>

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
