// The assembled streak main program compiles and links with the effect vertex
// stage on the test context.
#include <gtest/gtest.h>

#include "EffectProgramText.h"
#include "gl/ShaderProgram.h"
#include "orvo_core_texts.h"
#include "support/GLTestContext.h"

namespace orvo::test {
namespace {

class StreakProgramTest : public GLTest {};

TEST_F(StreakProgramTest, MainProgramCompilesAndLinks) {
  const std::string fragment = StreakMainFragment();
  gl::ShaderProgram program;
  testing::internal::CaptureStdout();
  const bool compiled = program.Compile(glsl::kEffectVertex, nullptr, fragment.c_str());
  const std::string diagnostics = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(compiled) << diagnostics;
  EXPECT_TRUE(program.IsReady());
  EXPECT_EQ(diagnostics, "");
  program.Release();
}

}  // namespace
}  // namespace orvo::test
