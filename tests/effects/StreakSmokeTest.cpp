/*
 * Renders one test card with Mix at 0 and expects a clean render report and output within one
 * 8-bit level of the input.
 */
#include <gtest/gtest.h>

#include "support/PluginFixture.h"

namespace orvo::test {
namespace {

TEST(StreakSmoke, MixZeroReturnsTheInput) {
  PluginRig rig(64, 36);
  ASSERT_TRUE(rig.Ok());
  rig.Set("Mix", 0.0f);
  const Image card = TestCard(64, 36);
  const auto report = rig.Render(card, 0.0);
  EXPECT_TRUE(report.Clean()) << report.Describe();
  EXPECT_LE(MaxDifference(rig.Output(), card), 1);
}

}  // namespace
}  // namespace orvo::test
