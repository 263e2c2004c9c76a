#include "debris/DebrisSystem.h"

#include <climits>
#include <cmath>

#include "gl/GL.h"
#include "gl/ScopedBindings.h"
#include "orvo_core_texts.h"

namespace orvo::debris {
namespace {

constexpr float kClockWrap = 4096.0f;
constexpr float kFallbackAspect = 1.7778f;

void Clear(const gl::RenderTarget& target) {
  gl::ScopedFBOBinding bind(target.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
  glViewport(0, 0, target.Width(), target.Height());
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

float SimulationSeed(int frameCounter) {
  return static_cast<float>(frameCounter % 9973) * 0.61803f + 1.0f;
}

bool DebrisSystem::Ensure() { return EnsurePrograms() && EnsureTargets(); }

bool DebrisSystem::EnsurePrograms() {
  if (failed_) return false;
  if (simProgram_.IsReady() && atlasProgram_.IsReady() && renderProgram_.IsReady()) return true;
  const char* sim = simText_ ? simText_ : orvo::glsl::kDebrisSimFS;
  const bool ok = simProgram_.Compile(orvo::glsl::kPassVS, sim) &&
                  atlasProgram_.Compile(orvo::glsl::kPassVS, orvo::glsl::kDebrisAtlasFS) &&
                  renderProgram_.Compile(orvo::glsl::kPassVS, orvo::glsl::kDebrisRenderFS);
  if (ok) return true;
  simProgram_.Release();
  atlasProgram_.Release();
  renderProgram_.Release();
  failed_ = true;
  return false;
}

bool DebrisSystem::EnsureTargets() {
  bool all = atlas_[0].Exists() && atlas_[1].Exists();
  for (const auto& pair : rows_) all = all && pair[0].Exists() && pair[1].Exists();
  if (all) return true;
  ReleaseTargets();
  GLint viewport[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, viewport);
  bool ok = true;
  for (auto& pair : rows_)
    for (auto& row : pair) ok = ok && row.Create(kPieceCount, 1, GL_RGBA32F);
  for (auto& atlas : atlas_) ok = ok && atlas.Create(kAtlasWidth, kAtlasHeight, GL_RGBA8);
  if (ok) {
    for (auto& pair : rows_)
      for (auto& row : pair) Clear(row);
    for (auto& atlas : atlas_) Clear(atlas);
    current_ = 0;
  } else {
    ReleaseTargets();  // tried again on the next debris frame
  }
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  return ok;
}

void DebrisSystem::Run(const DebrisFrame& f, const gl::ScreenQuad& quad) {
  const MaterialPreset& preset = kMaterialPresets[PresetRowFor(f.params.material, f.defaultRow)];
  const float aspect = f.fxHeight >= 1
                           ? static_cast<float>(f.fxWidth) / static_cast<float>(f.fxHeight)
                           : kFallbackAspect;
  const float dt = std::isfinite(f.frameDt) ? f.frameDt : 1.0f / 60.0f;
  frameCounter_ = frameCounter_ == INT_MAX ? 0 : frameCounter_ + 1;
  ptime_ = std::fmod(ptime_ + dt, kClockWrap);

  SimulationValues sim;
  sim.fxTex = f.fxTex;
  for (int r = 0; r < kStateRowCount; ++r) sim.rows[r] = rows_[r][current_].Texture();
  sim.physField = f.physField;
  sim.maskField = f.maskField;
  sim.useMotion = f.motionField != 0;
  sim.motionField = sim.useMotion ? f.motionField : f.maskField;
  sim.dt = dt;
  sim.amount = f.params.amount;
  sim.inertia = f.params.inertia;
  sim.seed = SimulationSeed(frameCounter_);
  sim.aspect = aspect;
  sim.collide = f.params.collide;
  sim.ground = f.params.ground;
  sim.preset = &preset;
  const int next = 1 - current_;
  gl::RenderTarget* targets[kStateRowCount] = {&rows_[0][next], &rows_[1][next], &rows_[2][next],
                                               &rows_[3][next]};
  DrawSimulation(simProgram_, quad, targets, sim);

  AtlasValues atlas;
  atlas.fxTex = f.fxTex;
  atlas.prevAtlas = atlas_[current_].Texture();
  atlas.row0 = rows_[0][next].Texture();
  atlas.row2 = rows_[2][next].Texture();
  atlas.aspect = aspect;
  DrawAtlasCapture(atlasProgram_, quad, atlas_[next], atlas);
  current_ = next;

  CompositeValues comp;
  comp.fxTex = f.fxTex;
  comp.atlas = atlas_[current_].Texture();
  for (int r = 0; r < kStateRowCount; ++r) comp.rows[r] = rows_[r][current_].Texture();
  comp.aspect = aspect;
  comp.ptime = ptime_;
  comp.lastDt = dt;
  comp.preset = &preset;
  comp.framebuffer = f.framebuffer;
  for (int k = 0; k < 4; ++k) comp.viewport[k] = f.viewport[k];
  DrawComposite(renderProgram_, quad, comp);
}

void DebrisSystem::ReleaseTargets() {
  for (auto& pair : rows_)
    for (auto& row : pair) row.Release();
  for (auto& atlas : atlas_) atlas.Release();
  current_ = 0;
}

void DebrisSystem::Release() {
  simProgram_.Release();
  atlasProgram_.Release();
  renderProgram_.Release();
  ReleaseTargets();
  failed_ = false;
}

}  // namespace orvo::debris
