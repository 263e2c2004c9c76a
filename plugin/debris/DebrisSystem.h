// The debris particle system of one instance: its programs (compiled together
// once per GL context), the 96 x 1 state rows and the atlas, each a pair
// sharing one current index, the tile bins of the compositing, the frame
// counter and the debris clock.
#pragma once

#include <array>
#include <string>

#include "debris/DebrisPasses.h"
#include "debris/DebrisParams.h"
#include "gl/RenderTarget.h"
#include "gl/ScreenQuad.h"
#include "gl/ShaderProgram.h"

namespace orvo::debris {

// What the frame pipeline hands over each debris frame.
struct DebrisFrame {
  unsigned fxTex = 0;  // debris intermediate with this frame's main pass
  int fxWidth = 0, fxHeight = 0;
  unsigned physField = 0;
  unsigned maskField = 0;
  unsigned motionField = 0;  // 0 when the framework does not own the motion parameters
  float frameDt = 1.0f / 60.0f;
  DebrisParams params;       // sanitised
  int defaultRow = 6;        // the effect's row for "Auto"
  unsigned framebuffer = 0;  // the host's, captured before the main pass was redirected
  int viewport[4] = {0, 0, 1, 1};
  // A frame that may compile the compositing of the material's shape (an
  // instance's first frame, which compiles its programs anyway), and a small
  // RGBA8 target's framebuffer where the compositing of every shape is then
  // drawn once too, to stand in without a compile for the shapes of later
  // material moves (0: none).
  bool mayCompileShape = false;
  unsigned scratchFramebuffer = 0;
};

inline constexpr int kShapeCount = 9;

// The fragment programs of the system, as the test seam names them.
enum class DebrisProgram { Simulation, Atlas, AllPieces, Bins, BinnedRender };
inline constexpr int kDebrisProgramCount = 5;

// What a warm-up draw of the debris programs reads and writes: textures of
// the formats the real passes see, and an RGBA8 framebuffer for the
// compositing in place of the host's.
struct DebrisWarmUp {
  unsigned fxTex = 0;  // an RGBA8 texture standing in for the debris intermediate
  unsigned physField = 0;
  unsigned maskField = 0;
  unsigned motionField = 0;               // 0 when the framework does not own the motion parameters
  unsigned framebuffer = 0;               // a small RGBA8 scratch target's framebuffer
  int outputWidth = 1, outputHeight = 1;  // the output rectangle (sizes the tile bins)
};

// The values every pass of one debris draw-through reads, from which the
// inputs of the simulation, atlas, tile bins and compositing are built.
struct DebrisSources {
  unsigned fxTex = 0;
  unsigned physField = 0;
  unsigned maskField = 0;
  unsigned motionField = 0;  // 0 when the framework does not own the motion parameters
  const MaterialPreset* preset = nullptr;
  float aspect = 1.7778f;
  float dt = 1.0f / 60.0f;
  float amount = 0.35f;
  float inertia = 1.0f;
  float seed = 1.0f;
  float collide = 1.0f;
  float ground = 1.0f;
  float ptime = 0.0f;
  unsigned framebuffer = 0;        // where the compositing draws
  int viewport[4] = {0, 0, 1, 1};  // ... and over which rectangle
  int outputSize[2] = {1, 1};      // the output rectangle's size, for the tile bins
};

// The inputs of the four passes: the simulation reads the current rows and
// writes the next ones, which the atlas capture, the tile bins and the
// compositing then read with the new atlas.
struct DebrisPassInputs {
  SimulationValues sim;
  gl::RenderTarget* nextRows[kStateRowCount] = {};
  AtlasValues atlas;
  const gl::RenderTarget* nextAtlas = nullptr;
  TileBinValues bins;
  CompositeValues comp;
};

class DebrisSystem {
 public:
  DebrisSystem() = default;
  ~DebrisSystem() = default;  // GL names go in Release(), with the context current
  DebrisSystem(const DebrisSystem&) = delete;
  DebrisSystem& operator=(const DebrisSystem&) = delete;

  // Compiles the programs once (a failure of the simulation, atlas or
  // all-pieces rendering is kept until Release; failing tile-bin programs
  // leave the all-pieces rendering in use) and makes the state rows and the
  // atlas once, cleared. False when anything needed is missing.
  bool Ensure();
  // Simulation, atlas capture, flip, tile bins, compositing into frame.framebuffer.
  void Run(const DebrisFrame& frame, const gl::ScreenQuad& quad);
  // Before debris is first switched on: builds the programs (a call of its own), then draws the
  // next one not drawn yet in this context once, into state targets made for the draw and
  // released after it, so that the driver compiles their machine code now instead of on the
  // first debris frame, which then starts from the same state as without. False when there was
  // nothing to do (every program already drawn in this context, debris has run, or the build
  // failed).
  bool WarmUp(const DebrisWarmUp& in, const gl::ScreenQuad& quad);
  // GL clean-up: programs, state rows, atlas and tile bins released, the row
  // index back to 0 and the failed flag cleared. The frame counter and the
  // debris clock keep their values.
  void Release();

  bool Failed() const { return failed_; }
  bool ProgramsReady() const { return simProgram_.IsReady(); }
  int FrameCounter() const { return frameCounter_; }
  float Clock() const { return ptime_; }
  int CurrentIndex() const { return current_; }
  const gl::RenderTarget& Row(int row) const { return rows_[row][current_]; }
  const gl::RenderTarget& Atlas() const { return atlas_[current_]; }
  const gl::RenderTarget& PreviousAtlas() const { return atlas_[1 - current_]; }

  // Test seam: a program is compiled from this text instead (null: its own).
  void ReplaceProgramTextForTesting(DebrisProgram program, const char* text) {
    replacedText_[static_cast<int>(program)] = text;
  }
  // Test seam: composite with the program that visits all 96 pieces per pixel
  // (also the fallback when the tile bins or their programs cannot be made).
  void VisitAllPiecesForTesting(bool on) { allPiecesForTesting_ = on; }
  const gl::RenderTarget& TileBins() const { return tileBins_; }
  // How many one-shape compositing programs have drawn in this context.
  int ShapeProgramsDrawn() const {
    int drawn = 0;
    for (const gl::ShaderProgram& program : shapePrograms_)
      drawn += program.IsReady() && program.Drawn() ? 1 : 0;
    return drawn;
  }

 private:
  std::string Text(DebrisProgram program, const std::string& own) const;
  // The passes' inputs over the current rows and atlas (the same for a real
  // frame and a warm-up draw, so that both meet the same driver state).
  DebrisPassInputs PassInputs(const DebrisSources& in);
  // Simulation and atlas capture into the next rows and atlas, each program
  // then marked drawn in the context.
  void Simulate(const DebrisPassInputs& v, const gl::ScreenQuad& quad);
  bool EnsurePrograms();
  bool EnsureTargets();
  bool EnsureTileBins(int outputWidth, int outputHeight);
  // The tile bins, then the compositing that visits each tile's pieces; the
  // program that visits all pieces when the bins cannot be made.
  void Composite(DebrisPassInputs& v, const gl::ScreenQuad& quad, bool mayCompileShape,
                 unsigned scratchFramebuffer);
  // The binned compositing of one shape: drawn before, or built now when
  // `mayCompile`; null otherwise (the program of every shape draws instead,
  // the same pixels) or when it does not build.
  gl::ShaderProgram* ShapeProgram(int shape, bool mayCompile);
  void ReleasePrograms();
  void ReleaseTargets();

  gl::ShaderProgram simProgram_;
  gl::ShaderProgram atlasProgram_;
  gl::ShaderProgram allPiecesProgram_;     // the rendering: every piece at every pixel
  gl::ShaderProgram binProgram_;           // the tile bins ...
  gl::ShaderProgram binnedRenderProgram_;  // ... and the rendering that reads them
  std::array<gl::ShaderProgram, kShapeCount> shapePrograms_;  // ... for one shape each
  std::array<bool, kShapeCount> shapeFailed_{};
  bool failed_ = false;
  const char* replacedText_[kDebrisProgramCount] = {};
  bool allPiecesForTesting_ = false;

  gl::RenderTarget rows_[kStateRowCount][2];
  gl::RenderTarget atlas_[2];
  gl::RenderTarget tileBins_;  // GL_RGBA32UI, a texel per kTilePixels-square tile of the output
  int current_ = 0;
  int frameCounter_ = 0;  // n
  float ptime_ = 0.0f;    // seconds, wraps at 4096
};

// (n mod 9973) x 0.61803 + 1, the per-frame seed of the simulation.
float SimulationSeed(int frameCounter);

}  // namespace orvo::debris
