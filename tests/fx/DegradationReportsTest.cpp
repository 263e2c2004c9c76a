// A feature that switches itself off tells the host why, once per GL context:
// one line through the host's log function that names the feature and the
// reason, however many frames it stays off.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MemoryEffect.h"
#include "fx/MainVariants.h"
#include "gl/GL.h"
#include "gl/Report.h"
#include "gl/ShaderText.h"
#include "host/HostLog.h"
#include "orvo_core_texts.h"
#include "support/DirectRig.h"

namespace orvo::test {
namespace {

std::vector<std::string> logged;
void FF_CALL Capture(const char* text) { logged.emplace_back(text); }

class DegradationReports : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    gl::ForgetDegradationsForTesting();
    logged.clear();
    host::StoreLogCallback(&Capture);
  }
  void TearDown() override {
    host::StoreLogCallback(nullptr);
    GLTest::TearDown();
  }
  // The host's log lines that start with the feature's name and "off: ".
  static std::vector<std::string> Lines(const std::string& feature) {
    std::vector<std::string> lines;
    for (const std::string& line : logged)
      if (line.rfind(feature + " off: ", 0) == 0) lines.push_back(line);
    return lines;
  }
};

const char* const kBroken = "#version 410 core\nvoid main() { broken }\n";

class BrokenBlitStreak : public KALO_Streak {
 public:
  BrokenBlitStreak() { blitFragmentText_ = kBroken; }
};

TEST_F(DegradationReports, AFullSizeFallbackOfTheRenderScaleIsReportedOnce) {
  DirectRig rig(64, 36, std::make_unique<BrokenBlitStreak>());
  ASSERT_TRUE(rig.Ok());
  rig.Set("Render_Scale", 2.0f);  // 75 %
  const Image card = TestCard(64, 36);
  testing::internal::CaptureStdout();
  for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(rig.Render(card, frame / 60.0), FF_SUCCESS);
  testing::internal::GetCapturedStdout();
  const auto lines = Lines("Render scale");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("blit program did not compile"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("full size"), std::string::npos) << lines[0];
}

TEST_F(DegradationReports, DebrisOffAndTileBinsOffAreEachReportedOnce) {
  struct Case {
    const char* name;
    debris::DebrisProgram broken;
    const char* feature;
    const char* reason;
  } const cases[] = {
      {"simulation", debris::DebrisProgram::Simulation, "Debris", "did not compile"},
      {"tile bins", debris::DebrisProgram::Bins, "Debris tile bins", "visits every piece"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gl::ForgetDegradationsForTesting();
    logged.clear();
    DirectRig rig(64, 36);
    ASSERT_TRUE(rig.Ok());
    rig.Set("Material", 3.0f);  // "Solid"
    rig.Set("Debris", 1.0f);
    rig.Effect().Debris().ReplaceProgramTextForTesting(c.broken, kBroken);
    const Image card = TestCard(64, 36);
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(rig.Render(card, frame / 60.0), FF_SUCCESS);
    testing::internal::GetCapturedStdout();
    const auto lines = Lines(c.feature);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
  }
}

// A one-shape compositing program that does not build leaves the program of
// every shape drawing, and says so once.
TEST_F(DegradationReports, AOneShapeCompositingThatDoesNotLinkIsReportedOnce) {
  // The compositing's own text, broken only where a shape is fixed.
  const std::string text = gl::WithDefinesAfterVersion(
      glsl::kDebrisRenderFS, "#ifdef FX_SHAPE\n#error one shape\n#endif\n");
  DirectRig rig(64, 36);
  ASSERT_TRUE(rig.Ok());
  rig.Set("Material", 3.0f);  // "Solid"
  rig.Set("Debris", 1.0f);
  rig.Effect().Debris().ReplaceProgramTextForTesting(debris::DebrisProgram::BinnedRender,
                                                     text.c_str());
  const Image card = TestCard(64, 36);
  testing::internal::CaptureStdout();
  for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(rig.Render(card, frame / 60.0), FF_SUCCESS);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(rig.Effect().Debris().ShapeProgramsDrawn(), 0);
  const auto lines = Lines("Debris compositing for shape 1");
  ASSERT_EQ(lines.size(), 1u) << (logged.empty() ? "" : logged[0]);
  EXPECT_NE(lines[0].find("every shape"), std::string::npos) << lines[0];
}

// Once every instance has left a context, its failures are forgotten, so an
// instance that takes the context up again (or a new context at the same
// address) fails anew and reports anew; instances side by side report once.
TEST_F(DegradationReports, AContextTakenUpAgainReportsAgain) {
  struct Case {
    const char* name;
    bool sideBySide;
    std::size_t lines;
  } const cases[] = {{"one after the other", false, 2u}, {"side by side", true, 1u}};
  const Image card = TestCard(64, 36);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gl::ForgetDegradationsForTesting();
    logged.clear();
    testing::internal::CaptureStdout();
    auto first = std::make_unique<DirectRig>(64, 36, std::make_unique<BrokenBlitStreak>());
    ASSERT_TRUE(first->Ok());
    first->Set("Render_Scale", 2.0f);  // 75 %
    ASSERT_EQ(first->Render(card, 0.0), FF_SUCCESS);
    if (!c.sideBySide) first.reset();
    DirectRig second(64, 36, std::make_unique<BrokenBlitStreak>());
    ASSERT_TRUE(second.Ok());
    second.Set("Render_Scale", 2.0f);
    ASSERT_EQ(second.Render(card, 0.0), FF_SUCCESS);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Lines("Render scale").size(), c.lines);
  }
}

TEST_F(DegradationReports, MemoryTexturesThatCannotBeMadeAreReportedOnce) {
  MemoryOptions options;
  options.historyCount = 2;
  options.historyScale = 1.0f;
  options.state = true;
  MemoryRig rig(options, 32, 18);
  ASSERT_TRUE(rig.Ok());
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  rig.SetViewport(maxSize + 64, 8);  // wider than any texture may be
  for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(rig.Render(frame * 0.02), FF_SUCCESS);
  for (const char* feature : {"Echo history", "State pass"}) {
    const auto lines = Lines(feature);
    ASSERT_EQ(lines.size(), 1u) << feature;
    EXPECT_NE(lines[0].find("cannot be made"), std::string::npos) << lines[0];
  }
}

TEST_F(DegradationReports, AVariantThatDoesNotLinkIsReportedOnce) {
  fx::MainVariants variants;
  fx::MainFeatures features;
  features.relief = true;
  testing::internal::CaptureStdout();
  for (int frame = 0; frame < 3; ++frame)
    EXPECT_EQ(variants.Program(features, glsl::kPassVS, [] { return std::string(kBroken); }),
              nullptr);
  testing::internal::GetCapturedStdout();
  const auto lines = Lines("Main-pass variant " + std::to_string(features.Index()));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("full main program"), std::string::npos) << lines[0];
  variants.Release();
}

}  // namespace
}  // namespace orvo::test
