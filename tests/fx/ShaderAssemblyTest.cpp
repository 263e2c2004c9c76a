// Assembly of the effect programs' fragment texts: order of the pieces, the
// body's renamed main and coordinate, the switches, and what a body that
// breaks the main() contract does at compile time.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fx/SafeMath.h"
#include "fx/ShaderAssembly.h"
#include "gl/ShaderProgram.h"
#include "orvo_core_texts.h"
#include "shaders/ShaderLibrary.h"
#include "support/GLTestContext.h"

namespace orvo::fx {
namespace {

// Checks AssembleEffect in two stages: first as text, then by compiling the result in a GL
// context. The text tests locate pieces by exact search and by offsets computed from piece
// lengths, so a change of one blank in a searched line fails them. The compile tests put a header
// and uniform declarations before the assembled text and read what the compiler wrapper prints.
// Both stages share one small effect body, to which tests add functions or comments to reach
// special cases.
constexpr const char* kBody =
    "\nfloat brightness(vec2 p) { return pow(luma(srcRGB(p)), 2.0); }\n"
    "void main()\n"
    "{\n"
    "\tvec2 pi_uv = i_uv / maxUV;\n"
    "\tfragColor = vec4(vec3(brightness(pi_uv)), 1.0);\n"
    "}\n";

// Sets three switches on a value-initialised struct. Tests that want the memory passes set
// preEnabled and stateEnabled on the returned copy.
AssemblySwitches Switches(bool genericInertia, bool make3D, bool motionReveal) {
  AssemblySwitches switches{};
  switches.genericInertia = genericInertia;
  switches.make3D = make3D;
  switches.motionReveal = motionReveal;
  return switches;
}

// Returns fewer lines when the text ends early, so a comparison with the expected list fails
// instead of reading past the end. The size is tested before getline, and the line breaks are
// dropped.
std::vector<std::string> FirstLines(const std::string& text, std::size_t count) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (lines.size() < count && std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The search resumes one character after the last match, so overlapping matches count too: "aa"
// occurs twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

TEST(ShaderAssembly, MainTextStartsWithTheSwitchAndDeclarationLines) {
  const std::string text = AssembleEffect(kBody, Switches(true, false, true)).mainSource;
  const std::vector<std::string> expected = {"#define FX_GENERIC_INERTIA 1",
                                             "#define FX_MAKE_3D 0",
                                             "#define FX_MOTION_REVEAL 1",
                                             "vec2 fxUV;",
                                             "vec2 fxUV0;",
                                             "uniform sampler2D revealField;",
                                             "uniform sampler2D inertiaField;",
                                             "uniform float fxInertiaPre;"};
  EXPECT_EQ(FirstLines(text, 8), expected);

  // Every switch is the opposite of the first assembly's (1, 0, 1 becomes 0, 1, 0), so a define
  // with a fixed value would fail one of the two checks.
  const std::string others = AssembleEffect(kBody, Switches(false, true, false)).mainSource;
  // With start position 0, rfind can match only at the beginning, which makes this a prefix test.
  EXPECT_EQ(
      others.rfind(
          "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 0\n", 0),
      0u);
}

TEST(ShaderAssembly, PiecesFollowInOrder) {
  const std::string text = AssembleEffect(kBody, Switches(true, true, true)).mainSource;
  // The safe math is expected verbatim, whereas the common library and the wrapper are expected as
  // Rewrite leaves them.
  const std::string safeMath = shaders::SafeMathLibrary();
  const std::string common = Rewrite(shaders::CommonLibrary());
  const std::string wrapper = Rewrite(shaders::MainWrapper());

  const std::size_t mathAt = text.find(safeMath);
  ASSERT_NE(mathAt, std::string::npos);
  EXPECT_EQ(text.find(common), mathAt + safeMath.size())
      << "the rewritten library follows the safe math";
  EXPECT_EQ(
      common.rfind(
          "\n// ---------------------------------------------------------------- OrvoFX common\n",
          0),
      0u);
  // The body opens with a line break, so its first character must sit exactly where the common
  // library ends.
  EXPECT_EQ(text.find("\nfloat brightness"), mathAt + safeMath.size() + common.size())
      << "the body follows";
  // The sizes are unsigned: with a text shorter than the wrapper, the subtraction below would wrap
  // around, so the test stops here.
  ASSERT_GE(text.size(), wrapper.size());
  EXPECT_EQ(text.compare(text.size() - wrapper.size(), wrapper.size(), wrapper), 0)
      << "the wrapper ends the text";
  EXPECT_EQ(Count(text, "void main()"), 1u) << "the wrapper's is the only main";
  EXPECT_EQ(Count(text, "void fxMainOrvo()"), 1u);
}

TEST(ShaderAssembly, BodyIsRenamedAndRewritten) {
  const std::string text = AssembleEffect(kBody, Switches(true, true, true)).mainSource;
  // The coordinate is replaced as plain text, even inside longer identifiers: pi_uv is p followed
  // by i_uv and becomes pfxUV. Declaration and use change alike, so the body stays consistent.
  EXPECT_NE(text.find("vec2 pfxUV = fxUV / maxUV;"), std::string::npos)
      << "i_uv becomes fxUV in the body";
  EXPECT_NE(text.find("brightness(pfxUV)"), std::string::npos);
  EXPECT_NE(text.find("return fxPow(luma(srcRGB(p)), 2.0);"), std::string::npos)
      << "the body is rewritten";
  EXPECT_EQ(text.find("pi_uv"), std::string::npos);
  EXPECT_NE(text.find("vec2 uv0 = i_uv / maxUV;"), std::string::npos) << "the wrapper keeps i_uv";
  EXPECT_NE(text.find("fxSmoothstep(0.0015, 0.005, dl)"), std::string::npos)
      << "the wrapper is rewritten";
}

TEST(ShaderAssembly, OnlyTheFirstMainIsRenamed) {
  const std::string body = std::string(kBody) + "// void main() again\n";
  const std::string text = AssembleEffect(body, Switches(true, true, true)).mainSource;
  EXPECT_EQ(Count(text, "void fxMainOrvo()"), 1u);
  // One is the appended comment, left as it was, and the other is the wrapper's own main.
  EXPECT_EQ(Count(text, "void main()"), 2u);
}

TEST(ShaderAssembly, GenericInertiaFollowsTheBody) {
  struct Row {
    const char* body;
    bool generic;
  };
  // Mentioning inertiaD, bodyVel or inertiaField turns the generic inertia off. The parameter name
  // Inertia alone does not.
  const Row rows[] = {{"vec2 d = inertiaD(uv);", false},
                      {"vec2 v = bodyVel(uv);", false},
                      {"float f = texture(inertiaField, uv).r;", false},
                      {"float k = Inertia;", true},
                      {kBody, true},
                      {orvo::glsl::kStreakBody, true}};
  for (const Row& row : rows) {
    EXPECT_EQ(WantsGenericInertia(row.body), row.generic) << row.body;
  }
  const std::string body = std::string("vec2 lag(vec2 p) { return inertiaD(p); }\n") + kBody;
  AssemblySwitches switches = Switches(WantsGenericInertia(body), true, true);
  EXPECT_EQ(AssembleEffect(body, switches).mainSource.rfind("#define FX_GENERIC_INERTIA 0\n", 0),
            0u);
}

TEST(ShaderAssembly, MemoryPassTextsOnlyWhenEnabled) {
  const std::string body = std::string(
                               "vec4 fxPre(vec2 p) { return srcPM(p); }\n"
                               "vec4 fxState(vec2 p) { return stateAt(p); }\n") +
                           kBody;
  // The body defines fxPre and fxState here as well, so it is the flags that decide whether the
  // texts are made, not the presence of the functions.
  const AssembledTexts plain = AssembleEffect(body, Switches(true, true, true));
  EXPECT_TRUE(plain.preSource.empty());
  EXPECT_TRUE(plain.stateSource.empty());

  AssemblySwitches switches = Switches(true, true, true);
  switches.preEnabled = true;
  switches.stateEnabled = true;
  const AssembledTexts texts = AssembleEffect(body, switches);
  const std::string globals = "vec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\n";
  const std::string safeMath = shaders::SafeMathLibrary();
  EXPECT_EQ(texts.preSource.rfind("#define FX_PRE 1\n" + globals + safeMath, 0), 0u);
  EXPECT_EQ(texts.stateSource.rfind("#define FX_STATE 1\n" + globals + safeMath, 0), 0u);
  for (const std::string* text : {&texts.preSource, &texts.stateSource}) {
    EXPECT_EQ(text->find("FX_GENERIC_INERTIA"), std::string::npos);
    EXPECT_EQ(text->find("FX_MAKE_3D"), std::string::npos);
    EXPECT_EQ(text->find("inertiaField"), std::string::npos);
    EXPECT_EQ(text->find("fxInertiaPre"), std::string::npos);
    // The body's main gets a different name here, which leaves the pass's own main as the only
    // one. This name does not contain fxMainOrvo, so the search for that below cannot hit it by
    // accident.
    EXPECT_NE(text->find("void fxUnusedMainOrvo()"), std::string::npos);
    EXPECT_NE(text->find("vec2 pi_uv = i_uv / maxUV;"), std::string::npos)
        << "no coordinate renaming";
    EXPECT_EQ(text->find("fxMainOrvo"), std::string::npos);
    EXPECT_EQ(Count(*text, "void main()"), 1u);
  }
  // The two passes differ in their lower bound: a component of -2.0 survives from fxPre but
  // becomes 0.0 from fxState.
  EXPECT_NE(texts.preSource.find("clamp(fxPre(i_uv / maxUV), -65000.0, 65000.0)"),
            std::string::npos);
  EXPECT_NE(texts.stateSource.find("clamp(fxState(i_uv / maxUV), 0.0, 65000.0)"),
            std::string::npos);
}

// Compiles assembled texts as the host layer does, with the parameter
// uniforms the library and wrapper read.
class AssembledProgramTest : public orvo::test::GLTest {
 protected:
  // The uniforms go ahead of the source because GLSL needs a declaration before its use. Leaving
  // out the switched ones makes any remaining use of them a compile error.
  static std::string Fragment(const std::string& source, bool withSwitchedUniforms) {
    std::string uniforms =
        "uniform float Inertia;\nuniform float Scope;\nuniform float Mask_Source;\nuniform float "
        "Luma_Key;\n";
    if (withSwitchedUniforms)
      uniforms += "uniform float Studio_3D;\nuniform float Motion_Mode;\nuniform float Motion;\n";
    return std::string(orvo::glsl::kFragmentHeader) + uniforms + source;
  }
  // Compiles and returns what was reported on standard output.
  static std::string Compile(const std::string& fragment, bool* compiled) {
    gl::ShaderProgram program;
    // Capturing must end before another capture starts, so it spans just this one compile.
    testing::internal::CaptureStdout();
    *compiled = program.Compile(orvo::glsl::kEffectVertex, nullptr, fragment.c_str());
    const std::string output = testing::internal::GetCapturedStdout();
    program.Release();
    return output;
  }
};

TEST_F(AssembledProgramTest, WellFormedBodyCompiles) {
  bool compiled = false;
  const std::string output = Compile(
      Fragment(AssembleEffect(kBody, Switches(true, true, true)).mainSource, true), &compiled);
  EXPECT_TRUE(compiled) << output;
  // Stricter than success alone: a warning printed for a program that compiles fails the test too.
  EXPECT_EQ(output, "");
}

TEST_F(AssembledProgramTest, SwitchedOffFeaturesNeedNoUniforms) {
  // Without the 3D relief and the motion reveal there is no Studio_3D, Motion_Mode or Motion.
  bool compiled = false;
  const std::string output = Compile(
      Fragment(AssembleEffect(kBody, Switches(true, false, false)).mainSource, false), &compiled);
  EXPECT_TRUE(compiled) << output;
}

TEST_F(AssembledProgramTest, MemoryPassProgramsCompile) {
  const std::string body = std::string(
                               "vec4 fxPre(vec2 p) { return srcPM(p); }\n"
                               "vec4 fxState(vec2 p) { return stateAt(p); }\n") +
                           kBody;
  AssemblySwitches switches = Switches(true, true, true);
  switches.preEnabled = true;
  switches.stateEnabled = true;
  const AssembledTexts texts = AssembleEffect(body, switches);
  // Both passes compile without the switched uniforms although the 3D and motion reveal switches
  // are on, so their texts must not depend on them.
  for (const std::string* source : {&texts.preSource, &texts.stateSource}) {
    bool compiled = false;
    const std::string output = Compile(Fragment(*source, false), &compiled);
    EXPECT_TRUE(compiled) << output;
  }
}

// Only the exact text "void main()" is renamed, and only its first occurrence. A differently
// spelled main keeps its name and clashes with the wrapper's. In the last row the comment takes
// the renaming, so the real main clashes in the same way.
TEST_F(AssembledProgramTest, BodiesBreakingTheMainContractFailToCompile) {
  struct Row {
    const char* name;
    std::string body;
  };
  const Row rows[] = {
      {"blank inside the parentheses", "void main( )\n{\n\tfragColor = srcPM(i_uv);\n}\n"},
      {"void inside the parentheses", "void main(void)\n{\n\tfragColor = srcPM(i_uv);\n}\n"},
      {"comment naming main first",
       "// void main() below draws the input\nvoid main()\n{\n\tfragColor = srcPM(i_uv);\n}\n"},
  };
  for (const Row& row : rows) {
    // Starts as true so that the check below passes only if Compile has stored a failure.
    bool compiled = true;
    const std::string output = Compile(
        Fragment(AssembleEffect(row.body, Switches(true, true, true)).mainSource, true), &compiled);
    EXPECT_FALSE(compiled) << row.name;
    EXPECT_EQ(output.rfind("Fragment Shader error: ", 0), 0u) << row.name << ": " << output;
    // Together with the prefix check, this requires a single report per failed compile, at the
    // very start of the output.
    EXPECT_EQ(Count(output, "Fragment Shader error: "), 1u) << row.name << ": " << output;
  }
}

}  // namespace
}  // namespace orvo::fx
