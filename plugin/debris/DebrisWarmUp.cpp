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
  Simulate(v, quad);
  // The compositing a frame draws when no shape's own program has drawn yet.
  Composite(v, quad, false, 0);
  // The state textures are made, cleared, on the first debris frame, as
  // without the warm-up; targets of the same formats and sizes meet the code
  // compiled now.
  ReleaseTargets();
  return true;
}

}  // namespace orvo::debris
