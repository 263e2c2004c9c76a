// The plugin's host layer, driven through plugMain by the hosting library with
// the tiny probe effect: diagnostics reach the host's log function, and a
// failed GL set-up leaves no GL object behind.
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

TEST_F(ProbePlugin, CompileDiagnosticsReachTheHostLogAndStandardOutput) {
  ASSERT_TRUE(plugin_->SetLogCallback(&CollectLog));
  std::string error;
  EXPECT_EQ(hostkit::Instance::Create(*plugin_, ProbeEffect::kBrokenShaderWidth, 8, &error),
            nullptr);
  ASSERT_EQ(LoggedLines().size(), 1u);
  const std::string& line = LoggedLines()[0];
  EXPECT_EQ(line.rfind("Fragment Shader error: ", 0), 0u) << line;
  EXPECT_NE(line.find("error"), std::string::npos) << line;
  // The standard-output copy stays, with the same text.
  EXPECT_NE(error.find("it printed:\n" + line + "\n"), std::string::npos) << error;

  auto working = hostkit::Instance::Create(*plugin_, 16, 8, &error);
  ASSERT_TRUE(working) << error;
  EXPECT_EQ(LoggedLines().size(), 1u) << "nothing is logged while nothing fails";

  plugin_->SetLogCallback(nullptr);
  EXPECT_EQ(hostkit::Instance::Create(*plugin_, ProbeEffect::kBrokenShaderWidth, 8, &error),
            nullptr);
  EXPECT_EQ(LoggedLines().size(), 1u) << "a withdrawn log function is not called";
  EXPECT_NE(error.find("Fragment Shader error: "), std::string::npos) << error;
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
