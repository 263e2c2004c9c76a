// Single passes of the analysis fields at a frame size, each drawn with the
// shipped program and pass function and timed to a glFinish: the two passes
// that read the full-size input (mask, motion field) and the physics field
// with its window read from the terms target (the terms pass included). The
// demo clip is the input.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "BenchRig.h"
#include "fields/FieldPasses.h"
#include "fields/FieldProgramTexts.h"
#include "fields/PhysicsFramebuffers.h"
#include "fields/TargetPair.h"
#include "fx/FrameLayout.h"
#include "gl/SamplerUnits.h"
#include "orvo_core_texts.h"

namespace orvo::bench {
namespace {

using Clock = std::chrono::steady_clock;

enum class FieldPass { Mask, Motion, Physics };

// Programs and targets of one pass at field size, made in the bench's context.
struct FieldPassRig {
  gl::ShaderProgram mask, motion, terms, physics;
  gl::RenderTarget raw, motionField, windowTerms;
  fields::TargetPair spring, phys;
  fields::PhysicsFramebuffers physicsFramebuffers;
  gl::ScreenQuad quad;
  int fieldHeight;
  bool ok;

  FieldPassRig(int width, int height)
      : fieldHeight(fx::FieldHeightFor(static_cast<unsigned>(width),
                                       static_cast<unsigned>(height))) {
    const int w = fx::kFieldWidth, h = fieldHeight, m = fields::kPhysicsTermsMargin;
    ok = mask.Compile(glsl::kPassVS, nullptr, fields::MaskFragment()) &&
         motion.Compile(glsl::kPassVS, nullptr, fields::MotionFieldFragment()) &&
         terms.Compile(glsl::kPassVS, nullptr, glsl::kPhysicsTermsFS) &&
         physics.Compile(glsl::kPassVS, nullptr, fields::PhysicsFragment()) &&
         raw.Create(w, h, GL_RGBA16F) && motionField.Create(w, h, GL_RGBA16F) &&
         windowTerms.Create(w + 2 * m, h + 2 * m, GL_RGBA32F) &&
         spring.Create(w, h, GL_RGBA16F) && phys.Create(w, h, GL_RGBA16F) &&
         physicsFramebuffers.Create(spring, phys) && quad.Create(false);
    if (!ok) return;
    gl::SetSamplerUnits(mask, {{"inputTexture", 0}});
    gl::SetSamplerUnits(motion, {{"inputTexture", 0}, {"prevTex", 1}});
    gl::SetSamplerUnits(terms, {{"fieldTex", 0}, {"physVTex", 1}});
    gl::SetSamplerUnits(physics,
                        {{"fieldTex", 0}, {"physTex", 1}, {"physVTex", 2}, {"termsTex", 3}});
  }
  ~FieldPassRig() {
    quad.Release();
    physicsFramebuffers.Release();
    phys.Release();
    spring.Release();
    windowTerms.Release();
    motionField.Release();
    raw.Release();
    for (gl::ShaderProgram* p : {&mask, &motion, &terms, &physics}) p->Release();
  }

  void Draw(FieldPass pass, unsigned input) {
    const float texel[2] = {1.f / fx::kFieldWidth, 1.f / static_cast<float>(fieldHeight)};
    if (pass == FieldPass::Mask) {
      fields::MaskPassValues v;
      v.input = input;
      v.fieldTexel[0] = texel[0], v.fieldTexel[1] = texel[1];
      fields::DrawMaskPass(mask, quad, raw, v);
    } else if (pass == FieldPass::Motion) {
      fields::MotionFieldValues v;
      v.input = input;
      v.previous = raw.Texture();
      v.fieldTexel[0] = texel[0], v.fieldTexel[1] = texel[1];
      v.warm = true;
      fields::DrawMotionFieldPass(motion, quad, motionField, v);
    } else {
      fields::PhysicsTermsValues t;
      t.maskField = raw.Texture();
      t.springField = spring[0].Texture();
      t.fieldTexel[0] = texel[0], t.fieldTexel[1] = texel[1];
      fields::DrawPhysicsTermsPass(terms, quad, windowTerms, t);
      fields::PhysicsValues v;
      v.maskField = raw.Texture();
      v.physField = phys[0].Texture();
      v.springField = spring[0].Texture();
      v.windowTerms = windowTerms.Texture();
      v.fieldTexel[0] = texel[0], v.fieldTexel[1] = texel[1];
      v.warm = true;
      fields::DrawPhysicsPass(physics, quad, physicsFramebuffers[1], fx::kFieldWidth,
                              fieldHeight, v);
    }
  }
};

void FieldPassTime(benchmark::State& state, int width, int height, FieldPass pass) {
  BenchRig rig(width, height);  // the context and the demo clip's input texture
  if (!rig.Ok()) {
    state.SkipWithError("no GL context or set-up failed");
    return;
  }
  rig.Upload(1.0);
  rig.Render(1.0);
  const unsigned input = rig.Effect().LastFrame().input.Handle;
  FieldPassRig passes(width, height);
  if (!passes.ok) {
    state.SkipWithError("a field program or target failed");
    return;
  }
  // The mask first, so that the physics passes read a real field; two draws
  // of the measured pass so that llvmpipe has compiled it.
  passes.Draw(FieldPass::Mask, input);
  for (int warm = 0; warm < 2; ++warm) passes.Draw(pass, input);
  glFinish();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    passes.Draw(pass, input);
    glFinish();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

const bool kRegistered = [] {
  const struct {
    const char* name;
    FieldPass pass;
  } rows[] = {{"mask", FieldPass::Mask},
              {"motion", FieldPass::Motion},
              {"physics_with_terms", FieldPass::Physics}};
  for (const auto& row : rows) {
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
      const std::string name =
          "FieldPass/" + std::string(row.name) + "/" + std::to_string(w) + "x" + std::to_string(h);
      const FieldPass pass = row.pass;
      benchmark::RegisterBenchmark(name.c_str(),
                                   [w = w, h = h, pass](benchmark::State& s) {
                                     FieldPassTime(s, w, h, pass);
                                   })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(8)
          ->Repetitions(3)
          ->ReportAggregatesOnly(true);
    }
  }
  return true;
}();

}  // namespace
}  // namespace orvo::bench
