// Program readiness: the one budget rule, the room measured per thread, the
// order of the start-up steps (everything a frame without debris needs, then
// debris, never on a frame that changes a parameter), a variant that the full
// program drew in place of warmed later only where its compile fits a late
// frame, and a second instance of a context that finds every program drawn
// and draws nothing ahead.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "fx/readiness/ProgramReadiness.h"
#include "gl/GL.h"
#include "support/DirectRig.h"
#include "support/MainFeatureBlocks.h"

namespace orvo::test {
namespace {

using std::chrono::milliseconds;
using Mode = fx::ProgramReadiness::Mode;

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

TEST(StartUpBudget, AStepFitsWhatIsLeftOfTheCallsBudget) {
  struct Case {
    const char* name;
    double expected, spent, steady, room, budget;
    bool fits;
  } const cases[] = {
      {"a small step in a fresh call", 10.0, 5.0, 40.0, 0.0, 4.0, true},
      {"up to four steady frames", 100.0, 60.0, 40.0, 0.0, 4.0, true},
      {"past them", 101.0, 60.0, 40.0, 0.0, 4.0, false},
      {"the host's room adds to it", 140.0, 60.0, 40.0, 40.0, 4.0, true},
      {"no steady frame known yet", 1.0, 1.0, 0.0, 0.0, 4.0, false},
      {"after the start-up, up to one and a half", 20.0, 40.0, 40.0, 0.0, 1.5, true},
      {"after the start-up, past that", 21.0, 40.0, 40.0, 0.0, 1.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fx::ProgramReadiness::Fits(c.expected, c.spent, c.steady, c.room, c.budget),
              c.fits);
  }
}

// Two instances drawn back to back on one thread: each one's frame is no
// idle time for the other.
TEST(StartUpBudget, RoomIsTheThreadsNotAnInstancesOwn) {
  fx::ProgramReadiness a, b;
  for (int frame = 0; frame < 4; ++frame) {
    for (fx::ProgramReadiness* instance : {&a, &b}) {
      instance->CallStarts();
      std::this_thread::sleep_for(milliseconds(30));
      instance->CallEnds();
    }
  }
  EXPECT_LT(fx::ProgramReadiness::RoomMs(), 10.0);
}

class ProgramReadinessTest : public GLTest {};

struct Host {
  const Image card = TestCard(48, 27);
  double time = 0.0;
  FFResult Frame(DirectRig& rig) { return rig.Render(card, time += 1.0 / 30.0); }
};

// The first frame draws the frame's own variant; the frames after it
// take the steps in order, debris last and not on a frame that changes a
// parameter (a host animating one continuously).
TEST_F(ProgramReadinessTest, StepsComeInOrderDebrisLastAndNeverOnAMovingFrame) {
  Host host;
  DirectRig rig(48, 27);
  ASSERT_TRUE(rig.Ok());
  rig.Set("Motion_Mode", 1.0f);
  ASSERT_EQ(host.Frame(rig), FF_SUCCESS);
  fx::ProgramReadiness& readiness = rig.Effect().Readiness();
  EXPECT_NE(rig.Effect().MainVariantPrograms().Warm(rig.Effect().MainFeaturesForFrame()), nullptr)
      << "the first frame draws its own variant";
  // A parameter moving every frame: the steps before debris are taken, debris waits.
  for (int frame = 0; frame < 12; ++frame) {
    rig.Set("Edge_Smooth", 0.5f + 0.01f * static_cast<float>(frame));
    ASSERT_EQ(host.Frame(rig), FF_SUCCESS);
  }
  for (fx::ReadyStep step : {fx::ReadyStep::FullProgram, fx::ReadyStep::Blit,
                             fx::ReadyStep::Stabiliser, fx::ReadyStep::History})
    EXPECT_TRUE(readiness.StepDone(step)) << static_cast<int>(step);
  EXPECT_FALSE(rig.Effect().Debris().ProgramsReady()) << "debris warmed on a moving frame";
  for (int frame = 0; frame < 8 && !readiness.StepDone(fx::ReadyStep::Debris); ++frame)
    ASSERT_EQ(host.Frame(rig), FF_SUCCESS);
  EXPECT_TRUE(readiness.StepDone(fx::ReadyStep::Debris));
  EXPECT_TRUE(rig.Effect().Debris().ProgramsReady());
}

// A move into a variant not drawn yet draws with the full program. After the
// start-up the variant is warmed only where its first draw fits one and a half
// steady frames. First draws known to take a minute fit no frame on any
// machine, so the full program draws on, frame after frame, in the first and
// in a second instance; a driver whose compile fits (here: every step taken)
// warms it on the next frame without a move.
TEST_F(ProgramReadinessTest, AColdVariantIsWarmedOnlyWhereItFitsALateFrame) {
  fx::ProgramReadiness::NoteStepMs(60000.0);
  Host host;
  DirectRig first(48, 27);
  ASSERT_TRUE(first.Ok());
  for (int frame = 0; frame < 12; ++frame) ASSERT_EQ(host.Frame(first), FF_SUCCESS);
  struct Case {
    const char* parameter;
    fx::MainFeatures variant;
  } const cases[] = {{"Studio_3D", Blocks(true, true, false, false)},
                     {"Volume_3D", Blocks(true, false, false, true)}};
  DirectRig second(48, 27);
  ASSERT_TRUE(second.Ok());
  DirectRig* rigs[] = {&first, &second};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(cases[k].parameter);
    DirectRig& rig = *rigs[k];
    rig.Set(cases[k].parameter, 0.5f);
    ASSERT_EQ(host.Frame(rig), FF_SUCCESS);
    EXPECT_EQ(rig.Effect().MainVariantPrograms().Warm(cases[k].variant), nullptr)
        << "compiled on the move";
    for (int frame = 0; frame < 6; ++frame) ASSERT_EQ(host.Frame(rig), FF_SUCCESS);
    EXPECT_TRUE(rig.Effect().Readiness().StartUpOver());
    EXPECT_EQ(rig.Effect().MainVariantPrograms().Warm(cases[k].variant), nullptr)
        << "a compile longer than a late frame's budget taken after the start-up";
    rig.Effect().Readiness().SetMode(Mode::Always);
    ASSERT_EQ(host.Frame(rig), FF_SUCCESS);
    EXPECT_NE(rig.Effect().MainVariantPrograms().Warm(cases[k].variant), nullptr)
        << "not warmed where it fits";
    rig.Effect().Readiness().SetMode(Mode::Measured);
  }
  // A variant the first instance drew is the second's at once, on the move itself.
  second.Set("Volume_3D", 0.0f);
  second.Set("Studio_3D", 0.5f);
  ASSERT_EQ(host.Frame(second), FF_SUCCESS);
  EXPECT_NE(second.Effect().MainVariantPrograms().Warm(cases[0].variant), nullptr);
}

// The primitives one frame of the rig draws, every pass and warm-up included.
GLuint PrimitivesOfOneFrame(DirectRig& rig, const Image& input, double time) {
  GLuint query = 0;
  glGenQueries(1, &query);
  glBeginQuery(GL_PRIMITIVES_GENERATED, query);
  const FFResult result = rig.Render(input, time);
  glEndQuery(GL_PRIMITIVES_GENERATED);
  GLuint primitives = 0;
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
  glDeleteQueries(1, &query);
  EXPECT_EQ(result, FF_SUCCESS);
  return primitives;
}

// A second instance in a GL context where a first one has played its
// start-up finds every program it could need drawn: its first frame draws
// only what the frame itself needs, nothing ahead.
TEST_F(ProgramReadinessTest, ASecondInstancesFirstFrameDrawsNothingAhead) {
  constexpr int kFirstFrames = 12;
  using Values = std::vector<std::pair<const char*, float>>;
  struct Case {
    const char* name;
    Values first;   // the first instance's values, from its first frame on
    Values second;  // the second's
  } const cases[] = {
      // Debris on from the start: the first instance's warm-up leaves debris
      // to its real frames, whose draws must count as well; a reduced scale
      // leaves the blit to them.
      {"debris from the start, then none", {{"Debris", 1.0f}, {"Material", 3.0f}}, {}},
      {"reduced scale, then debris",
       {{"Render_Scale", 3.0f}},
       {{"Debris", 1.0f}, {"Material", 3.0f}}},
  };
  const Image card = TestCard(48, 27);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = std::make_unique<DirectRig>(48, 27);
    ASSERT_TRUE(first->Ok());
    for (const auto& [name, value] : c.first) first->Set(name, value);
    for (int frame = 0; frame < kFirstFrames; ++frame)
      ASSERT_EQ(first->Render(card, frame / 60.0), FF_SUCCESS);

    // What the frame itself draws: an instance that compiles nothing ahead.
    DirectRig second(48, 27), plain(48, 27);
    ASSERT_TRUE(second.Ok() && plain.Ok());
    plain.Effect().Readiness().SetMode(Mode::Off);
    for (const auto& [name, value] : c.second) {
      second.Set(name, value);
      plain.Set(name, value);
    }
    const GLuint opening = PrimitivesOfOneFrame(second, card, 0.0);
    EXPECT_EQ(opening, PrimitivesOfOneFrame(plain, card, 0.0));
  }
}

}  // namespace
}  // namespace orvo::test
