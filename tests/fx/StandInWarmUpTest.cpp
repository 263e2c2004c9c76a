// A variant that the full program stands in for is warmed later: at once when
// the host leaves room between its frame calls, and otherwise once the stand-in
// has cost several times what the warm-up is expected to; after an expensive
// opening, and in a second instance of a context, which measured nothing itself.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "fx/FrameCadence.h"
#include "support/DirectRig.h"
#include "support/MainFeatureBlocks.h"

namespace orvo::test {
namespace {

using std::chrono::milliseconds;

TEST(FrameCadence, TakesTheShortestOfTheLastGapsAndCalls) {
  struct Case {
    const char* name;
    std::vector<int> gapsMs;   // idle time before each frame after the first
    std::vector<int> callsMs;  // each frame call after the first
    double roomMs, frameMs;
  } const cases[] = {
      {"first frame", {}, {}, 0.0, 0.0},
      {"three calls but two gaps", {40, 40}, {12, 14}, 0.0, 10.0},
      {"a paced host", {16, 17, 16}, {17, 16, 17}, 16.0, 16.0},
      {"back to back", {0, 0, 0, 0}, {30, 30, 30, 30}, 0.0, 30.0},
      {"one long stop, one long frame", {5, 900, 6}, {30, 400, 31}, 5.0, 30.0},
      {"only the last three count", {1, 30, 31, 32}, {5, 40, 41, 42}, 30.0, 40.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx::FrameCadence cadence;
    fx::FrameCadence::Clock::time_point now{};
    cadence.FrameStartsAt(now);
    now += milliseconds(10);
    cadence.FrameEndsAt(now);
    for (std::size_t i = 0; i < c.gapsMs.size(); ++i) {
      now += milliseconds(c.gapsMs[i]);
      cadence.FrameStartsAt(now);
      now += milliseconds(c.callsMs[i]);
      cadence.FrameEndsAt(now);
    }
    EXPECT_DOUBLE_EQ(cadence.RoomMs(), c.roomMs);
    EXPECT_DOUBLE_EQ(cadence.FrameMs(), c.frameMs);
  }
}

class StandInWarmUp : public GLTest {};

struct Host {
  const Image card = TestCard(48, 27);
  double time = 0.0;

  FFResult Frame(DirectRig& rig) { return rig.Render(card, time += 1.0 / 30.0); }

  // Frames with the host idle before each for longer than the warm-up is
  // expected to take, until the variant is warm; the frames it took, or 0.
  int FramesUntilWarmWithRoom(DirectRig& rig, const fx::MainFeatures& variant, int most) {
    for (int frame = 1; frame <= most; ++frame) {
      const double estimate = rig.Effect().VariantWarmUpEstimateMs();
      EXPECT_GE(estimate, 0.0) << "no warm-up cost known at frame " << frame;
      std::this_thread::sleep_for(milliseconds(static_cast<int>(estimate * 1.5) + 20));
      EXPECT_EQ(Frame(rig), FF_SUCCESS);
      if (rig.Effect().MainVariantPrograms().Warm(variant)) return frame;
    }
    return 0;
  }

  // Frames back to back, as a host that renders as fast as it can.
  int FramesUntilWarm(DirectRig& rig, const fx::MainFeatures& variant, int most) {
    for (int frame = 1; frame <= most; ++frame) {
      EXPECT_EQ(Frame(rig), FF_SUCCESS);
      if (rig.Effect().MainVariantPrograms().Warm(variant)) return frame;
    }
    return 0;
  }
};

TEST_F(StandInWarmUp, WarmsWhenTheHostLeavesRoomInTheFirstAndASecondInstance) {
  Host host;
  DirectRig first(48, 27);
  ASSERT_TRUE(first.Ok());
  for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(host.Frame(first), FF_SUCCESS);
  first.Set("Studio_3D", 0.5f);
  const fx::MainFeatures relief = Blocks(true, true, false, false);
  ASSERT_EQ(host.Frame(first), FF_SUCCESS);
  EXPECT_EQ(first.Effect().MainVariantPrograms().Warm(relief), nullptr) << "compiled on the move";
  // Room is known after three gaps; the step follows on that quiet frame.
  const int firstTook = host.FramesUntilWarmWithRoom(first, relief, 6);
  EXPECT_GT(firstTook, 0) << "first instance";

  // The second instance measured no warm-up itself: it goes by what the
  // context's programs cost. Its first quiet frame draws the debris programs
  // ahead (found drawn), the next ones may warm.
  DirectRig second(48, 27);
  ASSERT_TRUE(second.Ok());
  second.Set("Volume_3D", 0.5f);
  const fx::MainFeatures volume = Blocks(true, false, false, true);
  ASSERT_EQ(host.Frame(second), FF_SUCCESS);
  EXPECT_EQ(second.Effect().MainVariantPrograms().Warm(volume), nullptr) << "compiled on the move";
  EXPECT_GT(host.FramesUntilWarmWithRoom(second, volume, 8), 0) << "second instance";
}

TEST_F(StandInWarmUp, WarmsWithoutRoomOnceTheStandInHasCostEnough) {
  Host host;
  DirectRig rig(48, 27);
  ASSERT_TRUE(rig.Ok());
  rig.Set("Studio_3D", 0.5f);
  const fx::MainFeatures relief = Blocks(true, true, false, false);
  ASSERT_EQ(host.Frame(rig), FF_SUCCESS);
  // Back to back there is no room: the variant waits until the frames drawn
  // by the stand-in add up to several times the expected warm-up, then warms.
  EXPECT_EQ(rig.Effect().MainVariantPrograms().Warm(relief), nullptr) << "compiled on the move";
  EXPECT_GT(host.FramesUntilWarm(rig, relief, 2000), 0) << "never warmed";
}

}  // namespace
}  // namespace orvo::test
