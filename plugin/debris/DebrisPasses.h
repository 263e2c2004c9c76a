// The four debris passes, one function each (defined beside its fragment
// program). Each draws one quad and leaves every binding as it found it, with
// GL_TEXTURE0 active and no program current.
#pragma once

#include <array>

#include "debris/MaterialPresets.h"
#include "gl/RenderTarget.h"
#include "gl/ScreenQuad.h"
#include "gl/ShaderProgram.h"

namespace orvo::debris {

inline constexpr int kPieceCount = 96;
inline constexpr int kStateRowCount = 4;
inline constexpr int kAtlasWidth = 384;   // 12 tiles of 32 texels
inline constexpr int kAtlasHeight = 256;  // 8 tiles of 32 texels

// The texture unit of each state row a pass reads; kNoUnit for a row it does not.
inline constexpr int kNoUnit = -1;
using StateRowUnits = std::array<int, kStateRowCount>;

// Each pass's units: the state rows and its other inputs.
inline constexpr StateRowUnits kSimulationRowUnits = {1, 2, 3, 7};
inline constexpr StateRowUnits kAtlasRowUnits = {2, kNoUnit, 3, kNoUnit};
inline constexpr StateRowUnits kTileBinRowUnits = {0, 1, 2, 3};
inline constexpr StateRowUnits kCompositeRowUnits = {2, 3, 4, 5};

// The sampler uniforms of each pass's program, set once after it links.
void SetSimulationSamplers(gl::ShaderProgram& program);
void SetAtlasSamplers(gl::ShaderProgram& program);
void SetTileBinSamplers(gl::ShaderProgram& program);
void SetCompositeSamplers(gl::ShaderProgram& program);  // both compositing programs
// s0Tex to s3Tex pointing at the units of a pass's rows.
void SetStateRowSamplers(gl::ShaderProgram& program, const StateRowUnits& units);

// The state rows bound on their units for a pass (its samplers point at
// them since link); unbound when it goes out of scope.
class StateRowBinding {
 public:
  StateRowBinding(const unsigned (&rows)[kStateRowCount], const StateRowUnits& units);
  ~StateRowBinding();
  StateRowBinding(const StateRowBinding&) = delete;
  StateRowBinding& operator=(const StateRowBinding&) = delete;

 private:
  StateRowUnits units_;
};

// Binds the rows a pass reads; the result unbinds them.
[[nodiscard]] inline StateRowBinding BindStateRows(const unsigned (&rows)[kStateRowCount],
                                                   const StateRowUnits& units) {
  return StateRowBinding(rows, units);
}

struct SimulationValues {
  unsigned fxTex = 0;                  // this frame's main-pass result
  unsigned rows[kStateRowCount] = {};  // current state rows
  unsigned physField = 0;
  unsigned maskField = 0;
  unsigned motionField = 0;  // the mask field when useMotion is false
  bool useMotion = false;
  float dt = 1.0f / 60.0f;  // frame step, seconds
  float amount = 0.35f;
  float inertia = 1.0f;
  float seed = 1.0f;
  float aspect = 1.7778f;
  float collide = 1.0f;  // "Collide", scales the preset's mCollide
  float ground = 1.0f;   // "Ground"
  const MaterialPreset* preset = nullptr;
};
// Four draws, stage 0..3, each into the matching target of `next`.
void DrawSimulation(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                    gl::RenderTarget* const next[kStateRowCount], const SimulationValues& values);

struct AtlasValues {
  unsigned fxTex = 0;
  unsigned prevAtlas = 0;              // current atlas
  unsigned rows[kStateRowCount] = {};  // new state rows (0 and 2 are read)
  float aspect = 1.7778f;
};
void DrawAtlasCapture(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                      const gl::RenderTarget& target, const AtlasValues& values);

// The output is cut into square tiles of this many pixels; one bin texel each.
inline constexpr int kTilePixels = 16;

// The uniforms of a piece's reach (aspect, lastDt, mStretch, mExpand, mFlutA):
// the tile bins and the compositing must see the same, or a bin misses a
// piece the compositing would draw.
void SetPieceReachUniforms(gl::ShaderProgram& program, float aspect, float lastDt,
                           const MaterialPreset& preset);

struct TileBinValues {
  unsigned rows[kStateRowCount] = {};  // new state rows
  float aspect = 1.7778f;
  float lastDt = 1.0f / 60.0f;
  const MaterialPreset* preset = nullptr;
  int outputSize[2] = {1, 1};  // pixels of the output rectangle
};
// One texel per tile into `bins` (GL_RGBA32UI, tiles across x tiles down):
// the pieces that may touch a pixel of the tile, as bits 0..95 of r, g, b.
void DrawTileBins(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                  const gl::RenderTarget& bins, const TileBinValues& values);

struct CompositeValues {
  unsigned fxTex = 0;
  unsigned atlas = 0;                  // new atlas
  unsigned rows[kStateRowCount] = {};  // new state rows
  float aspect = 1.7778f;
  float ptime = 0.0f;  // debris clock, seconds
  float lastDt = 1.0f / 60.0f;
  const MaterialPreset* preset = nullptr;
  unsigned framebuffer = 0;        // the host's, as bound before the main pass
  int viewport[4] = {0, 0, 1, 1};  // the output rectangle
  unsigned tileBins = 0;           // the tile bins; 0 for the program that visits every piece
};
void DrawComposite(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                   const CompositeValues& values);

}  // namespace orvo::debris
