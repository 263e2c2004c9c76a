/*
 * Steps the particles on the GPU once per debris frame and draws them over the host's output.
 * Ensure has to succeed before Run, which advances the counter and clock, builds the inputs of the
 * passes, simulates from the current rows into the other ones, flips the index and composites from
 * the new state. Rows and atlases share that one index, so they are created, flipped and released
 * together. Failures of the tile bins or of a one-shape program only select a slower or more
 * general program, while a failure of the essential programs lasts until Release.
 */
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

// Below 4096 a float still resolves about 0.00024 s, so a 1/60 s step keeps adding up properly; an
// unbounded clock would slowly lose it.
constexpr float kClockWrap = 4096.0f;
constexpr float kFallbackAspect = 1.7778f;

// Restores the framebuffer binding but not the viewport, which EnsureTargets puts back after its
// last clear.
void Clear(const gl::RenderTarget& target) {
  gl::ScopedFBOBinding bind(target.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
  glViewport(0, 0, target.Width(), target.Height());
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

// The compositing compiled to visit every piece for every pixel.
std::string AllPiecesText() {
  // GLSL wants #version ahead of the other directives, so the switch is inserted behind it.
  return gl::WithDefinesAfterVersion(orvo::glsl::kDebrisRenderFS,
                                     gl::SwitchLine("FX_TILE_BINS", false));
}

}  // namespace

// The modulo keeps the seed between 1 and about 6164, where a float still holds its fraction.
// Counter 2 gives 2.23606, and counter 9973 gives 1 again.
float SimulationSeed(int frameCounter) {
  return static_cast<float>(frameCounter % 9973) * 0.61803f + 1.0f;
}

// The replacement is a kept pointer, not a copy, so its text must stay alive until the program
// compiles.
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
  // Without this latch, a program that does not compile would be compiled again on each call.
  if (failed_) return false;
  // The bin programs are left out of this test on purpose: if they failed, asking for them here
  // would rebuild everything on each call.
  if (simProgram_.IsReady() && atlasProgram_.IsReady() && allPiecesProgram_.IsReady()) return true;
  using orvo::glsl::kPassVS;
  const bool ok =
      simProgram_.Compile(kPassVS, Text(DebrisProgram::Simulation, orvo::glsl::kDebrisSimFS)) &&
      atlasProgram_.Compile(kPassVS, Text(DebrisProgram::Atlas, orvo::glsl::kDebrisAtlasFS)) &&
      allPiecesProgram_.Compile(kPassVS, Text(DebrisProgram::AllPieces, AllPiecesText()));
  if (!ok) {
    ReleasePrograms();
    failed_ = true;
    gl::ReportDegradation("Debris",
                          "its simulation, atlas or compositing program did not "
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
  // Bins are no use without the program that reads them, so one failure drops both.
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
  // Rounds up so that a partial tile at the edge gets its texel: 1920 x 1080 gives 120 x 68, as
  // 1080 / 16 is 67.5.
  const int across = (std::max(outputWidth, 1) + kTilePixels - 1) / kTilePixels;
  const int down = (std::max(outputHeight, 1) + kTilePixels - 1) / kTilePixels;
  // Compares tile counts, not pixels, so a change of height from 1080 to 1088 keeps the texture.
  if (tileBins_.Exists() && tileBins_.Width() == across && tileBins_.Height() == down) return true;
  tileBins_.Release();
  if (tileBins_.Create(across, down, GL_RGBA32UI)) return true;
  gl::ReportDegradation("Debris tile bins",
                        "their texture cannot be made; the compositing visits every piece");
  return false;
}

bool DebrisSystem::EnsureTargets() {
  // One missing target remakes them all, since a surviving half would not match the state of the
  // new ones.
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
  // Both halves are cleared because the first simulation and atlas capture read the current ones
  // before a pass has written them.
  if (ok) {
    for (auto& pair : rows_)
      for (auto& row : pair) Clear(row);
    for (auto& atlas : atlas_) Clear(atlas);
    current_ = 0;
  } else {
    ReleaseTargets();  // tried again on the next debris frame
    gl::ReportDegradation("Debris",
                          "its state rows or atlas cannot be made; tried again each frame");
  }
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  return ok;
}

// Must run before current_ flips. With current_ 0, the simulation reads index 0 and writes index
// 1, and the later passes read index 1. The result holds texture names and target pointers, so it
// stays valid across the flip.
DebrisPassInputs DebrisSystem::PassInputs(const DebrisSources& in) {
  DebrisPassInputs v;
  const int next = 1 - current_;
  SimulationValues& sim = v.sim;
  sim.fxTex = in.fxTex;
  for (int r = 0; r < kStateRowCount; ++r) {
    sim.rows[r] = rows_[r][current_].Texture();
    v.nextRows[r] = &rows_[r][next];
  }
  sim.physField = in.physField;
  sim.maskField = in.maskField;
  sim.useMotion = in.motionField != 0;
  sim.motionField = sim.useMotion ? in.motionField : in.maskField;
  sim.dt = in.dt;
  sim.amount = in.amount;
  sim.inertia = in.inertia;
  sim.seed = in.seed;
  sim.aspect = in.aspect;
  sim.collide = in.collide;
  sim.ground = in.ground;
  sim.preset = in.preset;

  AtlasValues& atlas = v.atlas;
  atlas.fxTex = in.fxTex;
  atlas.prevAtlas = atlas_[current_].Texture();
  for (int r = 0; r < kStateRowCount; ++r) atlas.rows[r] = rows_[r][next].Texture();
  atlas.aspect = in.aspect;
  v.nextAtlas = &atlas_[next];

  TileBinValues& bins = v.bins;
  for (int r = 0; r < kStateRowCount; ++r) bins.rows[r] = rows_[r][next].Texture();
  bins.aspect = in.aspect;
  bins.lastDt = in.dt;
  bins.preset = in.preset;
  bins.outputSize[0] = std::max(in.outputSize[0], 1);
  bins.outputSize[1] = std::max(in.outputSize[1], 1);

  CompositeValues& comp = v.comp;
  comp.fxTex = in.fxTex;
  comp.atlas = atlas_[next].Texture();
  for (int r = 0; r < kStateRowCount; ++r) comp.rows[r] = rows_[r][next].Texture();
  comp.aspect = in.aspect;
  comp.ptime = in.ptime;
  comp.lastDt = in.dt;
  comp.preset = in.preset;
  comp.framebuffer = in.framebuffer;
  for (int k = 0; k < 4; ++k) comp.viewport[k] = in.viewport[k];
  return v;
}

// The order matters: the atlas capture reads the rows that the simulation has just written.
void DebrisSystem::Simulate(const DebrisPassInputs& v, const gl::ScreenQuad& quad) {
  DrawSimulation(simProgram_, quad, v.nextRows, v.sim);
  simProgram_.MarkDrawn();
  DrawAtlasCapture(atlasProgram_, quad, *v.nextAtlas, v.atlas);
  atlasProgram_.MarkDrawn();
}

void DebrisSystem::Run(const DebrisFrame& f, const gl::ScreenQuad& quad) {
  const float aspect = f.fxHeight >= 1
                           ? static_cast<float>(f.fxWidth) / static_cast<float>(f.fxHeight)
                           : kFallbackAspect;
  // A NaN added to ptime_ would stay there for good, so a non-finite step becomes 1/60 s.
  const float dt = std::isfinite(f.frameDt) ? f.frameDt : 1.0f / 60.0f;
  // Starts again at 0 because signed overflow is undefined.
  frameCounter_ = frameCounter_ == INT_MAX ? 0 : frameCounter_ + 1;
  ptime_ = std::fmod(ptime_ + dt, kClockWrap);

  DebrisSources in;
  in.fxTex = f.fxTex;
  in.physField = f.physField;
  in.maskField = f.maskField;
  in.motionField = f.motionField;
  in.preset = &kMaterialPresets[PresetRowFor(f.params.material, f.defaultRow)];
  in.aspect = aspect;
  in.dt = dt;
  in.amount = f.params.amount;
  in.inertia = f.params.inertia;
  in.seed = SimulationSeed(frameCounter_);
  in.collide = f.params.collide;
  in.ground = f.params.ground;
  in.ptime = ptime_;
  in.framebuffer = f.framebuffer;
  for (int k = 0; k < 4; ++k) in.viewport[k] = f.viewport[k];
  in.outputSize[0] = f.viewport[2];
  in.outputSize[1] = f.viewport[3];
  DebrisPassInputs v = PassInputs(in);
  Simulate(v, quad);
  // Composite works from v, not from current_, so flipping here does not change what it reads;
  // Row() and Atlas() now return the new state.
  current_ = 1 - current_;
  Composite(v, quad, f.mayCompileShape, f.scratchFramebuffer);
}

gl::ShaderProgram* DebrisSystem::ShapeProgram(int shape, bool mayCompile) {
  if (shape < 0 || shape >= kShapeCount || shapeFailed_[shape]) return nullptr;
  gl::ShaderProgram& program = shapePrograms_[shape];
  // Being linked is not enough: the driver may finish its compile at the first draw, so an undrawn
  // program is returned only on a frame that may compile.
  if (program.IsReady() && program.Drawn()) return &program;
  if (!mayCompile) return nullptr;
  if (!program.IsReady()) {
    // Built from the binned text, so a test replacement of that text reaches the one-shape
    // programs too. Shape 3 adds "#define FX_SHAPE 3".
    const std::string text =
        gl::WithDefinesAfterVersion(Text(DebrisProgram::BinnedRender, orvo::glsl::kDebrisRenderFS),
                                    "#define FX_SHAPE " + std::to_string(shape) + "\n");
    if (!program.Compile(orvo::glsl::kPassVS, text.c_str())) {
      program.Release();
      shapeFailed_[shape] = true;
      gl::ReportDegradation("Debris compositing for shape " + std::to_string(shape),
                            "it did not link; the compositing of every shape draws those frames");
      return nullptr;
    }
    SetCompositeSamplers(program);
  }
  return &program;
}

void DebrisSystem::Composite(DebrisPassInputs& v, const gl::ScreenQuad& quad, bool mayCompileShape,
                             unsigned scratchFramebuffer) {
  CompositeValues& comp = v.comp;
  // EnsureTileBins comes last so that the texture is made only when both programs can use it.
  const bool binned = !allPiecesForTesting_ && binProgram_.IsReady() &&
                      binnedRenderProgram_.IsReady() &&
                      EnsureTileBins(v.bins.outputSize[0], v.bins.outputSize[1]);
  if (binned) {
    DrawTileBins(binProgram_, quad, tileBins_, v.bins);
    binProgram_.MarkDrawn();
    // Otherwise tileBins stays 0, and DrawComposite skips the tile uniforms.
    comp.tileBins = tileBins_.Texture();
  }
  gl::ShaderProgram* program = binned ? &binnedRenderProgram_ : &allPiecesProgram_;
  // One-shape programs read the bins, so they are considered only when the bins were drawn.
  gl::ShaderProgram* shaped = binned ? ShapeProgram(comp.preset->mShape, mayCompileShape) : nullptr;
  gl::ShaderProgram& drawn = shaped ? *shaped : *program;
  DrawComposite(drawn, quad, comp);
  drawn.MarkDrawn();
  // Goes on only when a one-shape program drew this frame and the general one has not yet drawn in
  // this context; MarkDrawn below makes that happen once.
  if (!shaped || binnedRenderProgram_.Drawn() || scratchFramebuffer == 0) return;
  // The program of every shape once, into one texel of the scratch target.
  CompositeValues warm = comp;
  warm.framebuffer = scratchFramebuffer;
  warm.viewport[0] = warm.viewport[1] = 0;
  warm.viewport[2] = warm.viewport[3] = 1;
  DrawComposite(binnedRenderProgram_, quad, warm);
  binnedRenderProgram_.MarkDrawn();
  // The scoped bindings do not cover the viewport, so the one-texel rectangle is replaced by the
  // output's, as a plain compositing leaves it.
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
  // Lets a shape that failed be tried again with the next set of programs.
  shapeFailed_.fill(false);
}

void DebrisSystem::Release() {
  ReleasePrograms();
  ReleaseTargets();
  // Cleared here and not in ReleasePrograms, which EnsurePrograms also uses to clean up after a
  // failure.
  failed_ = false;
}

}  // namespace orvo::debris
