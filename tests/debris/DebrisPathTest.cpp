// The debris path of the frame: when it runs, what it leaves out, how it falls
// back, and that the compositing is the main pass where no piece lives.
#include <gtest/gtest.h>

#include "DebrisTestSupport.h"
#include "gl/GL.h"

namespace orvo::debris::test {
namespace {

using fx::OutputPath;
using orvo::test::MaxDifference;

class DebrisPath : public orvo::test::GLTest {};

TEST_F(DebrisPath, OffRunsNothingAndMatchesTheFrameWithoutDebris) {
  struct Case {
    const char* name;
    float material, amount;
  } const cases[] = {
      {"None with Debris 1", kNone, 1.0f},
      {"Sparks with Debris 0", kSparks, 0.0f},
      {"Solid with Debris at the threshold", kSolid, 0.001f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DebrisRig rig(64, 36, c.material, c.amount);
    DebrisRig plain(64, 36, kNone, 0.0f);
    ASSERT_TRUE(rig.Ok() && plain.Ok());
    for (int k = 0; k < 6; ++k) {
      rig.Moving(1);
      plain.Moving(1);
      EXPECT_EQ(rig.Rig().Effect().LastFrame().path, OutputPath::Direct);
      ASSERT_EQ(MaxDifference(rig.Output(), plain.Output()), 0) << "frame " << k;
    }
    // The programs are built ahead by then; nothing of the state is kept.
    EXPECT_TRUE(rig.System().ProgramsReady() || rig.System().Failed());
    EXPECT_FALSE(rig.System().Atlas().Exists()) << "state made while debris is off";
    EXPECT_EQ(rig.System().FrameCounter(), 0);
    EXPECT_EQ(rig.System().Clock(), 0.0f);
    EXPECT_EQ(rig.Rig().Effect().DebrisTarget().record, nullptr);
  }
}

TEST_F(DebrisPath, WithoutLivePiecesTheCompositeIsTheMainPassScaledToTheViewport) {
  struct Case {
    const char* name;
    float renderScale;
    int mainW, mainH;
  } const cases[] = {
      {"full size", 1.0f, 64, 36},
      {"50 % fills the whole output", 3.0f, 32, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A still figure never moves an edge, so no piece is ever born.
    DebrisRig rig(64, 36, kSolid, 1.0f);
    DebrisRig plain(64, 36, kNone, 0.0f);
    ASSERT_TRUE(rig.Ok() && plain.Ok());
    rig.Set("Render_Scale", c.renderScale);
    plain.Set("Render_Scale", c.renderScale);
    for (int k = 0; k < 4; ++k) {
      rig.Still(1);
      plain.Still(1);
    }
    const FrameValues& f = rig.Rig().Effect().LastFrame();
    EXPECT_EQ(f.path, OutputPath::Debris);
    EXPECT_EQ(f.mainWidth, c.mainW);
    EXPECT_EQ(f.mainHeight, c.mainH);
    EXPECT_EQ(rig.System().FrameCounter(), 4);
    for (const Piece& p : rig.ReadPieces()) ASSERT_EQ(p.Life(), 0.0f);
    const Image out = rig.Output();
    EXPECT_LE(MaxDifference(out, plain.Output()), 1);
    // The figure reaches the top rows of the output, scaled, not a corner.
    int opaqueTop = 0;
    for (int x = 0; x < 64; ++x) opaqueTop += out.At(x, 20)[3] > 0 ? 1 : 0;
    EXPECT_GT(opaqueTop, 0);
  }
}

TEST_F(DebrisPath, CompositeDrawsIntoTheHostFramebufferOverTheOutputRectangle) {
  DebrisRig rig(64, 36, kSparks, 1.0f);
  ASSERT_TRUE(rig.Ok());
  rig.Moving(3);
  hostkit::HostFramebuffer other;
  ASSERT_TRUE(other.Create(64, 36));
  // The host draws into its own framebuffer, over a rectangle inside it, with
  // a marker colour around it.
  hostkit::HostFramebuffer host;
  ASSERT_TRUE(host.Create(80, 50));
  hostkit::InputTexture input;
  const Image picture = Figure(64, 36, rig.figureX);
  input.Upload(picture.rgba.data(), 64, 36, hostkit::RowOrder::BottomUp);
  glBindFramebuffer(GL_FRAMEBUFFER, host.Framebuffer());
  glViewport(0, 0, 80, 50);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glViewport(8, 6, 64, 36);
  FFGLTextureStruct record = input.Record();
  FFGLTextureStruct* inputs[1] = {&record};
  ProcessOpenGLStruct frame{1, inputs, host.Framebuffer()};
  rig.Rig().Effect().SetTime(rig.time);
  ASSERT_EQ(rig.Rig().Effect().ProcessOpenGL(&frame), FF_SUCCESS);
  EXPECT_EQ(rig.Rig().Effect().LastFrame().path, OutputPath::Debris);
  GLint bound = 0, viewport[4] = {};
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(static_cast<unsigned>(bound), host.Framebuffer());
  EXPECT_EQ(viewport[0], 8);
  EXPECT_EQ(viewport[1], 6);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 36);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const Image out = orvo::test::ReadFramebuffer(host);
  // Outside the rectangle the marker is untouched; inside, the frame replaced it.
  for (const auto& xy : {std::pair{2, 2}, std::pair{79, 49}, std::pair{7, 20}, std::pair{40, 42}})
    EXPECT_EQ(out.At(xy.first, xy.second)[2], 255) << xy.first << "," << xy.second;
  EXPECT_EQ(out.At(9, 7)[2], 0) << "transparent ground drawn inside";
  EXPECT_EQ(out.At(71, 41)[2], 0);
}

TEST_F(DebrisPath, ACompileFailureSwitchesDebrisOffForTheContext) {
  DebrisRig rig(64, 36, kSolid, 1.0f);
  DebrisRig plain(64, 36, kNone, 0.0f);
  ASSERT_TRUE(rig.Ok() && plain.Ok());
  rig.System().ReplaceProgramTextForTesting(DebrisProgram::Simulation, "#version 410 core\nnot a shader\n");
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(rig.Frame(Figure(64, 36, 20 + k)), FF_SUCCESS);
    plain.Frame(Figure(64, 36, 20 + k));
    EXPECT_TRUE(rig.System().Failed());
    EXPECT_EQ(rig.Rig().Effect().LastFrame().path, OutputPath::Direct);
    EXPECT_EQ(MaxDifference(rig.Output(), plain.Output()), 0);
  }
  // Remembered: a good text now is not tried until the GL clean-up.
  rig.System().ReplaceProgramTextForTesting(DebrisProgram::Simulation, nullptr);
  rig.Still(1);
  EXPECT_TRUE(rig.System().Failed());
  EXPECT_FALSE(rig.System().ProgramsReady());

  FXBase& effect = rig.Rig().Effect();
  ASSERT_EQ(effect.DeInitGL(), FF_SUCCESS);
  EXPECT_FALSE(rig.System().Failed()) << "the clean-up forgets the failure";
  const FFGLViewportStruct viewport{0, 0, 64, 36};
  ASSERT_EQ(effect.InitGL(&viewport), FF_SUCCESS);
  rig.Still(1);
  EXPECT_EQ(effect.LastFrame().path, OutputPath::Debris);
  EXPECT_TRUE(rig.System().ProgramsReady());
}

// Where the compositing cannot be drawn at all, the frame must still show the
// effect's image: debris is off for the context before the main pass is
// redirected into the debris intermediate.
TEST_F(DebrisPath, WithoutAnyCompositingProgramTheFrameShowsTheEffectsImage) {
  DebrisRig rig(64, 36, kSolid, 1.0f);
  DebrisRig plain(64, 36, kNone, 0.0f);
  ASSERT_TRUE(rig.Ok() && plain.Ok());
  const char* broken = "#version 410 core\nnot a shader\n";
  rig.System().VisitAllPiecesForTesting(true);  // as when the tile bins cannot be made
  rig.System().ReplaceProgramTextForTesting(DebrisProgram::AllPieces, broken);
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(rig.Frame(Figure(64, 36, 20 + k)), FF_SUCCESS);
    plain.Frame(Figure(64, 36, 20 + k));
    EXPECT_TRUE(rig.System().Failed()) << "frame " << k;
    EXPECT_EQ(MaxDifference(rig.Output(), plain.Output()), 0) << "frame " << k;
  }
}

// The tile bins only speed the compositing up: when their programs do not
// compile, the compositing visits every piece and debris stays on.
TEST_F(DebrisPath, BinProgramsThatFailFallBackToVisitingAllPieces) {
  const char* broken = "#version 410 core\nnot a shader\n";
  for (DebrisProgram failing : {DebrisProgram::Bins, DebrisProgram::BinnedRender}) {
    SCOPED_TRACE(failing == DebrisProgram::Bins ? "bins" : "binned rendering");
    DebrisRig rig(64, 36, kSparks, 1.0f);
    DebrisRig all(64, 36, kSparks, 1.0f);
    ASSERT_TRUE(rig.Ok() && all.Ok());
    rig.System().ReplaceProgramTextForTesting(failing, broken);
    all.System().VisitAllPiecesForTesting(true);
    int live = 0;
    for (int k = 0; k < 12; ++k) {
      rig.Moving(1);
      all.Moving(1);
      ASSERT_EQ(rig.Rig().Effect().LastFrame().path, OutputPath::Debris) << "frame " << k;
      ASSERT_EQ(MaxDifference(rig.Output(), all.Output()), 0) << "frame " << k;
    }
    for (const Piece& p : rig.ReadPieces()) live += p.Life() > 0.0f ? 1 : 0;
    EXPECT_GT(live, 0) << "pieces were drawn";
    EXPECT_FALSE(rig.System().Failed());
  }
}

TEST_F(DebrisPath, ClockAndCounterStandStillWhileOffAndTheCleanUpReleasesAll) {
  DebrisRig rig(64, 36, kSolid, 1.0f);
  ASSERT_TRUE(rig.Ok());
  rig.Still(3);
  EXPECT_EQ(rig.System().FrameCounter(), 3);
  EXPECT_NEAR(rig.System().Clock(), 3.0f / 60.0f, 1e-5f);
  rig.Set("Material", kNone);
  rig.Still(5);
  EXPECT_EQ(rig.System().FrameCounter(), 3);
  EXPECT_NEAR(rig.System().Clock(), 3.0f / 60.0f, 1e-5f);
  rig.Set("Material", kSolid);
  rig.Still(1);
  EXPECT_EQ(rig.System().FrameCounter(), 4);

  // The GL clean-up lets go of everything debris held.
  FXBase& effect = rig.Rig().Effect();
  ASSERT_TRUE(rig.System().Row(0).Exists());
  ASSERT_NE(effect.DebrisTarget().record, nullptr);
  ASSERT_EQ(effect.DeInitGL(), FF_SUCCESS);
  EXPECT_FALSE(rig.System().ProgramsReady());
  EXPECT_FALSE(rig.System().Atlas().Exists());
  for (int r = 0; r < kStateRowCount; ++r) EXPECT_FALSE(rig.System().Row(r).Exists());
  EXPECT_EQ(effect.DebrisTarget().record, nullptr);
  const FFGLViewportStruct viewport{0, 0, 64, 36};
  ASSERT_EQ(effect.InitGL(&viewport), FF_SUCCESS);
}

TEST_F(DebrisPath, AutoRendersExactlyAsLight) {
  DebrisRig autoRig(96, 24, kAuto, 1.0f);
  DebrisRig light(96, 24, kLight, 1.0f);
  ASSERT_TRUE(autoRig.Ok() && light.Ok());
  int live = 0;
  for (int k = 0; k < 30; ++k) {
    autoRig.Moving(1);
    light.Moving(1);
    ASSERT_EQ(MaxDifference(autoRig.Output(), light.Output()), 0) << "frame " << k;
  }
  for (const Piece& p : autoRig.ReadPieces()) live += p.Life() > 0.0f ? 1 : 0;
  EXPECT_GT(live, 0) << "the comparison saw pieces";
}

}  // namespace
}  // namespace orvo::debris::test
