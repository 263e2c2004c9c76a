// The streak's main fragment text exactly as the plugin compiles it at GL
// set-up, and its parameter declarations.
#include "EffectProgramText.h"

#include <gtest/gtest.h>

#include <memory>

#include "effects/streak/KALO_Streak.h"
#include "gl/GL.h"
#include "gl/RenderTarget.h"
#include "gl/ScopedBindings.h"
#include "gl/ScreenQuad.h"
#include "orvo_core_texts.h"
#include "support/GLTestContext.h"

namespace orvo::test {

std::string ParameterUniforms() {
  // GlslValidatorTest calls this from a plain test fixture with no GL set-up, so producing the
  // text must not come to depend on a current context.
  const KALO_Streak streak;
  return ffglqs::Plugin::UniformDeclarations(streak.Params());
}

std::string StreakMainFragment() {
  const KALO_Streak streak;
  return streak.MainFragmentText();
}

namespace {

constexpr int kPreUnit = 4;  // the framework's unit of preTex (fx/SamplerUnits.h)

// The pre-pass program's text is the framework's to join, as for the main program.
class StreakTexts : public KALO_Streak {
 public:
  std::string PreFragment() const {
    // GLSL requires a name to be declared before use, so the uniforms are joined ahead of the
    // source that reads them.
    return FragmentHeaderText() + UniformDeclarations(Params()) + PreSource();
  }
};

// The uniforms both programs of a draw read, and the test's own.
void SetFrameUniforms(gl::ShaderProgram& program, int width, int height,
                      const std::function<void(gl::ShaderProgram&)>& bind) {
  program.SetFloat2("resolution", static_cast<float>(width), static_cast<float>(height));
  program.SetFloat2("maxUV", 1.0f, 1.0f);
  // Stays at one texel of a 480x270 field whatever the draw's size: a 16x9 draw still gets 1/270,
  // about 0.0037, vertically.
  program.SetFloat2("fieldTexel", 1.0f / 480.0f, 1.0f / 270.0f);
  // Runs last, so a test can replace any value set above. It is called once per program, twice in
  // a render, because uniform values belong to the program object.
  bind(program);
}

}  // namespace

std::string StreakPreFragment() { return StreakTexts().PreFragment(); }

std::vector<float> RenderStreakMain(int width, int height, const std::vector<UnitTexture>& textures,
                                    const std::function<void(gl::ShaderProgram&)>& bind) {
  return RenderMainText(StreakMainFragment(), width, height, textures, bind);
}

std::vector<float> RenderMainText(const std::string& fragment, int width, int height,
                                  const std::vector<UnitTexture>& textures,
                                  const std::function<void(gl::ShaderProgram&)>& bind) {
  gl::ShaderProgram preProgram, program;
  gl::RenderTarget pre, target;
  gl::ScreenQuad quad;
  std::vector<float> pixels;
  // The chain stops at the first step that fails, leaving the later objects uncreated. Only the
  // main text varies with `fragment`; the pre-pass is the streak's own even for a variant.
  if (!preProgram.Compile(glsl::kEffectVertex, nullptr, StreakPreFragment().c_str()) ||
      !program.Compile(glsl::kEffectVertex, nullptr, fragment.c_str()) ||
      !pre.Create(width, height, GL_RGBA32F) || !target.Create(width, height, GL_RGBA32F) ||
      !quad.Create()) {
    ADD_FAILURE() << "could not set up the main program";
  } else {
    {
      // The guards live until this block closes, so the caller's textures stay bound through both
      // draws.
      std::vector<std::unique_ptr<gl::ScopedUnitTexture>> bound;
      for (const UnitTexture& t : textures)
        bound.push_back(std::make_unique<gl::ScopedUnitTexture>(t.unit, t.texture));
      glViewport(0, 0, width, height);
      {
        // The streak's taps read the weighted colours its pre-pass draws first.
        gl::ScopedFBOBinding framebuffer(pre.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
        gl::ScopedShaderBinding use(preProgram.Name());
        SetFrameUniforms(preProgram, width, height, bind);
        quad.Draw();
      }
      // The pre-pass guards have ended with their block, so `pre` is no longer the draw target
      // when the main program samples it; reading a texture while drawing into it is undefined in
      // GL.
      gl::ScopedFBOBinding framebuffer(target.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
      gl::ScopedShaderBinding use(program.Name());
      gl::ScopedUnitTexture preTexture(kPreUnit, pre.Texture());
      // A sampler uniform starts at 0, so without this the taps would read the texture on unit 0.
      program.SetInt("preTex", kPreUnit);
      SetFrameUniforms(program, width, height, bind);
      quad.Draw();
    }
    // Holds width * height * 4 floats, 576 for a 16x9 draw.
    pixels = ReadPixelsRGBA<float>(target.Framebuffer(), width, height);
  }
  // Reached after a failed set-up too, when `pixels` is still empty; callers check its size before
  // indexing.
  quad.Release();
  target.Release();
  pre.Release();
  program.Release();
  preProgram.Release();
  return pixels;
}

}  // namespace orvo::test
