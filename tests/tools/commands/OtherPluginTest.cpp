// orvo-host with --plugin: it drives any FFGL effect, and relays what a
// plugin prints when it fails to instantiate.
#include <gtest/gtest.h>

#include "HostProcess.h"
#include "media/MediaReader.h"

namespace {

#if defined(FIXTURE_PLUGIN)

// Runs orvo-host on a fixture plugin instead of its usual one, once at a size that works and once
// at a size where the plugin refuses to start. The tests exist only in builds that define
// FIXTURE_PLUGIN as the path of that plugin.
TEST(OtherPlugin, RendersThroughAnyEffect) {
  const std::string folder = orvo::test::ScratchFolder("other-plugin");
  const auto result =
      orvo::test::RunHost(std::string("--plugin ") + FIXTURE_PLUGIN +
                          " render --demo --size 16x8 --frames 2 -q -o " + folder + "/out.mov");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(orvohost::OpenMedia(folder + "/out.mov", 0.0)->Width(), 16);
}

// The fixture fails at 13x8 but renders at 16x8, so the size alone selects the failure. Both the
// host's own message and the shader error printed by the plugin must reach the output.
TEST(OtherPlugin, FailedInstantiationShowsTheShaderDiagnostics) {
  const std::string folder = orvo::test::ScratchFolder("other-plugin-fails");
  const auto result =
      orvo::test::RunHost(std::string("--plugin ") + FIXTURE_PLUGIN +
                          " render --demo --size 13x8 -q -o " + folder + "/out.mp4");
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.output.find("failed to instantiate at 13x8"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("Fragment Shader error: 0:1(1): error: fixture failure"),
            std::string::npos)
      << result.output;
  EXPECT_FALSE(orvo::test::FileExists(folder + "/out.mp4"));
  EXPECT_FALSE(orvo::test::FileExists(folder + "/out.mp4.part"));
}

#endif

}  // namespace
