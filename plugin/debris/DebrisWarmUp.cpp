// The debris programs linked, then drawn once each before debris is first
// switched on, one a call, so that no frame pays for all of them.
#include "debris/DebrisSystem.h"
#include "gl/GL.h"

namespace orvo::debris {

bool DebrisSystem::WarmUp(const DebrisWarmUp& in, const gl::ScreenQuad& quad) {
  // Once debris has run, its programs have been drawn; its state is never touched here.
  if (failed_ || atlas_[0].Exists()) return false;
  // Linking the five programs is a call's work of its own.
  if (!simProgram_.IsReady()) {
    EnsurePrograms();
    return true;
  }
  // The compositing a debris frame will draw: through the tile bins when
  // their programs built, else the one that visits every piece.
  const bool binned = binProgram_.IsReady() && binnedRenderProgram_.IsReady();
  gl::ShaderProgram& render = binned ? binnedRenderProgram_ : allPiecesProgram_;
  gl::ShaderProgram* const order[] = {&simProgram_, &atlasProgram_,
                                      binned ? &binProgram_ : nullptr, &render};
  gl::ShaderProgram* next = nullptr;
  for (gl::ShaderProgram* program : order)
    if (program && !program->Drawn() && !next) next = program;
  if (!next) return false;
  // State targets of the formats and sizes of a real frame's, made for this
  // draw and released after it: the first debris frame makes its own,
  // cleared, as without the warm-up, and debris that stays off keeps none.
  if (!EnsureTargets() || (binned && !EnsureTileBins(in.outputWidth, in.outputHeight))) {
    ReleaseTargets();
    return false;
  }
  DebrisSources sources;
  sources.fxTex = in.fxTex;
  sources.physField = in.physField;
  sources.maskField = in.maskField;
  sources.motionField = in.motionField;
  sources.preset = &kMaterialPresets[PresetRowFor(1.0f, 0)];
  sources.framebuffer = in.framebuffer;
  sources.outputSize[0] = in.outputWidth;
  sources.outputSize[1] = in.outputHeight;
  DebrisPassInputs v = PassInputs(sources);
  if (next == &simProgram_) {
    DrawSimulation(simProgram_, quad, v.nextRows, v.sim);
  } else if (next == &atlasProgram_) {
    DrawAtlasCapture(atlasProgram_, quad, *v.nextAtlas, v.atlas);
  } else if (next == &binProgram_) {
    DrawTileBins(binProgram_, quad, tileBins_, v.bins);
  } else {
    // The compositing a frame draws when no shape's own program has drawn yet.
    if (binned) v.comp.tileBins = tileBins_.Texture();
    DrawComposite(render, quad, v.comp);
  }
  next->MarkDrawn();
  ReleaseTargets();
  return true;
}

}  // namespace orvo::debris
