// The plugin's host layer, driven through plugMain by the hosting library with
// the tiny probe effect: diagnostics reach the host's log function, and a
// failed GL set-up leaves no GL object behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hostkit.h"
#include "support/GLNameCount.h"
#include "support/GLTestContext.h"
#include "support/ProbeEffect.h"

namespace {

using orvo::test::CountGLNames;
using orvo::test::GLNameCount;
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
    const GLNameCount before = CountGLNames();
    std::string error;
    EXPECT_EQ(hostkit::Instance::Create(*plugin_, static_cast<int>(c.width), 8, &error), nullptr);
    EXPECT_EQ(CountGLNames(), before);
  }
  // The same set-up without the failure makes objects, so the count can see them.
  const GLNameCount before = CountGLNames();
  std::string error;
  auto instance = hostkit::Instance::Create(*plugin_, 16, 8, &error);
  ASSERT_TRUE(instance) << error;
  const GLNameCount live = CountGLNames();
  EXPECT_EQ(live.programs, before.programs + 1) << live;
  EXPECT_EQ(live.textures, before.textures + 1) << live;
  EXPECT_EQ(live.vertexArrays, before.vertexArrays + 1) << live;
  instance.reset();
  EXPECT_EQ(CountGLNames(), before);
}

}  // namespace
