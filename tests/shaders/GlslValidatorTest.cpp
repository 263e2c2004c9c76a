// Every embedded shader text, and the assembled streak main program, checked
// as GLSL 4.10 core by the reference front end (glslangValidator), which is
// stricter than the test driver about what older compilers reject.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EffectProgramText.h"
#include "fields/FieldProgramTexts.h"
#include "fx/MainVariants.h"
#include "fx/SafeMath.h"
#include "orvo_core_texts.h"
#include "shaders/ShaderLibrary.h"

namespace orvo::test {
namespace {

// Found by CMake (find_program); empty when it was not installed.
constexpr const char* kValidator = ORVO_GLSLANG_VALIDATOR;
constexpr const char* kStubMain = "void main()\n{\n\tfragColor = vec4(0.0);\n}\n";
constexpr const char* kMainSwitches =
    "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n";

// The library pieces in the order they are joined.
const std::vector<std::string>& LibraryPieces() {
  static const std::vector<std::string> pieces = {"common_head",   "luma",          "common_input",
                                                  "studio_volume", "common_output", "studio_relief",
                                                  "common_overlay"};
  return pieces;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  return name.substr(0, name.find('.'));
}

std::string Prelude() {
  return std::string(glsl::kFragmentHeader) + ParameterUniforms() + kMainSwitches +
         glsl::kFxGlobals + glsl::kFxInertiaUniforms + shaders::SafeMathLibrary();
}

// The library up to and including the named piece: each piece may use only what stands above it.
std::string LibraryThrough(const std::string& piece) {
  std::string text;
  for (const std::string& name : LibraryPieces()) {
    text += ReadFile(std::string(ORVO_SOURCE_DIR) + "/plugin/shaders/" + name + ".glsl");
    if (name == piece) break;
  }
  return text;
}

struct Unit {
  std::string stage;  // "vert", "frag" or "geom"
  std::string text;
};

// Makes a complete shader of a file: files starting with "#version" and
// holding a main stand alone; the others are completed by the program they
// belong to.
Unit Complete(const std::string& base, const std::string& text) {
  // The field programs compiled with the library's luma, and the physics
  // program's pieces, are checked as the plugin joins them.
  if (base == "kMaskFS") return {"frag", fields::MaskFragment()};
  if (base == "kMotionFieldFS") return {"frag", fields::MotionFieldFragment()};
  if (base == "kRevealHistoryFS") return {"frag", fields::RevealHistoryFragment()};
  if (base.rfind("kPhysics", 0) == 0 && base != "kPhysicsTermsFS")
    return {"frag", fields::PhysicsFragment()};
  const bool versioned = text.rfind("#version", 0) == 0;
  if (versioned && text.find("main()") != std::string::npos) {
    if (text.find("EmitVertex") != std::string::npos) return {"geom", text};
    if (text.find("gl_Position") != std::string::npos) return {"vert", text};
    return {"frag", text};
  }
  if (versioned) return {"frag", text + kStubMain};  // the fragment header
  for (const std::string& piece : LibraryPieces()) {
    if (base == piece) return {"frag", Prelude() + fx::Rewrite(LibraryThrough(piece) + kStubMain)};
  }
  if (base == "safe_math") return {"frag", std::string(glsl::kFragmentHeader) + text + kStubMain};
  if (base == "main_wrapper") {
    return {"frag",
            Prelude() + fx::Rewrite(shaders::CommonLibrary() +
                                    "void fxMainOrvo() { fragColor = srcPM(fxUV); }\n" + text)};
  }
  if (base == "pre_pass_main" || base == "state_pass_main") {
    const std::string effectFunction = base == "pre_pass_main" ? "fxPre" : "fxState";
    return {"frag", std::string(glsl::kFragmentHeader) + ParameterUniforms() + glsl::kFxGlobals +
                        shaders::SafeMathLibrary() +
                        fx::Rewrite(shaders::CommonLibrary() + "vec4 " + effectFunction +
                                    "(vec2 p) { return srcPM(p); }\n" + text)};
  }
  if (base == "streak_body") return {"frag", StreakMainFragment()};
  // Declaration lines and any other piece: after the header, before a stub main.
  return {"frag", std::string(glsl::kFragmentHeader) + text + kStubMain};
}

bool FileExists(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0;
}

// Runs the validator on the text; returns its output, empty when the text is valid.
std::string Validate(const std::string& name, const Unit& unit) {
  const std::string path = std::string(ORVO_BINARY_DIR) + "/glsl_check_" + name + "." + unit.stage;
  std::ofstream(path, std::ios::binary) << unit.text;
  const std::string command = std::string(kValidator) + " " + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "could not run " + command;
  std::string output;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr)
    output += buffer.data();
  const int status = pclose(pipe);
  return status == 0 ? std::string() : output + "\n(text kept in " + path + ")";
}

std::vector<std::string> EmbeddedFiles() {
  std::vector<std::string> files;
  std::stringstream list(ORVO_GLSL_FILE_LIST);
  std::string path;
  while (std::getline(list, path, '|')) {
    if (!path.empty()) files.push_back(path);
  }
  return files;
}

class GlslValidatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(*kValidator != '\0' && FileExists(kValidator))
        << "glslangValidator was not found when the build was configured: install the Debian "
           "package glslang-tools and configure again";
  }
};

TEST_F(GlslValidatorTest, EveryEmbeddedTextIsValidGlsl410) {
  const std::vector<std::string> files = EmbeddedFiles();
  ASSERT_FALSE(files.empty());
  for (const std::string& path : files) {
    const std::string base = BaseName(path);
    const Unit unit = Complete(base, ReadFile(path));
    EXPECT_EQ(unit.text.rfind("#version 410 core", 0), 0u) << path;
    const std::string errors = Validate(base, unit);
    EXPECT_TRUE(errors.empty()) << path << ":\n" << errors;
  }
}

TEST_F(GlslValidatorTest, AssembledStreakProgramsAreValidGlsl410) {
  const std::string errors = Validate("streak_main", {"frag", StreakMainFragment()});
  EXPECT_TRUE(errors.empty()) << errors;
  const std::string preErrors = Validate("streak_pre", {"frag", StreakPreFragment()});
  EXPECT_TRUE(preErrors.empty()) << preErrors;
}

// Every distinct per-frame variant of the main program (the field flag counts
// only with inertia on).
TEST_F(GlslValidatorTest, EveryMainProgramVariantIsValidGlsl410) {
  const std::string full = StreakMainFragment();
  for (std::size_t bits = 0; bits < fx::kMainVariantCount; ++bits) {
    fx::MainFeatures features;
    features.inertia = (bits & 1u) != 0;
    features.inertiaField = (bits & 2u) != 0;
    features.relief = (bits & 4u) != 0;
    features.reveal = (bits & 8u) != 0;
    features.volume = (bits & 16u) != 0;
    if (features.Index() != bits) continue;  // the same text as another index
    const std::string errors = Validate("streak_main_variant" + std::to_string(bits),
                                        {"frag", fx::VariantFragment(full, features)});
    EXPECT_TRUE(errors.empty()) << "variant " << bits << ":\n" << errors;
  }
}

}  // namespace
}  // namespace orvo::test
