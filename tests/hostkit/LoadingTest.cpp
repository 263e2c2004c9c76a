// Loading plugin libraries: the errors a host must be able to show, and the
// diagnostics and GL state checks around instances, with a fixture plugin.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "Hostkit.h"
#include "support/GLTestContext.h"
#include "support/ScopedEnv.h"

namespace {

// Loads plugin libraries through the hosting library and checks what it tells a host, on failure
// and on success. The PluginLoading tests make no instance: they go from loads that are refused,
// through what a library exports, to plugin-level calls. FixturePluginTest loads one fixture
// plugin in SetUp, and its tests create instances on it, one refused at 13x8 and one accepted at
// 16x8. Load and Create signal failure with a null result and leave the reason in the error
// string, so the assertions print that string.
TEST(PluginLoading, MissingFileNamesThePathAndTheLoaderReason) {
  std::string error;
  const std::string path = "/nonexistent/NoSuchPlugin.so";
  EXPECT_EQ(hostkit::PluginLibrary::Load(path, &error), nullptr);
  EXPECT_NE(error.find("cannot load " + path), std::string::npos) << error;
#if defined(_WIN32)
  // "The specified module could not be found." (Wine: "Module not found.")
  EXPECT_NE(error.find("odule"), std::string::npos) << error;
  // Two fragments are searched for because the two messages share no longer run of text; leaving
  // the m off "odule" lets "module" and "Module" both match.
  EXPECT_NE(error.find("found"), std::string::npos) << error;
#else
  // The system's wording for ENOENT, which the dynamic loader puts into its message.
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
#endif
}

TEST(PluginLoading, LibraryWithoutPlugMainIsRejected) {
  std::string error;
  // This file does exist, so the error has to name both the missing entry point and the library it
  // was looked for in.
  EXPECT_EQ(hostkit::PluginLibrary::Load(HOSTKIT_NO_ENTRY_LIBRARY, &error), nullptr);
  EXPECT_NE(error.find("exports no plugMain"), std::string::npos) << error;
  EXPECT_NE(error.find(HOSTKIT_NO_ENTRY_LIBRARY), std::string::npos) << error;
}

TEST(PluginLoading, OptionalLogCallbackIsFoundWhenExported) {
  std::string error;
  auto fixture = hostkit::PluginLibrary::Load(HOSTKIT_UNLOGGED_PLUGIN, &error);
  ASSERT_TRUE(fixture) << error;
  // A plugin without the export still loads: its absence is an answer, not a load error.
  EXPECT_FALSE(fixture->HasSetLogCallback());
  auto plugin = hostkit::PluginLibrary::Load(ORVO_PLUGIN_PATH, &error);
  ASSERT_TRUE(plugin) << error;
  EXPECT_TRUE(plugin->HasSetLogCallback());
}

// The plugin's path from the environment: the variable, else its older name.
TEST(PluginLoading, PathVariableAndItsOlderNameAgree) {
  // A null value clears the variable and "" sets it to an empty text; the rows keep the two apart
  // although both must count as no path. An expected nullopt means neither variable gave one.
  struct Case {
    const char* name;
    const char* current;  // null: unset
    const char* older;
    std::optional<std::string> expected;
  } const cases[] = {
      {"neither", nullptr, nullptr, std::nullopt},
      {"current name", "/a/Orvo_Streak.so", nullptr, "/a/Orvo_Streak.so"},
      {"older name", nullptr, "/b/Orvo_Streak.so", "/b/Orvo_Streak.so"},
      {"both: the current wins", "/a/Orvo_Streak.so", "/b/Orvo_Streak.so", "/a/Orvo_Streak.so"},
      {"current empty", "", "/b/Orvo_Streak.so", "/b/Orvo_Streak.so"},
      {"both empty", "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orvo::test::ScopedEnv env;
    // Both variables are set or cleared in each row, so a value from the surrounding environment
    // or from the previous row can't decide the result.
    for (const auto& [variable, value] : {std::pair{hostkit::kPluginPathVariable, c.current},
                                          std::pair{hostkit::kPluginPathVariableAlias, c.older}}) {
      if (value)
        env.Set(variable, value);
      else
        env.Clear(variable);
    }
    EXPECT_EQ(hostkit::PluginPathFromEnvironment(), c.expected);
  }
}

// The fixture answers FF_FAIL in a zeroed union where a pointer is due, as
// some plugins do; that must read as "no answer", never as an address.
TEST(PluginLoading, FailureAnswersToPointerCodesReadAsMissing) {
  std::string error;
  auto fixture = hostkit::PluginLibrary::Load(HOSTKIT_STATE_PLUGIN, &error);
  ASSERT_TRUE(fixture) << error;
  const auto info = fixture->Info();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->name, "State Leaker");
  // Info answers while ExtendedInfo does not, so one missing answer must not spoil the others.
  EXPECT_FALSE(fixture->ExtendedInfo());
  const auto catalogue = fixture->ReadCatalogue(&error);
  ASSERT_TRUE(catalogue) << error;
  // An empty catalogue is a successful read, distinct from the null result of a failed one.
  EXPECT_EQ(catalogue->Size(), 0u);
  // FF_FAIL is 0xFFFFFFFF, so in a zeroed 64-bit union it would read as a pointer that is not
  // null; a plain null check on the raw field would let it through.
  EXPECT_EQ(hostkit::PointerFromMixed(fixture->CallWithIndex(FF_GET_PARAMETER_NAME, 0)), nullptr);
}

class FixturePluginTest : public orvo::test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    std::string error;
    plugin_ = hostkit::PluginLibrary::Load(HOSTKIT_STATE_PLUGIN, &error);
    // A fatal failure here makes gtest skip the test body, so the tests can dereference plugin_
    // unchecked.
    ASSERT_TRUE(plugin_) << error;
  }
  // Owned by the fixture object, so it outlives the instances that the tests hold as locals.
  std::unique_ptr<hostkit::PluginLibrary> plugin_;
};

TEST_F(FixturePluginTest, FailedInstantiationCarriesWhatThePluginPrinted) {
  std::string error;
  EXPECT_EQ(hostkit::Instance::Create(*plugin_, 13, 8, &error), nullptr);
  EXPECT_NE(error.find("failed to instantiate at 13x8"), std::string::npos) << error;
  // The plugin's own shader message must follow it into the error, not just the size that was
  // refused.
  EXPECT_NE(error.find("Fragment Shader error: 0:1(1): error: fixture failure"), std::string::npos)
      << error;
}

TEST_F(FixturePluginTest, FrameReportNamesTheStateThePluginChanged) {
  std::string error;
  auto instance = hostkit::Instance::Create(*plugin_, 16, 8, &error);
  ASSERT_TRUE(instance) << error;
  hostkit::HostFramebuffer output;
  ASSERT_TRUE(output.Create(16, 8));
  hostkit::InputTexture input;
  const std::vector<std::uint8_t> pixels(16 * 8 * 4, 200);
  ASSERT_TRUE(input.Upload(pixels.data(), 16, 8));

  const hostkit::FrameReport report = instance->ProcessFrame(input, output);
  // Success and cleanliness are judged apart: the frame is drawn, yet the plugin leaves state
  // changed.
  EXPECT_TRUE(report.Succeeded());
  EXPECT_FALSE(report.Clean());
  EXPECT_EQ(report.before.drawFramebuffer, static_cast<int>(output.Framebuffer()));
  EXPECT_EQ(report.before.viewport, (std::array<int, 4>{0, 0, 16, 8}));
  // The whole list is compared, so an additional change or another order fails too. The 16x8
  // viewport set for the frame comes back as 1x1.
  const std::vector<std::string> expected = {"blend: 0 -> 1", "viewport width: 16 -> 1",
                                             "viewport height: 8 -> 1"};
  EXPECT_EQ(report.stateChanges, expected) << report.Describe();

  // Blending is still on from the frame; it and the framebuffer binding are reset before the
  // output is destroyed at the end of the scope.
  glDisable(GL_BLEND);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_TRUE(instance->Deinstantiate());
  EXPECT_FALSE(instance->Alive());
}

}  // namespace
