// The debris programs drawn once before debris is first switched on.
#include "debris/DebrisSystem.h"
#include "gl/GL.h"

namespace orvo::debris {

bool DebrisSystem::WarmUp(const DebrisWarmUp& in, const gl::ScreenQuad& quad) {
  if (!EnsurePrograms()) return false;
  // The compositing a debris frame will draw: through the tile bins when
  // their programs built, else the one that visits every piece.
  const bool binned = binProgram_.IsReady() && binnedRenderProgram_.IsReady();
  gl::ShaderProgram& render = binned ? binnedRenderProgram_ : allPiecesProgram_;
  if (simProgram_.Drawn() && atlasProgram_.Drawn() && (!binned || binProgram_.Drawn()) &&
      render.Drawn())
    return false;
  // Once debris has run, its programs have been drawn; its state is never touched here.
  if (atlas_[0].Exists()) return false;
  if (!EnsureTargets() || (binned && !EnsureTileBins(in.outputWidth, in.outputHeight))) {
    ReleaseTargets();
    return false;
  }
  const MaterialPreset& preset = kMaterialPresets[PresetRowFor(1.0f, 0)];
  const int next = 1 - current_;

  SimulationValues sim;
  sim.fxTex = in.fxTex;
  for (int r = 0; r < kStateRowCount; ++r) sim.rows[r] = rows_[r][current_].Texture();
  sim.physField = in.physField;
  sim.maskField = in.maskField;
  sim.useMotion = in.motionField != 0;
  sim.motionField = sim.useMotion ? in.motionField : in.maskField;
  sim.preset = &preset;
  gl::RenderTarget* targets[kStateRowCount] = {&rows_[0][next], &rows_[1][next], &rows_[2][next],
                                               &rows_[3][next]};
  DrawSimulation(simProgram_, quad, targets, sim);

  AtlasValues atlas;
  atlas.fxTex = in.fxTex;
  atlas.prevAtlas = atlas_[current_].Texture();
  for (int r = 0; r < kStateRowCount; ++r) atlas.rows[r] = rows_[r][next].Texture();
  DrawAtlasCapture(atlasProgram_, quad, atlas_[next], atlas);

  if (binned) {
    TileBinValues bins;
    for (int r = 0; r < kStateRowCount; ++r) bins.rows[r] = rows_[r][next].Texture();
    bins.preset = &preset;
    bins.outputSize[0] = in.outputWidth;
    bins.outputSize[1] = in.outputHeight;
    DrawTileBins(binProgram_, quad, tileBins_, bins);
  }

  CompositeValues comp;
  comp.fxTex = in.fxTex;
  comp.atlas = atlas_[next].Texture();
  for (int r = 0; r < kStateRowCount; ++r) comp.rows[r] = rows_[r][next].Texture();
  comp.preset = &preset;
  comp.framebuffer = in.framebuffer;
  comp.viewport[2] = comp.viewport[3] = 1;
  if (binned) comp.tileBins = tileBins_.Texture();
  DrawComposite(render, quad, comp);

  simProgram_.MarkDrawn();
  atlasProgram_.MarkDrawn();
  if (binned) binProgram_.MarkDrawn();
  render.MarkDrawn();
  // The state textures are made, cleared, on the first debris frame, as
  // without the warm-up; targets of the same formats and sizes meet the code
  // compiled now.
  ReleaseTargets();
  return true;
}

}  // namespace orvo::debris
