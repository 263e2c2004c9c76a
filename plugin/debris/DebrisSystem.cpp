#include "debris/DebrisSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "gl/GL.h"
#include "gl/Report.h"
#include "gl/ShaderText.h"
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

// The compositing compiled to visit every piece for every pixel.
std::string AllPiecesText() {
  return gl::WithDefinesAfterVersion(orvo::glsl::kDebrisRenderFS,
                                     gl::SwitchLine("FX_TILE_BINS", false));
}

}  // namespace

float SimulationSeed(int frameCounter) {
  return static_cast<float>(frameCounter % 9973) * 0.61803f + 1.0f;
}

std::string DebrisSystem::Text(DebrisProgram program, const std::string& own) const {
  const char* replaced = replacedText_[static_cast<int>(program)];
  return replaced ? replaced : own;
}

bool DebrisSystem::Ensure() { return EnsurePrograms() && EnsureTargets(); }

// The simulation, the atlas and the rendering that visits every piece are
// coupled: without any of them there is no debris in this context. The tile
// bins and the rendering that reads them only speed the compositing up; when
// either fails, the compositing visits every piece.
bool DebrisSystem::EnsurePrograms() {
  if (failed_) return false;
  if (simProgram_.IsReady() && atlasProgram_.IsReady() && allPiecesProgram_.IsReady())
    return true;
  using orvo::glsl::kPassVS;
  const bool ok =
      simProgram_.Compile(kPassVS, Text(DebrisProgram::Simulation, orvo::glsl::kDebrisSimFS)) &&
      atlasProgram_.Compile(kPassVS, Text(DebrisProgram::Atlas, orvo::glsl::kDebrisAtlasFS)) &&
      allPiecesProgram_.Compile(kPassVS, Text(DebrisProgram::AllPieces, AllPiecesText()));
  if (!ok) {
    ReleasePrograms();
    failed_ = true;
    gl::ReportDegradation("Debris", "its simulation, atlas or compositing program did not "
                                    "compile; off until the GL context is set up again");
    return false;
  }
  SetSimulationSamplers(simProgram_);
  SetAtlasSamplers(atlasProgram_);
  SetCompositeSamplers(allPiecesProgram_);
  const bool binned =
      binProgram_.Compile(kPassVS, Text(DebrisProgram::Bins, orvo::glsl::kDebrisBinFS)) &&
      binnedRenderProgram_.Compile(kPassVS,
                                   Text(DebrisProgram::BinnedRender, orvo::glsl::kDebrisRenderFS));
  if (!binned) {
    binProgram_.Release();
    binnedRenderProgram_.Release();
    gl::ReportDegradation("Debris tile bins",
                          "their programs did not compile; the compositing visits every piece");
  } else {
    SetTileBinSamplers(binProgram_);
    SetCompositeSamplers(binnedRenderProgram_);
  }
  return true;
}

bool DebrisSystem::EnsureTileBins(int outputWidth, int outputHeight) {
  const int across = (std::max(outputWidth, 1) + kTilePixels - 1) / kTilePixels;
  const int down = (std::max(outputHeight, 1) + kTilePixels - 1) / kTilePixels;
  if (tileBins_.Exists() && tileBins_.Width() == across && tileBins_.Height() == down) return true;
  tileBins_.Release();
  if (tileBins_.Create(across, down, GL_RGBA32UI)) return true;
  gl::ReportDegradation("Debris tile bins",
                        "their texture cannot be made; the compositing visits every piece");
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
    gl::ReportDegradation("Debris", "its state rows or atlas cannot be made; tried again each frame");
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
  for (int r = 0; r < kStateRowCount; ++r) atlas.rows[r] = rows_[r][next].Texture();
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
  Composite(comp, quad, f.mayCompileShape, f.scratchFramebuffer);
}

gl::ShaderProgram* DebrisSystem::ShapeProgram(int shape, bool mayCompile) {
  if (shape < 0 || shape >= kShapeCount || shapeFailed_[shape]) return nullptr;
  gl::ShaderProgram& program = shapePrograms_[shape];
  if (program.IsReady() && program.Drawn()) return &program;
  if (!mayCompile) return nullptr;
  if (!program.IsReady()) {
    const std::string text = gl::WithDefinesAfterVersion(
        Text(DebrisProgram::BinnedRender, orvo::glsl::kDebrisRenderFS),
        "#define FX_SHAPE " + std::to_string(shape) + "\n");
    if (!program.Compile(orvo::glsl::kPassVS, text.c_str())) {
      program.Release();
      shapeFailed_[shape] = true;
      return nullptr;
    }
    SetCompositeSamplers(program);
  }
  return &program;
}

void DebrisSystem::Composite(CompositeValues& comp, const gl::ScreenQuad& quad,
                             bool mayCompileShape, unsigned scratchFramebuffer) {
  const int width = comp.viewport[2], height = comp.viewport[3];
  const bool binned = !allPiecesForTesting_ && binProgram_.IsReady() &&
                      binnedRenderProgram_.IsReady() && EnsureTileBins(width, height);
  if (binned) {
    TileBinValues bins;
    for (int r = 0; r < kStateRowCount; ++r) bins.rows[r] = comp.rows[r];
    bins.aspect = comp.aspect;
    bins.lastDt = comp.lastDt;
    bins.preset = comp.preset;
    bins.outputSize[0] = std::max(width, 1);
    bins.outputSize[1] = std::max(height, 1);
    DrawTileBins(binProgram_, quad, tileBins_, bins);
    comp.tileBins = tileBins_.Texture();
  }
  gl::ShaderProgram* program = binned ? &binnedRenderProgram_ : &allPiecesProgram_;
  gl::ShaderProgram* shaped = binned ? ShapeProgram(comp.preset->mShape, mayCompileShape) : nullptr;
  DrawComposite(shaped ? *shaped : *program, quad, comp);
  if (!shaped) return;
  shaped->MarkDrawn();
  if (binnedRenderProgram_.Drawn() || scratchFramebuffer == 0) return;
  // The program of every shape once, into one texel of the scratch target.
  CompositeValues warm = comp;
  warm.framebuffer = scratchFramebuffer;
  warm.viewport[0] = warm.viewport[1] = 0;
  warm.viewport[2] = warm.viewport[3] = 1;
  DrawComposite(binnedRenderProgram_, quad, warm);
  binnedRenderProgram_.MarkDrawn();
  glViewport(comp.viewport[0], comp.viewport[1], comp.viewport[2], comp.viewport[3]);
}

void DebrisSystem::ReleaseTargets() {
  for (auto& pair : rows_)
    for (auto& row : pair) row.Release();
  for (auto& atlas : atlas_) atlas.Release();
  tileBins_.Release();
  current_ = 0;
}

void DebrisSystem::ReleasePrograms() {
  simProgram_.Release();
  atlasProgram_.Release();
  allPiecesProgram_.Release();
  binProgram_.Release();
  binnedRenderProgram_.Release();
  for (gl::ShaderProgram& program : shapePrograms_) program.Release();
  shapeFailed_.fill(false);
}

void DebrisSystem::Release() {
  ReleasePrograms();
  ReleaseTargets();
  failed_ = false;
}

}  // namespace orvo::debris
