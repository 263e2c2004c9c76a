// The simulation: the same program drawn four times over the current rows,
// once per state row (GL 4.1 programs here write one colour each).
#include "debris/DebrisPasses.h"
#include "gl/GL.h"
#include "gl/SamplerUnits.h"
#include "gl/ScopedBindings.h"

namespace orvo::debris {

// Units here must match the ones DrawSimulation binds: 0 for fxTex, 4 to 6 for the three fields,
// and kSimulationRowUnits for the state rows.
void SetSimulationSamplers(gl::ShaderProgram& program) {
  SetStateRowSamplers(program, kSimulationRowUnits);
  gl::SetSamplerUnits(program, {{"fxTex", 0}, {"physTex", 4}, {"fieldTex", 5}, {"motionTex", 6}});
}

// The four draws all sample v.rows while writing next, so next must hold other textures than
// v.rows: GL leaves reading a texture that is being drawn into undefined. The uniforms set before
// the loop persist across the draws, and only the target and the stage change.
void DrawSimulation(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                    gl::RenderTarget* const next[kStateRowCount], const SimulationValues& v) {
  const MaterialPreset& p = *v.preset;
  gl::ScopedShaderBinding use(program.Name());
  gl::ScopedUnitTexture fx(0, v.fxTex);
  const StateRowBinding rows = BindStateRows(v.rows, kSimulationRowUnits);
  gl::ScopedUnitTexture phys(4, v.physField);
  gl::ScopedUnitTexture field(5, v.maskField);
  gl::ScopedUnitTexture motion(6, v.motionField);
  program.SetFloat("useMotion", v.useMotion ? 1.0f : 0.0f);
  program.SetFloat("dt", v.dt);
  program.SetFloat("amount", v.amount);
  program.SetFloat("inertia", v.inertia);
  program.SetFloat("seed", v.seed);
  program.SetFloat("aspect", v.aspect);
  program.SetFloat("mG", p.mG);
  program.SetFloat("mTau", p.mTau);
  program.SetFloat("mInherit", p.mInherit);
  program.SetFloat("mPop", p.mPop);
  program.SetFloat("mSpin", p.mSpin);
  program.SetFloat("mLife", p.mLife);
  program.SetFloat("mSizeMin", p.mSizeMin);
  program.SetFloat("mSizeMax", p.mSizeMax);
  program.SetFloat("mSpawn", p.mSpawn);
  program.SetFloat("mDrip", p.mDrip);
  program.SetFloat("mTurb", p.mTurb);
  program.SetFloat("mSizeBy", p.mSizeBy);
  program.SetFloat("mRest", p.mRest);
  program.SetFloat("mFric", p.mFric);
  // A product, so either factor at 0 switches collisions off; a preset of 0.5 with v.collide at
  // 0.5 sends 0.25.
  program.SetFloat("mCollide", p.mCollide * v.collide);
  program.SetFloat("mFloor", v.ground);
  for (int stage = 0; stage < kStateRowCount; ++stage) {
    gl::ScopedFBOBinding bind(next[stage]->Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
    // One texel per piece in a single row, so a draw updates one state row of every piece.
    glViewport(0, 0, kPieceCount, 1);
    program.SetFloat("stage", static_cast<float>(stage));
    quad.Draw();
  }
}

}  // namespace orvo::debris
