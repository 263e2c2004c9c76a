// The framework's memories through a probe effect that opts into them: the
// echo ring's read-out, refills and capture interval; the state pass's
// resets, steps and iterations; the pre-pass's size, format and inputs; the
// sizes at large outputs; allocation failures and the GL clean-up.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MemoryEffect.h"
#include "gl/GL.h"

namespace orvo::test {
namespace {

// Fixture for the tests that draw. The EchoInterval and MemorySizes suites further down only call
// arithmetic functions, so they use plain TEST without it.
class MemoriesTest : public GLTest {};

// Small, with both sides even, so that an echo at half size comes out as a whole 16 x 9.
constexpr int kW = 32, kH = 18;

// Renders again at the same host time: nothing is captured, the state is
// drawn again, the main pass shows what the probe asks for.
std::array<int, 4> Show(MemoryRig& rig, Probe probe, double now) {
  rig.Set("Probe", static_cast<float>(probe));
  // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and cannot
  // be used in a function that returns one.
  EXPECT_EQ(rig.Render(now), FF_SUCCESS);
  return rig.Centre();
}

TEST_F(MemoriesTest, EchoReadOutWithThreeFramesRepeatsTheOldestAndAgesThem) {
  MemoryOptions options;
  // One fewer than the four echoes the main pass can read, so the fourth has no frame of its own
  // and must fall back to the oldest.
  options.historyCount = 3;
  options.historyInterval = 0.125f;  // exact in binary, so the host times below hit it
  MemoryRig rig(options, kW, kH);
  ASSERT_TRUE(rig.Ok());
  // One flat input colour per time; every 0.125 s is one capture.
  const double times[] = {0.0, 0.125, 0.25, 0.375};
  const std::uint8_t reds[] = {10, 20, 30, 40};
  // The frame at 0.0 refills the whole ring with red 10; the next three each replace one entry,
  // which leaves 20, 30 and 40.
  for (int k = 0; k < 4; ++k) ASSERT_EQ(rig.Render(times[k], reds[k]), FF_SUCCESS);
  EXPECT_EQ(rig.Memory().Refills(), 1);
  // A refill counts as one capture per ring entry: 3 for the first frame, then 1 for each of the
  // three later frames.
  EXPECT_EQ(rig.Memory().Captures(), 3 + 3);
  EXPECT_EQ(rig.Memory().EchoTexelSize(), (fx::TexelSize{16, 9}));

  const int expectedRed[4] = {40, 30, 20, 20};  // newest first, the oldest again last
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Staying at 0.375 keeps the ring as it is; a later time could capture the probe's own frame
    // and shift every echo by one.
    EXPECT_NEAR(Show(rig, static_cast<Probe>(i), 0.375)[0], expectedRed[i], 1);
  }
  EXPECT_EQ(rig.Memory().EchoSlotFor(3), rig.Memory().EchoSlotFor(2));
  // Each channel carries the age of one echo in seconds, so 0.125 s reads as about 32 and 0.25 s
  // as about 64.
  const auto ages = Show(rig, kEchoAges, 0.375);
  const double expectedAge[4] = {0.0, 0.125, 0.25, 0.25};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(ages[i], expectedAge[i] * 255.0, 1.0) << i;
  // The count is shown as a fraction of four: 3 of 4 gives 191.
  EXPECT_NEAR(Show(rig, kEchoCount, 0.375)[0], 3 * 255 / 4, 1);

  // A jump forwards refills: all four show the current frame, with age 0.
  rig.Set("Probe", 0.0f);
  // The last capture was at 0.375, so this is a jump of 1.625 s, just over the 1.5 s that still
  // counts as a gap.
  ASSERT_EQ(rig.Render(2.0, 90), FF_SUCCESS);
  EXPECT_EQ(rig.Memory().Refills(), 2);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(Show(rig, static_cast<Probe>(i), 2.0)[0], 90, 1) << i;
  const auto refilledAges = Show(rig, kEchoAges, 2.0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(refilledAges[i], 0) << i;
}

// Each case starts a new rig at 10.0 and takes one more frame. A long gap is not caught up with
// several captures: the ring gets one new frame or is refilled completely.
TEST_F(MemoriesTest, EchoRefillsOnJumpsAndCapturesOnceAfterAGap) {
  struct Case {
    const char* name;
    double next;  // host time after a frame at 10.0
    int refills, captures;
  } const cases[] = {
      {"a jump forwards over 1.5 s refills", 11.6, 1, 0},
      {"any jump backwards refills", 9.99, 1, 0},
      {"a gap of 1.2 s captures once", 11.2, 0, 1},
      {"less than the interval captures nothing", 10.05, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryOptions options;
    options.historyCount = 2;
    MemoryRig rig(options, kW, kH);
    ASSERT_TRUE(rig.Ok());
    ASSERT_EQ(rig.Render(10.0), FF_SUCCESS);
    // The first frame has already refilled the ring, so the counts are taken here and only the
    // second frame's share is compared.
    const int refills = rig.Memory().Refills(), captures = rig.Memory().Captures();
    ASSERT_EQ(rig.Render(c.next), FF_SUCCESS);
    EXPECT_EQ(rig.Memory().Refills() - refills, c.refills);
    // A refill writes both entries of this ring, so it adds 2 captures, while a plain capture adds
    // 1.
    EXPECT_EQ(rig.Memory().Captures() - captures, c.refills * 2 + c.captures);
  }
}

TEST_F(MemoriesTest, DelayZeroCapturesEverySecondFrameAtSixtyFps) {
  MemoryOptions options;
  options.historyCount = 4;
  options.withDelay = true;
  MemoryRig rig(options, kW, kH);
  ASSERT_TRUE(rig.Ok());
  // Zero is raised to the 0.02 s floor. One frame at 60 fps is 0.0167 s, too short, and two are
  // 0.0333 s, so a capture falls on every second frame.
  rig.Set("Delay", 0.0f);
  ASSERT_EQ(rig.Render(0.0), FF_SUCCESS);
  const int afterRefill = rig.Memory().Captures();
  std::vector<int> captured;
  for (int k = 1; k <= 8; ++k) {
    ASSERT_EQ(rig.Render(k / 60.0), FF_SUCCESS);
    captured.push_back(rig.Memory().Captures() - afterRefill);
  }
  EXPECT_EQ(captured, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 4}));
}

// The first argument says whether the effect has a delay parameter; without one the third argument
// is the interval. A NaN must not get through, since every ordered comparison with it is false and
// elapsed time could never reach it.
TEST(EchoInterval, DelayHasAFloorAndNaNCountsAsIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FLOAT_EQ(fx::EchoInterval(false, 0.0f, 0.1f), 0.1f);
  EXPECT_FLOAT_EQ(fx::EchoInterval(true, 0.0f, 0.1f), 0.02f);
  EXPECT_FLOAT_EQ(fx::EchoInterval(true, -3.0f, 0.1f), 0.02f);
  EXPECT_FLOAT_EQ(fx::EchoInterval(true, nan, 0.1f), 0.02f);
  EXPECT_FLOAT_EQ(fx::EchoInterval(true, 0.5f, 0.1f), 0.5f);
}

// Each row continues from the state the row before left, so the order of the steps matters. A
// reset frame still draws once, which is why its count is 1 and not 0, and it uses a nominal step
// of 1/60 s because there is no usable earlier time.
TEST_F(MemoriesTest, StateResetsAfterAPauseAndClampsItsStep) {
  MemoryOptions options;
  options.state = true;
  MemoryRig rig(options, kW, kH);
  ASSERT_TRUE(rig.Ok());
  rig.Set("Probe", static_cast<float>(kState));
  struct Step {
    const char* name;
    double time;
    float stateDt;
    int draws;  // draws since the last reset, as the state's r counts them
  } const steps[] = {
      {"first frame resets", 5.0, 1.0f / 60.0f, 1},
      {"0.5 s later clamps to 1/15", 5.5, 1.0f / 15.0f, 2},
      {"1 ms later clamps to 1/240", 5.501, 1.0f / 240.0f, 3},
      {"a pause over 1 s resets", 6.6, 1.0f / 60.0f, 1},
      {"exactly 1/30 s is kept", 6.6 + 1.0 / 30.0, 1.0f / 30.0f, 2},
      {"going back in time resets", 6.0, 1.0f / 60.0f, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ASSERT_EQ(rig.Render(s.time), FF_SUCCESS);
    EXPECT_NEAR(rig.Memory().StateDt(), s.stateDt, 1e-6f);
    const auto c = rig.Centre();
    // One draw adds 1/64 to the red shown, about 4 levels, so a tolerance of 1 still tells
    // neighbouring counts apart: 4, 8 and 12 for one, two and three draws.
    EXPECT_NEAR(c[0], s.draws * 0.125 * 0.125 * 255.0, 1.0) << "draws since the reset";
    // Scaled by 15 so that the longest step, 1/15 s, fills the range at 255; 1/60 s gives about 64
    // and 1/240 s about 4.
    EXPECT_NEAR(c[1], s.stateDt * 15.0 * 255.0, 1.0) << "the step the state pass saw";
    EXPECT_EQ(StateCentreAlpha(rig.Memory()), 1.0f) << "one iteration wrote it";
  }
  rig.Set("Probe", static_cast<float>(kStateDt));
  // The last row ended at 6.0, so this step is a regular 1/60 s and shows as 15/60, a quarter of
  // the range.
  ASSERT_EQ(rig.Render(6.0 + 1.0 / 60.0), FF_SUCCESS);
  EXPECT_NEAR(rig.Centre()[0], 255.0 / 4.0, 1.0) << "the main pass gets stateDt";
}

// With zero iterations the state texture exists and is bound but holds only its cleared value,
// which must stay distinguishable from having no state at all.
TEST_F(MemoriesTest, StateIterationsRunPerFrameAndZeroDrawsNothingButStillBinds) {
  struct Case {
    int iterations;
    int draws;
    int alpha;  // iterations x 0.25 of the last writer, or 0 for the cleared state
  } const cases[] = {{3, 3, 191}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iterations);
    MemoryOptions options;
    options.state = true;
    options.stateIterations = c.iterations;
    MemoryRig rig(options, kW, kH);
    ASSERT_TRUE(rig.Ok());
    rig.Set("Probe", static_cast<float>(kState));
    ASSERT_EQ(rig.Render(1.0), FF_SUCCESS);
    EXPECT_EQ(rig.Memory().StateDraws(), c.draws);
    EXPECT_NEAR(rig.Centre()[0], c.draws * 0.125 * 0.125 * 255.0, 1.0);
    // A bound, cleared state reads (0, 0, 0, 0); an unbound sampler would read alpha 1.
    rig.Set("Probe", static_cast<float>(kStateAlpha));
    ASSERT_EQ(rig.Render(1.0), FF_SUCCESS);
    // Rendering again at 1.0 added further draws, so red would have grown, but alpha depends on
    // the last iteration's number alone: 3 x 0.25 x 255 is 191.
    EXPECT_NEAR(rig.Centre()[3], c.alpha, 1);
  }
}

// The pre-pass runs first, then the state pass, then the main pass, and the bar count advances in
// the last of these. The phase wraps from 0.9 to 0.1 on the second frame, yet the pre-pass there
// still sees bar 0 and reads 0.1; the third frame sees bar 1 and reads 1.2.
TEST_F(MemoriesTest, PreFeedsTheStateAndTheMainPassAndSeesLastFramesBarCount) {
  MemoryOptions options;
  options.pre = true;
  options.preFixedWidth = 16;
  options.preFixedHeight = 8;
  options.state = true;
  MemoryRig rig(options, kW, kH);
  ASSERT_TRUE(rig.Ok());
  const double bpm = 120.0;
  const float phases[] = {0.9f, 0.1f, 0.2f};
  const float preBeat[] = {0.9f, 0.1f, 1.2f};  // the bar counter moves on in the main pass
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    rig.Effect().SetBeatInfo(static_cast<float>(bpm), phases[k]);
    ASSERT_EQ(rig.Render(k / 60.0), FF_SUCCESS);
    ASSERT_EQ(rig.Memory().PreTexelSize(), (fx::TexelSize{16, 8}));
    // A pre-pass of fixed size is stored in full floats, while one sized from the output gets half
    // floats, as SizesFollowTheViewportAndTheRenderSize shows.
    EXPECT_EQ(rig.Memory().PreFormat(), static_cast<std::uint32_t>(GL_RGBA32F));
    const std::vector<float> pre = ReadTextureRGBA32F(rig.Memory().PreTexture(), 16, 8);
    for (int y : {0, 7})
      for (int x : {0, 5, 15}) {
        // Rows are packed with four floats per texel: x 15, y 7 starts at (7 * 16 + 15) * 4 = 508,
        // the last texel of 512 floats.
        const float* p = &pre[(static_cast<std::size_t>(y) * 16 + x) * 4];
        // Coordinates are those of texel centres, so column 15 of 16 reads 15.5 / 16 = 0.96875. A
        // viewport left at the output's size would give other values.
        EXPECT_FLOAT_EQ(p[0], (x + 0.5f) / 16.0f);
        EXPECT_FLOAT_EQ(p[1], (y + 0.5f) / 8.0f);
        EXPECT_FLOAT_EQ(p[2], 0.5f);
        EXPECT_NEAR(p[3], preBeat[k], 1e-5f);
      }
  }
  rig.Set("Probe", static_cast<float>(kState));
  ASSERT_EQ(rig.Render(3 / 60.0), FF_SUCCESS);
  // The pre-pass's 0.5 in blue arrives here by way of the state, so 128 shows that the pre-pass
  // was bound before the state was drawn.
  EXPECT_NEAR(rig.Centre()[2], 128, 1) << "the state pass reads this frame's pre-pass";
  rig.Set("Probe", static_cast<float>(kPre));
  ASSERT_EQ(rig.Render(4 / 60.0), FF_SUCCESS);
  const auto pre = rig.Centre();
  // Half a texel of a 16-wide texture is 1/32, about 8 levels, so the tolerance covers sampling at
  // either texel beside the centre.
  EXPECT_NEAR(pre[0], 0.5 * 255.0, 8.0) << "preAt at the centre";
  EXPECT_NEAR(pre[2], 128, 1);
}

TEST_F(MemoriesTest, WithoutMemoriesTheMainPassBindsNone) {
  MemoryRig rig(MemoryOptions{}, kW, kH);
  ASSERT_TRUE(rig.Ok());
  for (Probe probe : {kEcho0, kState, kPre, kStateAlpha}) {
    SCOPED_TRACE(probe);
    // An unbound sampler reads (0, 0, 0, 1); the state-alpha probe shows a quarter of it.
    EXPECT_EQ(Show(rig, probe, 0.0), probe == kStateAlpha ? (std::array<int, 4>{64, 64, 64, 64})
                                                          : (std::array<int, 4>{0, 0, 0, 255}));
  }
  // A default TexelSize stands for a memory that has no texture.
  EXPECT_EQ(rig.Memory().EchoTexelSize(), fx::TexelSize{});
  EXPECT_EQ(rig.Memory().StateTexelSize(), fx::TexelSize{});
  EXPECT_EQ(rig.Memory().PreTexelSize(), fx::TexelSize{});
}

// Reduction keeps at least 720 rows, and a texel budget then caps the result. For 3840 x 2160,
// half size is 1920 x 1080, or 2,073,600 texels; shrinking both sides by 1 / sqrt(2) and rounding
// down gives 1357 x 763, or 1,035,391.
TEST(MemorySizes, PreStateAndEchoAtLargeOutputs) {
  fx::MemorySettings defaults;
  struct PreCase {
    const char* name;
    int wr, hr;
    fx::TexelSize expected;
  } const preCases[] = {
      {"640 x 360 is not reduced", 640, 360, {640, 360}},
      {"1280 x 720 is not reduced", 1280, 720, {1280, 720}},
      {"1920 x 1080 keeps 720 rows", 1920, 1080, {1280, 720}},
      {"2560 x 1440 keeps 720 rows", 2560, 1440, {1280, 720}},
      {"3840 x 2160 is capped", 3840, 2160, {1357, 763}},
  };
  for (const PreCase& c : preCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fx::PreSize(c.wr, c.hr, c.hr, defaults), c.expected);
  }
  fx::MemorySettings fixed;
  fixed.preFixedWidth = 300;
  fixed.preFixedHeight = 200;
  // A fixed size replaces scale, budget and aspect ratio alike.
  EXPECT_EQ(fx::PreSize(3840, 2160, 2160, fixed), (fx::TexelSize{300, 200}));
  fx::MemorySettings tinyBudget;
  tinyBudget.prePixelBudget = 10.0;  // counts as 4096
  // 4096 of 230,400 texels is a side factor of 0.1333, which gives 85.3 x 48.
  EXPECT_EQ(fx::PreSize(640, 360, 360, tinyBudget), (fx::TexelSize{85, 48}));

  EXPECT_EQ(fx::StateSize(1920, 1080, 1.0f), (fx::TexelSize{1920, 1080}));
  EXPECT_EQ(fx::StateSize(2560, 1440, 1.0f), (fx::TexelSize{1920, 1080}));
  // The factor is 1440 / 1840, which takes 2116 to exactly 1656. A rounding error just below that
  // would turn into 1655 when cut to a whole number, so the form of the arithmetic matters.
  EXPECT_EQ(fx::StateSize(2116, 1600, 1.0f), (fx::TexelSize{1656, 1252}))
      << "multiplied by 1 / sqrt(w * h / limit)";
  // Each side has a minimum of 8 texels.
  EXPECT_EQ(fx::StateSize(4, 4, 1.0f), (fx::TexelSize{8, 8}));
  EXPECT_EQ(fx::EchoSize(1920, 1080, 0.5f), (fx::TexelSize{960, 540}));
  // The scale applies first, giving 3840 x 2160; that is four times the texel limit, so both sides
  // are halved again.
  EXPECT_EQ(fx::EchoSize(7680, 4320, 0.5f), (fx::TexelSize{1920, 1080}));
}

TEST_F(MemoriesTest, SizesFollowTheViewportAndTheRenderSize) {
  MemoryOptions options;
  options.historyCount = 1;
  options.pre = true;
  options.state = true;
  MemoryRig rig(options, 64, 36);
  ASSERT_TRUE(rig.Ok());
  ASSERT_EQ(rig.Render(0.0), FF_SUCCESS);
  EXPECT_EQ(rig.Memory().PreTexelSize(), (fx::TexelSize{64, 36})) << "no reduction at 36 rows";
  EXPECT_EQ(rig.Memory().PreFormat(), static_cast<std::uint32_t>(GL_RGBA16F));
  EXPECT_EQ(rig.Memory().StateTexelSize(), (fx::TexelSize{64, 36}));
  EXPECT_EQ(rig.Memory().EchoTexelSize(), (fx::TexelSize{32, 18}));
  const unsigned state = rig.Memory().StateTexture();
  ASSERT_EQ(rig.Render(0.1), FF_SUCCESS);
  // The state alternates between two textures, since a pass cannot read the one it is writing. One
  // iteration per frame therefore ends on the other texture.
  EXPECT_NE(rig.Memory().StateTexture(), state) << "the pair flipped";
  EXPECT_EQ(rig.Memory().StateResets(), 1) << "same size: nothing re-made";

  rig.SetViewport(128, 72);  // the host viewport drives echo and state
  ASSERT_EQ(rig.Render(0.2), FF_SUCCESS);
  EXPECT_EQ(rig.Memory().StateTexelSize(), (fx::TexelSize{128, 72}));
  EXPECT_EQ(rig.Memory().EchoTexelSize(), (fx::TexelSize{64, 36}));
  EXPECT_EQ(rig.Memory().PreTexelSize(), (fx::TexelSize{64, 36}))
      << "the output rectangle did not change";
  // The frames are only 0.1 s apart, too close for a pause or a jump, so the new size is what
  // caused this reset and the refill below.
  EXPECT_EQ(rig.Memory().StateResets(), 2) << "re-made textures restart the state";
  EXPECT_EQ(rig.Memory().Refills(), 2);
}

TEST_F(MemoriesTest, TexturesThatCannotBeMadeSkipTheFeatureAndAreRetried) {
  MemoryOptions options;
  options.historyCount = 2;
  // At half scale the echo would be narrow enough to fit, and its allocation would not fail along
  // with the state's.
  options.historyScale = 1.0f;
  options.state = true;
  MemoryRig rig(options, kW, kH);
  ASSERT_TRUE(rig.Ok());
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // Eight rows keep the texel count far below the size limit, so the width is not scaled down to
  // something that could be allocated.
  rig.SetViewport(maxSize + 64, 8);  // wider than any texture may be
  rig.Set("Probe", static_cast<float>(kState));
  ASSERT_EQ(rig.Render(0.0), FF_SUCCESS);
  // A failed allocation must not leave its GL error behind for the host or for later checks to
  // find.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(rig.Memory().StateTexelSize(), fx::TexelSize{});
  EXPECT_EQ(rig.Memory().EchoTexelSize(), fx::TexelSize{});
  EXPECT_EQ(rig.Memory().StateDraws(), 0);
  EXPECT_EQ(rig.Centre(), (std::array<int, 4>{0, 0, 0, 255})) << "nothing bound: (0, 0, 0, 1)";
  ASSERT_EQ(rig.Render(0.02), FF_SUCCESS);
  EXPECT_EQ(rig.Memory().StateTexelSize(), fx::TexelSize{}) << "tried again, still too wide";

  rig.SetViewport(kW, kH);
  ASSERT_EQ(rig.Render(0.04), FF_SUCCESS);
  EXPECT_EQ(rig.Memory().StateTexelSize(), (fx::TexelSize{kW, kH}));
  EXPECT_EQ(rig.Memory().EchoTexelSize(), (fx::TexelSize{kW, kH}));
  // The two frames without a texture drew no state, so this is the first draw.
  EXPECT_EQ(rig.Memory().StateDraws(), 1);
  EXPECT_EQ(StateCentreAlpha(rig.Memory()), 1.0f) << "one iteration wrote it";
  EXPECT_NEAR(rig.Centre()[0], 0.125 * 0.125 * 255.0, 1) << "one draw since the reset";
}

TEST_F(MemoriesTest, CleanUpReleasesEverythingAndTheNextContextStartsOver) {
  MemoryOptions options;
  options.historyCount = 2;
  options.pre = true;
  options.state = true;
  MemoryRig rig(options, kW, kH);
  ASSERT_TRUE(rig.Ok());
  ASSERT_EQ(rig.Render(1.0), FF_SUCCESS);
  ASSERT_EQ(rig.Render(1.1), FF_SUCCESS);
  // The names are noted before the clean-up, because the memories forget them there.
  const unsigned textures[] = {rig.Memory().EchoTexture(0), rig.Memory().PreTexture(),
                               rig.Memory().StateTexture()};
  rig.Effect().DeInitGL();
  for (unsigned t : textures) EXPECT_FALSE(glIsTexture(t));
  EXPECT_EQ(rig.Memory().EchoTexelSize(), fx::TexelSize{});
  EXPECT_EQ(rig.Memory().PreTexelSize(), fx::TexelSize{});
  EXPECT_EQ(rig.Memory().StateTexelSize(), fx::TexelSize{});
  EXPECT_EQ(rig.Memory().WriteIndex(), 0);
  // -1 marks that no time has been recorded, which makes the next frame refill and reset whatever
  // its host time is.
  EXPECT_EQ(rig.Memory().LastCapture(), -1.0);
  EXPECT_EQ(rig.Memory().LastStateTime(), -1.0);

  const FFGLViewportStruct viewport{0, 0, kW, kH};
  ASSERT_EQ(rig.Effect().InitGL(&viewport), FF_SUCCESS);
  // The counters run on across contexts, so the next frame is measured against their present
  // values.
  const int refills = rig.Memory().Refills(), resets = rig.Memory().StateResets();
  // Only 0.1 s after the last frame: had the old times survived, this frame would neither refill
  // nor reset, and the new textures would be read before being filled.
  ASSERT_EQ(rig.Render(1.2), FF_SUCCESS);
  EXPECT_EQ(rig.Memory().Refills(), refills + 1);
  EXPECT_EQ(rig.Memory().StateResets(), resets + 1);
}

// An effect that opts into a memory but lacks its function.
class MissingFunctionEffect : public FXBase {
 public:
  explicit MissingFunctionEffect(bool pre) {
    AddParam(ffglqs::ParamRange::Create("Motion_Sens", 0.5f, 0.0f, 1.0f));
    if (pre)
      EnablePre(0.5f, 1036800.0);
    else
      EnableState(1.0f, 1);
    // The source holds main() alone, so the pass enabled above has no function to call and its
    // program cannot be built.
    Finalise("void main()\n{\n\tfragColor = texture(inputTexture, i_uv);\n}\n", 0, 0, 2);
  }
};

TEST_F(MemoriesTest, AMemoryProgramThatDoesNotCompileFailsTheGLSetUp) {
  for (bool pre : {true, false}) {
    SCOPED_TRACE(pre ? "pre-pass without fxPre" : "state pass without fxState");
    // Built without a rig, so that the result of InitGL can be checked directly; the failure must
    // show there and not at the first frame.
    MissingFunctionEffect effect(pre);
    const FFGLViewportStruct viewport{0, 0, 32, 18};
    EXPECT_EQ(effect.InitGL(&viewport), FF_FAIL);
  }
}

}  // namespace
}  // namespace orvo::test
