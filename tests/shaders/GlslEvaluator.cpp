// Builds the evaluation program like an effect's main program (header,
// parameter uniforms, switch lines, safe math, rewritten library), with a
// main that writes one expression per pixel.
#include "GlslEvaluator.h"

#include <gtest/gtest.h>

#include <limits>
#include <cmath>
#include <memory>
#include <sstream>
#include <utility>

#include "EffectProgramText.h"
#include "fx/SafeMath.h"
#include "gl/GL.h"
#include "gl/RenderTarget.h"
#include "gl/ScopedBindings.h"
#include "gl/ScreenQuad.h"
#include "gl/ShaderProgram.h"
#include "orvo_core_texts.h"
#include "shaders/ShaderLibrary.h"
#include "support/GLTestContext.h"

namespace orvo::test {
namespace {

// The body's helper block, up to its closing banner, with its coordinate
// renamed as the assembly does; the body's main is left out.
std::string KaloHelpers() {
  std::string body = glsl::kStreakBody;
  body = body.substr(0, body.find("end KALO helpers"));
  // The banner's text starts partway through a line, so the cut goes back to the last line break
  // and drops the unfinished line.
  body = body.substr(0, body.rfind('\n') + 1);
  std::size_t position = 0;
  while ((position = body.find("i_uv", position)) != std::string::npos) {
    body.replace(position, 4, "fxUV");
    // Moves past the new name, so the search goes on behind it and each occurrence is replaced
    // once.
    position += 4;
  }
  return body;
}

// GLSL picks the overload by the expression's type and fills missing components with 0, so main
// can treat all four types alike.
constexpr const char* kResultWideners =
    "vec4 fxTestOut(float x) { return vec4(x, 0.0, 0.0, 0.0); }\n"
    "vec4 fxTestOut(vec2 x) { return vec4(x, 0.0, 0.0); }\n"
    "vec4 fxTestOut(vec3 x) { return vec4(x, 0.0); }\n"
    "vec4 fxTestOut(vec4 x) { return x; }\n";

}  // namespace

// The vector must hold width * height * 4 floats, bottom row first, since GL reads that many from
// the pointer.
FloatTexture::FloatTexture(int width, int height, const std::vector<float>& rgba) {
  glGenTextures(1, &name_);
  glBindTexture(GL_TEXTURE_2D, name_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, rgba.data());
  // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave the
  // texture incomplete, so it has to be replaced.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
}

FloatTexture::~FloatTexture() {
  if (name_ != 0) glDeleteTextures(1, &name_);
}

// Defaults give a 16:9 frame whose image fills the whole texture; a test overrides them by setting
// the same name again.
GlslEvaluator::GlslEvaluator(std::string extraCode) : extraCode_(std::move(extraCode)) {
  SetVec2("resolution", 64.0f, 36.0f);
  SetVec2("maxUV", 1.0f, 1.0f);
  SetVec2("fieldTexel", 1.0f / 480.0f, 1.0f / 270.0f);
}

// Only the GL name is kept, so the FloatTexture must outlive every Evaluate that uses it.
void GlslEvaluator::SetTexture(const std::string& sampler, const FloatTexture& texture) {
  textures_[sampler] = texture.Name();
}

std::string GlslEvaluator::FragmentText(const std::vector<std::string>& expressions) const {
  // Pixel centres lie at 0.5, 1.5 and so on, so int(gl_FragCoord.x) is the expression's index. The
  // third expression, for instance, is written where index == 2.
  std::string main =
      "void main()\n{\n\tint index = int(gl_FragCoord.x);\n\tvec4 result = vec4(0.0);\n";
  for (std::size_t i = 0; i < expressions.size(); ++i) {
    main +=
        "\tif (index == " + std::to_string(i) + ") result = fxTestOut(" + expressions[i] + ");\n";
  }
  main += "\tfragColor = result;\n}\n";
  // These lines have to come before the text whose optional parts they switch on.
  const std::string switches =
      "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n";
  // The safe math functions are joined outside the Rewrite call, so their own text isn't
  // rewritten. The extra code follows the library and helpers, which it can therefore call, and
  // comes before main, which can call it.
  return std::string(glsl::kFragmentHeader) + ParameterUniforms() + switches + glsl::kFxGlobals +
         glsl::kFxInertiaUniforms + shaders::SafeMathLibrary() +
         fx::Rewrite(shaders::CommonLibrary() + KaloHelpers() + kResultWideners + extraCode_ +
                     main);
}

std::vector<Float4> GlslEvaluator::Evaluate(const std::vector<std::string>& expressions) {
  const int count = static_cast<int>(expressions.size());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Results start as NaN, so after a failed set-up ExpectCases reports its rows as wrong instead
  // of comparing zeros that might match.
  std::vector<Float4> results(expressions.size(), Float4{nan, nan, nan, nan});

  gl::ShaderProgram program;
  const std::string fragment = FragmentText(expressions);
  if (!program.Compile(glsl::kEffectVertex, nullptr, fragment.c_str())) {
    ADD_FAILURE() << "evaluation program did not build";
    return results;
  }
  gl::RenderTarget target;
  gl::ScreenQuad quad;
  if (!target.Create(count, 1, GL_RGBA32F) || !quad.Create()) {
    ADD_FAILURE() << "no render target or quad";
    program.Release();
    return results;
  }
  {
    gl::ScopedFBOBinding framebuffer(target.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
    gl::ScopedShaderBinding use(program.Name());
    glViewport(0, 0, count, 1);
    for (const auto& [name, value] : floats_) {
      const int size = floatSizes_.at(name);
      if (size == 1)
        program.SetFloat(name.c_str(), value[0]);
      else
        program.SetFloat2(name.c_str(), value[0], value[1]);
    }
    for (const auto& [name, value] : ints_) program.SetInt(name.c_str(), value);
    // Holds the scoped bindings until the block ends; without it each texture would be unbound
    // before the draw.
    std::vector<std::unique_ptr<gl::ScopedUnitTexture>> bindings;
    GLuint unit = 1;
    for (const auto& [sampler, texture] : textures_) {
      // The input goes to unit 0 and the others count up from 1 in the map's order, so no two
      // samplers share a unit.
      const GLuint thisUnit = sampler == "inputTexture" ? 0 : unit++;
      bindings.push_back(std::make_unique<gl::ScopedUnitTexture>(thisUnit, texture));
      program.SetInt(sampler.c_str(), static_cast<int>(thisUnit));
    }
    quad.Draw();
  }
  const std::vector<float> pixels = ReadPixelsRGBA<float>(target.Framebuffer(), count, 1);
  for (int i = 0; i < count; ++i) {
    // The target is one row high, so expression i owns the four floats from i * 4.
    for (int c = 0; c < 4; ++c) results[i][c] = pixels[static_cast<std::size_t>(i) * 4 + c];
  }
  quad.Release();
  target.Release();
  program.Release();
  return results;
}

namespace {
std::string Format(const Float4& v) {
  std::ostringstream out;
  out << "(" << v[0] << ", " << v[1] << ", " << v[2] << ", " << v[3] << ")";
  return out.str();
}
}  // namespace

void ExpectCases(GlslEvaluator& evaluator, const std::vector<EvalCase>& cases) {
  std::vector<std::string> expressions;
  for (const EvalCase& row : cases) expressions.push_back(row.expression);
  // All rows share one program, so a single expression that doesn't compile turns every row of the
  // call into a failure.
  const std::vector<Float4> results = evaluator.Evaluate(expressions);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    bool close = true;
    for (int c = 0; c < 4; ++c) {
      const float difference = std::fabs(results[i][c] - cases[i].expected[c]);
      close = close && difference <= cases[i].tolerance;  // false for NaN too
    }
    // A failed row doesn't stop the loop, so one run reports all the wrong rows with their values.
    EXPECT_TRUE(close) << cases[i].name << ": " << cases[i].expression << "\n  expected "
                       << Format(cases[i].expected) << "\n  actual   " << Format(results[i]);
  }
}

}  // namespace orvo::test
