// The plugin's host layer, driven through plugMain by the hosting library with
// the tiny probe effect: diagnostics reach the host's log function and not
// standard output, and a failed GL set-up leaves no GL object behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hostkit.h"
#include "support/GLNames.h"
#include "support/GLTestContext.h"
#include "support/ProbeEffect.h"

namespace {

using orvo::test::GLNames;
using orvo::test::ProbeEffect;

std::vector<std::string>& LoggedLines() {
  static std::vector<std::string> lines;
  return lines;
}
void CollectLog(const char* text) { LoggedLines().push_back(text ? text : "(null)"); }

class ProbePlugin : public orvo::test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    std::string error;
    plugin_ = hostkit::PluginLibrary::Load(HOSTKIT_PROBE_PLUGIN, &error);
    ASSERT_TRUE(plugin_) << error;
    LoggedLines().clear();
  }
  void TearDown() override {
    if (plugin_) plugin_->SetLogCallback(nullptr);
    GLTest::TearDown();
  }
  std::unique_ptr<hostkit::PluginLibrary> plugin_;
};

// The plugin's own choice, seen through a raw instantiation: with a log
// function the diagnostic goes there and standard output stays clean (it may
// carry a host's video); without one standard output gets it.
TEST_F(ProbePlugin, DiagnosticsGoToTheLogFunctionElseStandardOutput) {
  struct Case {
    const char* name;
    PFNLog callback;
    std::size_t logged;
    bool onStandardOutput;
  } const cases[] = {
      {"host's log function", &CollectLog, 1, false},
      {"no log function", nullptr, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggedLines().clear();
    ASSERT_TRUE(plugin_->SetLogCallback(c.callback));
    FFGLViewportStruct viewport{0, 0, ProbeEffect::kBrokenShaderWidth, 8};
    ::testing::internal::CaptureStdout();
    const FFMixed answer = plugin_->CallWithPointer(FF_INSTANTIATE_GL, &viewport);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(hostkit::PointerFromMixed(answer), nullptr);
    ASSERT_EQ(LoggedLines().size(), c.logged);
    if (c.logged) {
      EXPECT_EQ(LoggedLines()[0].rfind("Fragment Shader error: ", 0), 0u);
    }
    EXPECT_EQ(printed.find("Fragment Shader error: ") != std::string::npos, c.onStandardOutput)
        << printed;
  }
}

// Through the hosting library, which gives the plugin its own log function on
// loading: the diagnostic explains the failure and nothing reaches standard
// output, neither on failure nor on success.
TEST_F(ProbePlugin, InstantiationDiagnosticsArriveThroughTheLog) {
  std::string error;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(hostkit::Instance::Create(*plugin_, ProbeEffect::kBrokenShaderWidth, 8, &error),
            nullptr);
  auto working = hostkit::Instance::Create(*plugin_, 16, 8, &error);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_NE(error.find("it logged:\nFragment Shader error: "), std::string::npos) << error;
  EXPECT_TRUE(working) << error;
}

TEST_F(ProbePlugin, FailedGLSetUpLeavesNoGLObject) {
  struct Case {
    const char* name;
    unsigned width;
  } const cases[] = {
      {"main program does not compile", ProbeEffect::kBrokenShaderWidth},
      {"initialisation hook fails after making a target", ProbeEffect::kFailingInitWidth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GLNames before = GLNames::Live();
    std::string error;
    EXPECT_EQ(hostkit::Instance::Create(*plugin_, static_cast<int>(c.width), 8, &error), nullptr);
    EXPECT_EQ(GLNames::Live().DifferencesFrom(before), std::vector<std::string>{});
  }
  // The same set-up without the failure makes objects, so the count can see them.
  const GLNames before = GLNames::Live();
  std::string error;
  auto instance = hostkit::Instance::Create(*plugin_, 16, 8, &error);
  ASSERT_TRUE(instance) << error;
  const GLNames live = GLNames::Live();
  EXPECT_EQ(live.programs.size(), before.programs.size() + 1);
  EXPECT_EQ(live.textures.size(), before.textures.size() + 1);
  EXPECT_EQ(live.vertexArrays.size(), before.vertexArrays.size() + 1);
  instance.reset();
  EXPECT_EQ(GLNames::Live().DifferencesFrom(before), std::vector<std::string>{});
}

}  // namespace
