// The per-frame variants of the main program: every table row renders the
// same moving clip through two instances, one drawing with the variant the
// frame chooses and one with the full program, and the outputs must match
// byte for byte; the variant's blocks follow the parameters; and an instance
// links a variant once, a second instance not at all.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "gl/ProgramCache.h"
#include "support/DirectRig.h"
#include "support/MainFeatureBlocks.h"

namespace orvo::test {
namespace {

class MainVariantsTest : public GLTest {};

// A bright figure that walks across the test card, so that the motion trail,
// body velocity and inertia all have something to show. With `keyed` the card
// is transparent and only the figure is opaque (for "Scope" "Person").
Image WalkingFigure(int width, int height, int frame, bool keyed) {
  Image image = TestCard(width, height);
  if (keyed) {
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
      image.rgba[i - 3] = image.rgba[i - 2] = image.rgba[i - 1] = image.rgba[i] = 0;
  }
  const int x0 = width / 4 + frame * width / 16;
  image.FillRect(x0, height / 4, x0 + width / 4, height * 3 / 4, 245, 235, 200, 255);
  image.FillRect(x0 + width / 16, height / 2, x0 + width / 8, height * 5 / 8, 40, 90, 230, 255);
  return image;
}

struct Setting {
  const char* name;
  std::vector<std::pair<const char*, float>> values;
  fx::MainFeatures expected;  // the blocks the variant keeps
  int width = 64, height = 36;
  bool keyed = false;
};

const std::vector<Setting>& Settings() {
  static const std::vector<Setting> settings = {
      {"defaults", {}, Blocks(true, false, false, false)},
      {"inertia off", {{"Inertia", 0.0f}}, Blocks(false, false, false, false)},
      {"inertia 2", {{"Inertia", 2.0f}}, Blocks(true, false, false, false)},
      {"inertia just above 0", {{"Inertia", 1e-6f}}, Blocks(true, false, false, false)},
      {"Studio 3D at 0.001 stays off", {{"Studio_3D", 0.001f}}, Blocks(true, false, false, false)},
      {"Studio 3D just above 0.001", {{"Studio_3D", 0.0011f}}, Blocks(true, true, false, false)},
      {"Studio 3D full", {{"Studio_3D", 1.0f}}, Blocks(true, true, false, false)},
      {"Studio 3D without inertia",
       {{"Studio_3D", 0.6f}, {"Inertia", 0.0f}},
       Blocks(false, true, false, false)},
      {"reveal", {{"Motion_Mode", 1.0f}}, Blocks(true, false, true, false)},
      {"reveal partly",
       {{"Motion_Mode", 1.0f}, {"Motion", 0.4f}},
       Blocks(true, false, true, false)},
      {"reveal at Motion 0.001 stays off",
       {{"Motion_Mode", 1.0f}, {"Motion", 0.001f}},
       Blocks(true, false, false, false)},
      {"reveal just above Motion 0.001",
       {{"Motion_Mode", 1.0f}, {"Motion", 0.0011f}},
       Blocks(true, false, true, false)},
      {"Motion without the mode",
       {{"Motion_Mode", 0.0f}, {"Motion", 1.0f}},
       Blocks(true, false, false, false)},
      {"volume at 0.001 stays off", {{"Volume_3D", 0.001f}}, Blocks(true, false, false, false)},
      {"volume just above 0.001", {{"Volume_3D", 0.0011f}}, Blocks(true, false, false, true)},
      {"volume full, Mix half",
       {{"Volume_3D", 1.0f}, {"Mix", 0.5f}},
       Blocks(true, false, false, true)},
      {"everything on",
       {{"Inertia", 2.0f}, {"Studio_3D", 1.0f}, {"Motion_Mode", 1.0f}, {"Volume_3D", 1.0f}},
       Blocks(true, true, true, true)},
      {"everything off", {{"Inertia", 0.0f}}, Blocks(false, false, false, false)},
      {"render scale 50%",
       {{"Render_Scale", 3.0f}, {"Studio_3D", 0.7f}},
       Blocks(true, true, false, false)},
      {"render scale 75%, reveal",
       {{"Render_Scale", 2.0f}, {"Motion_Mode", 1.0f}},
       Blocks(true, false, true, false)},
      {"person scope, keyed figure",
       {{"Scope", 1.0f}, {"Studio_3D", 1.0f}, {"Motion_Mode", 1.0f}},
       Blocks(true, true, true, false),
       64,
       36,
       true},
      {"debris path",
       {{"Scope", 1.0f}, {"Material", 9.0f}, {"Debris", 1.0f}},
       Blocks(true, false, false, false),
       64,
       36,
       true},
      {"wide frame",
       {{"Studio_3D", 0.5f}, {"Volume_3D", 0.5f}},
       Blocks(true, true, false, true),
       96,
       20},
  };
  return settings;
}

constexpr int kFrames = 3;

bool SameBytes(const Image& a, const Image& b, const char* row, int frame) {
  if (a.rgba.size() != b.rgba.size()) return false;
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) {
    if (a.rgba[i] == b.rgba[i]) continue;
    if (differing++ == 0) first = i;
  }
  if (differing > 0) {
    std::fprintf(stderr, "%s, frame %d: %zu bytes differ, the first at %zu: %d against %d\n", row,
                 frame, differing, first, a.rgba[first], b.rgba[first]);
  }
  return differing == 0;
}

// Renders the table and returns the number of rows that failed, with the
// reasons on standard error.
int CompareTable() {
  // Keeps the programs every instance shares linked between rows.
  DirectRig keeper(16, 16);
  int failures = 0;
  for (const Setting& s : Settings()) {
    DirectRig variant(s.width, s.height);
    DirectRig full(s.width, s.height);
    if (!keeper.Ok() || !variant.Ok() || !full.Ok()) return -1;
    full.Effect().MainVariantPrograms().SetEnabled(false);
    // Every frame with its variant, also while the variant is cold.
    variant.Effect().Readiness().SetMode(fx::ProgramReadiness::Mode::Off);
    for (const auto& [name, value] : s.values) {
      variant.Set(name, value);
      full.Set(name, value);
    }
    // One instance after the other: instances in one context share
    // intermediates, so interleaving their frames is not a like-for-like run.
    std::vector<Image> expected;
    bool same = true;
    for (int frame = 0; frame < kFrames; ++frame) {
      const Image input = WalkingFigure(s.width, s.height, frame, s.keyed);
      same = full.Render(input, frame / 30.0) == FF_SUCCESS && same;
      expected.push_back(full.Output());
    }
    for (int frame = 0; frame < kFrames; ++frame) {
      const Image input = WalkingFigure(s.width, s.height, frame, s.keyed);
      same = variant.Render(input, frame / 30.0) == FF_SUCCESS && same;
      const std::size_t chosen = variant.Effect().MainFeaturesForFrame().Index();
      if (chosen != s.expected.Index()) {
        std::fprintf(stderr, "%s, frame %d: variant %zu, expected %zu\n", s.name, frame, chosen,
                     s.expected.Index());
        same = false;
      }
      same =
          SameBytes(variant.Output(), expected[static_cast<std::size_t>(frame)], s.name, frame) &&
          same;
    }
    if (!same) ++failures;
  }
  return failures;
}

// The effect's `time` follows the host's time only with FX_DEMO_CLOCK, which
// the clock reads once per process: the table runs in a process of its own
// with it set, so that two instances draw the same frame at the same time.
TEST_F(MainVariantsTest, EveryVariantDrawsExactlyWhatTheFullProgramDraws) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("FX_DEMO_CLOCK", "1", 1);
        std::exit(CompareTable() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A short show: moves into the relief, the motion reveal, debris and a
// reduced render scale. With programs compiled ahead (the first frame draws
// its own variant, the frames after it that start no move the full program, the blit, the
// stabiliser, the history program and the debris programs; a move's cold
// variant is drawn by the full program and warmed on a later such frame),
// every frame equals the one drawn with each program compiled on first use.
// Returns the number of failed checks, with the reasons on standard error.
int CompiledAheadShow() {
  constexpr int kWidth = 48, kHeight = 27;
  struct Step {
    std::vector<std::pair<const char*, float>> values;
    int frames;
  };
  const std::vector<Step> show = {{{}, 2},
                                  {{{"Studio_3D", 0.7f}}, 3},
                                  {{{"Motion_Mode", 1.0f}}, 2},
                                  {{{"Scope", 1.0f}, {"Debris", 1.0f}, {"Material", 9.0f}}, 3},
                                  {{{"Material", 0.0f}, {"Render_Scale", 3.0f}}, 2}};
  const auto play = [&](DirectRig& rig, const std::function<void(int step, int frame)>& each) {
    int frame = 0;
    for (std::size_t k = 0; k < show.size(); ++k) {
      for (const auto& [name, value] : show[k].values) rig.Set(name, value);
      for (int i = 0; i < show[k].frames; ++i, ++frame) {
        if (rig.Render(WalkingFigure(kWidth, kHeight, frame, true), frame / 30.0) != FF_SUCCESS)
          std::fprintf(stderr, "frame %d failed\n", frame);
        each(static_cast<int>(k), i);
      }
    }
  };
  std::vector<Image> expected;
  {
    DirectRig onFirstUse(kWidth, kHeight);
    if (!onFirstUse.Ok()) return 1;
    onFirstUse.Effect().Readiness().SetMode(fx::ProgramReadiness::Mode::Off);
    play(onFirstUse, [&](int, int) { expected.push_back(onFirstUse.Output()); });
    // Compiled on first use, the compositing was that of the material's shape.
    if (onFirstUse.Effect().Debris().ShapeProgramsDrawn() == 0) {
      std::fprintf(stderr, "no one-shape compositing drawn on first use\n");
      return 1;
    }
  }
  DirectRig rig(kWidth, kHeight);
  if (!rig.Ok()) return 1;
  rig.Effect().Readiness().SetMode(fx::ProgramReadiness::Mode::Always);
  int failures = 0, frame = 0;
  const auto check = [&](bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "frame %d: %s\n", frame, what);
    ++failures;
  };
  const fx::MainFeatures relief = Blocks(true, true, false, false);
  play(rig, [&](int step, int i) {
    check(SameBytes(rig.Output(), expected[static_cast<std::size_t>(frame)], "ahead", frame),
          "differs from the frame compiled on first use");
    // The first frame draws its own variant, not the full program; the first
    // frame that starts no move takes every step due (debris too: nothing moved on it).
    if (step == 0 && i == 0)
      check(rig.Effect().MainVariantPrograms().Warm(rig.Effect().MainFeaturesForFrame()) !=
                nullptr,
            "the first frame's variant not drawn");
    if (step == 0 && i == 0) check(!rig.Effect().Debris().ProgramsReady(), "debris built early");
    if (step == 0 && i == 1) check(rig.Effect().Debris().ProgramsReady(), "debris not built");
    // Switched on after the first frame, debris draws with the compositing of
    // every shape, drawn then, not with a shape's that would compile now.
    if (step == 3)
      check(rig.Effect().Debris().ShapeProgramsDrawn() == 0, "a shape compiled on the move");
    if (step == 1 && i == 0)
      check(rig.Effect().MainVariantPrograms().Warm(relief) == nullptr,
            "variant drawn on the move");
    if (step == 1 && i == 1)
      check(rig.Effect().MainVariantPrograms().Warm(relief) != nullptr, "variant not warmed");
    ++frame;
  });
  return failures;
}

TEST_F(MainVariantsTest, MovesDrawTheSamePixelsWithProgramsCompiledAhead) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("FX_DEMO_CLOCK", "1", 1);
        std::exit(CompiledAheadShow() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A variant is linked once per context: again by the same instance never,
// and by a second instance not at all (it takes the first one's from the cache).
TEST_F(MainVariantsTest, EachVariantLinksOncePerContext) {
  const std::vector<std::vector<std::pair<const char*, float>>> sequence = {
      {{"Studio_3D", 0.0f}, {"Motion_Mode", 0.0f}},
      {{"Studio_3D", 1.0f}, {"Motion_Mode", 0.0f}},
      {{"Studio_3D", 0.0f}, {"Motion_Mode", 0.0f}},
      {{"Studio_3D", 0.0f}, {"Motion_Mode", 1.0f}}};
  const Image input = WalkingFigure(48, 27, 0, false);
  auto first = std::make_unique<DirectRig>(48, 27);
  ASSERT_TRUE(first->Ok());
  const auto play = [&](DirectRig& rig) {
    for (const auto& values : sequence) {
      for (const auto& [name, value] : values) rig.Set(name, value);
      ASSERT_EQ(rig.Render(input, 0.0), FF_SUCCESS);
    }
  };
  play(*first);
  const std::size_t linked = gl::ProgramCache::InsertCount();
  play(*first);
  EXPECT_EQ(gl::ProgramCache::InsertCount(), linked) << "the same instance linked again";

  auto second = std::make_unique<DirectRig>(48, 27);
  ASSERT_TRUE(second->Ok());
  play(*second);
  EXPECT_EQ(gl::ProgramCache::InsertCount(), linked) << "the second instance linked something";
}

// Debris on from an instance's first frame (a render with its values set
// before it starts): the compositing of the material's shape is compiled on
// that frame, which compiles anyway, and the compositing of every shape is
// drawn once beside it; a later move to a material of another shape draws
// with that one, compiling nothing. Every frame equals the one drawn with each
// program compiled on first use.
int DebrisFromTheFirstFrame() {
  constexpr int kWidth = 48, kHeight = 27, kShowFrames = 6;
  const auto play = [&](DirectRig& rig, std::vector<Image>* out, int* shapesAfterOpening,
                        int* shapesAtEnd) {
    rig.Set("Scope", 1.0f);
    rig.Set("Debris", 1.0f);
    rig.Set("Material", 9.0f);
    for (int frame = 0; frame < kShowFrames; ++frame) {
      if (frame == 3) rig.Set("Material", 4.0f);
      if (rig.Render(WalkingFigure(kWidth, kHeight, frame, true), frame / 30.0) != FF_SUCCESS)
        std::fprintf(stderr, "frame %d failed\n", frame);
      out->push_back(rig.Output());
      if (frame == 0) *shapesAfterOpening = rig.Effect().Debris().ShapeProgramsDrawn();
    }
    *shapesAtEnd = rig.Effect().Debris().ShapeProgramsDrawn();
  };
  std::vector<Image> expected, ahead;
  int openingFirstUse = 0, endFirstUse = 0, openingAhead = 0, endAhead = 0;
  {
    DirectRig onFirstUse(kWidth, kHeight);
    if (!onFirstUse.Ok()) return 1;
    onFirstUse.Effect().Readiness().SetMode(fx::ProgramReadiness::Mode::Off);
    play(onFirstUse, &expected, &openingFirstUse, &endFirstUse);
  }
  DirectRig rig(kWidth, kHeight);
  if (!rig.Ok()) return 1;
  rig.Effect().Readiness().SetMode(fx::ProgramReadiness::Mode::Always);
  play(rig, &ahead, &openingAhead, &endAhead);
  int failures = 0;
  for (int frame = 0; frame < kShowFrames; ++frame)
    if (!SameBytes(ahead[static_cast<std::size_t>(frame)], expected[static_cast<std::size_t>(frame)],
                   "debris from the first frame", frame))
      ++failures;
  if (openingFirstUse != 1 || endFirstUse != 2) {
    std::fprintf(stderr, "compiled on first use: %d and %d one-shape programs, not 1 and 2\n",
                 openingFirstUse, endFirstUse);
    ++failures;
  }
  if (openingAhead != 1 || endAhead != 1) {
    std::fprintf(stderr, "compiled ahead: %d and %d one-shape programs, not 1 and 1\n",
                 openingAhead, endAhead);
    ++failures;
  }
  return failures;
}

TEST_F(MainVariantsTest, DebrisFromTheFirstFrameCompilesItsShapeThenAndNoOtherOnAMove) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("FX_DEMO_CLOCK", "1", 1);
        std::exit(DebrisFromTheFirstFrame() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvo::test
