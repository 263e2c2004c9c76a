// The parameter objects, the display text, lookups, uniform declarations and
// the clock, without GL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "effects/streak/KALO_Streak.h"
#include "host/Clock.h"
#include "host/DisplayBuffer.h"
#include "host/Params.h"

namespace orvo::test {
namespace {

// Tests the parameter classes, the display text, name lookup, the generated uniform declarations
// and the clock by calling them directly, with no GL context. Most tests send a value and compare
// what is stored, what the effect works with and what the host reads back, since these may differ.
// The clock tests feed a sequence of times to one object, so their steps depend on order. The
// environment variable is changed only inside death tests, which keeps it out of this process.
struct OptionCase {
  const char* name;
  float sent;
  float readBack;
  std::size_t selected;
};

TEST(ParamOption, SetValueSelectsByTruncationAndFallsBackToTheFirstOption) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // There are 12 options, so 11.99 truncates to 11 while 12.0 is out of range and gives 0.
  // Truncating -0.5 would also select 0, but the value read back is 0 and not -0.5, so negatives
  // are refused before truncation.
  const OptionCase cases[] = {
      {"whole index", 2.0f, 2.0f, 2},
      {"fraction keeps the value", 1.7f, 1.7f, 1},
      {"just below the count", 11.99f, 11.99f, 11},
      {"the count itself", 12.0f, 0.0f, 0},
      {"negative", -1.0f, 0.0f, 0},
      {"small negative", -0.5f, 0.0f, 0},
      {"NaN", nan, 0.0f, 0},
      {"infinity", inf, 0.0f, 0},
      {"huge", 4.0e9f, 0.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument is 3, so a refused value that lands on option 0 shows a fall back to the
    // first option and not to the one given here.
    ffglqs::ParamOption option("Material",
                               {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}, 3);
    option.SetValue(c.sent);
    EXPECT_EQ(option.GetValue(), c.readBack);
    EXPECT_EQ(option.CurrentIndex(), c.selected);
    // The labels run from a to l in order, so index 11 must give "l".
    EXPECT_EQ(option.CurrentLabel(), std::string(1, static_cast<char>('a' + c.selected)));
  }
}

TEST(ParamRange, StoresValuesUnchangedWithoutClamping) {
  ffglqs::ParamRange direction("Direction", 0.0f, 0.0f, 360.0f);
  direction.SetValue(270.0f);
  EXPECT_EQ(direction.GetValue(), 270.0f);
  // The range is 0 to 360, yet -5 comes back as it was sent: the limits are not enforced here.
  direction.SetValue(-5.0f);
  EXPECT_EQ(direction.GetValue(), -5.0f);
}

TEST(ParamRange, NonFiniteValuesAreKeptButTheEffectWorksWithTheDefault) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float sent;
    float worksWith;
  } const cases[] = {
      {"+inf", inf, 1.0f},
      {"-inf", -inf, 1.0f},
      {"NaN", nan, 1.0f},
      {"finite outside the range", 2.5f, 2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ffglqs::ParamRange motion("Motion", 1.0f, 0.0f, 1.0f);
    motion.SetValue(c.sent);
    // The default is 1, so the non-finite values give 1. A finite 2.5 passes unchanged although
    // the range ends at 1.
    EXPECT_EQ(motion.GetValue(), c.worksWith);
    const float stored = motion.StoredValue();
    // Compares bytes because NaN never equals itself.
    EXPECT_EQ(std::memcmp(&c.sent, &stored, sizeof(float)), 0)
        << "the stored value keeps the host's bits";
  }
  // Through the instance, the host reads back and sees what it sent.
  KALO_Streak streak;
  ASSERT_EQ(streak.SetFloatParameter(1, inf), FF_SUCCESS);
  // The instance answers with the stored value, unlike GetValue of the parameter object, which
  // puts the default in place of an infinity.
  EXPECT_EQ(streak.GetFloatParameter(1), inf);
  EXPECT_STREQ(streak.GetParameterDisplay(1), "inf");
  EXPECT_EQ(streak.GetParam("Direction")->GetValue(), 0.0f);
}

TEST(DisplayText, SixDecimalsInASixteenByteBufferCutWhenTooLong) {
  EXPECT_STREQ(host::FormatDisplayValue(270.0f), "270.000000");
  EXPECT_STREQ(host::FormatDisplayValue(2.0f), "2.000000");
  const char* big = host::FormatDisplayValue(1.0e9f);  // "1000000000.000000" is 17 characters
  // Sixteen bytes hold 15 characters and the terminator, so the last two zeros of the 17 are lost.
  EXPECT_EQ(std::strlen(big), 15u);
  EXPECT_EQ(std::strncmp(big, "1000000000.0000", 15), 0);
  const char* small = host::FormatDisplayValue(0.5f);
  // "0.500000" has 8 characters, so its terminator stands at index 8.
  EXPECT_EQ(small[8], '\0') << "the buffer is cleared before each text";
  EXPECT_EQ(small[15], '\0');
}

TEST(ParameterLookup, ExactCaseSensitiveNamesAndTypedVariants) {
  KALO_Streak streak;
  EXPECT_TRUE(streak.GetParam("Motion_Sens"));
  EXPECT_FALSE(streak.GetParam("motion_sens"));
  EXPECT_FALSE(streak.GetParam("Motion Sens"));
  EXPECT_TRUE(streak.GetParamOption("Material"));
  // The typed lookup finds nothing when the name exists but belongs to another kind of parameter.
  EXPECT_FALSE(streak.GetParamOption("Length")) << "a range parameter is not an option";
  // An unknown index reads as 0, which looks like a real value; only setting it reports a failure.
  EXPECT_EQ(streak.GetFloatParameter(99), 0.0f);
  EXPECT_EQ(streak.SetFloatParameter(99, 1.0f), FF_FAIL);
  EXPECT_EQ(streak.SetTextParameter(0, "x"), FF_FAIL);
}

TEST(UniformDeclarations, OneFloatPerParameterAndGroupedColours) {
  using ffglqs::Param;
  // Order matters, because colour parts are joined with the ones before them. Red, Green and Blue
  // become one vec3 named after Red, and Hue to Alpha one vec4 named after Hue. The buffer gets no
  // declaration, and the last green, with no red just before it, becomes a plain float.
  std::vector<std::shared_ptr<Param>> params = {
      std::make_shared<Param>("Red", FF_TYPE_RED, 0.0f),
      std::make_shared<Param>("Green", FF_TYPE_GREEN, 0.0f),
      std::make_shared<Param>("Blue", FF_TYPE_BLUE, 0.0f),
      std::make_shared<Param>("On", FF_TYPE_BOOLEAN, 0.0f),
      std::make_shared<Param>("Fft", FF_TYPE_BUFFER, 0.0f),
      std::make_shared<Param>("Hue", FF_TYPE_HUE, 0.0f),
      std::make_shared<Param>("Sat", FF_TYPE_SATURATION, 0.0f),
      std::make_shared<Param>("Bri", FF_TYPE_BRIGHTNESS, 0.0f),
      std::make_shared<Param>("Alpha", FF_TYPE_ALPHA, 0.0f),
      std::make_shared<Param>("Motion_Sens", FF_TYPE_STANDARD, 0.0f),
      std::make_shared<Param>("Lonely_Green", FF_TYPE_GREEN, 0.0f),
  };
  EXPECT_EQ(ffglqs::Plugin::UniformDeclarations(params),
            "uniform vec3 Red;\nuniform bool On;\nuniform vec4 Hue;\n"
            "uniform float Motion_Sens;\nuniform float Lonely_Green;\n");
}

TEST(Clock, HostTimeClockWrapsClampsAndNeverRunsBackwards) {
  ffglqs::Clock clock;
  // Host time wraps at 4096 seconds, so 4100.5 becomes 4.5. The step from 0 would be 4.5 and is
  // cut to 0.25.
  clock.Advance(4096.0 + 4.5, true);
  EXPECT_EQ(clock.Frame(), 1);
  EXPECT_FLOAT_EQ(clock.Time(), 4.5f);
  EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.25f) << "the first step from 0 is limited too";
  clock.Advance(4096.0 + 4.6, true);
  // The step is a difference of rounded floats, so it is only near 0.1.
  EXPECT_NEAR(clock.DeltaTime(), 0.1f, 1e-4f);
  // A jump of ten seconds is cut to 0.25 as well.
  clock.Advance(4096.0 + 14.6, true);
  EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.25f);
  // Going back from 14.6 to 2.0 gives a step of 0 instead of -12.6, while the time itself follows
  // the host.
  clock.Advance(4096.0 + 2.0, true);
  EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(clock.Time(), 2.0f);
  // Each of the four calls counts as a frame, including the one that went back.
  EXPECT_EQ(clock.Frame(), 4);
}

TEST(Clock, WallClockFirstFrameDeltaEqualsItsTime) {
  ffglqs::Clock clock;
  // With false the clock measures time itself: a result below 5 shows that the 123.0 passed in was
  // not used.
  clock.Advance(123.0, false);
  EXPECT_EQ(clock.Frame(), 1);
  EXPECT_EQ(clock.DeltaTime(), clock.Time());
  EXPECT_GE(clock.Time(), 0.0f);
  EXPECT_LT(clock.Time(), 5.0f);
  const float first = clock.Time();
  // The smaller argument must not turn the wall clock back.
  clock.Advance(0.0, false);
  EXPECT_GE(clock.Time(), first);
  EXPECT_FLOAT_EQ(clock.DeltaTime(), clock.Time() - first);
}

TEST(ClockDeathTest, DemoClockVariableIsReadFromTheEnvironment) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exit code 0 stands for a true answer here, so the second child, with the variable removed, is
  // expected to exit with 1.
  EXPECT_EXIT(
      {
        setenv("FX_DEMO_CLOCK", "", 1);  // present, even empty, counts
        std::exit(ffglqs::Clock::HostTimeClock() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        unsetenv("FX_DEMO_CLOCK");
        std::exit(ffglqs::Clock::HostTimeClock() ? 0 : 1);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace orvo::test
