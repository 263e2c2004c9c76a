// The frame schedule on real frames: output paths and render scale, the
// shared-target registry, field re-creation, tear-down and set-up again, bad
// input, and the GL state a frame leaves to the host.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fx/FrameLayout.h"
#include "fx/SharedTargetRegistry.h"
#include "gl/GL.h"
#include "gl/ProgramCache.h"
#include "support/DirectRig.h"
#include "support/GLNames.h"

namespace orvo::test {
namespace {

using fx::OutputPath;

// The fixture adds nothing to GLTest. The tests choose their rig by what they need: DirectRig
// gives access to the effect's own state (LastFrame, Fields, ReducedTarget), while PluginRig goes
// through a host instance that takes raw texture records and reports GL errors.
class PipelineTest : public GLTest {};

TEST_F(PipelineTest, RenderScaleChoosesThePathAndTheBlitUpscales) {
  struct Case {
    const char* name;
    int w, h;
    float option;
    OutputPath path;
    // Size of the main pass's own target, 0 by 0 when it draws straight to the output. At 75 % it
    // is 64 * 0.75 = 48 by 36 * 0.75 = 27. In the last row half of 16 would be 8, yet 16 is
    // expected.
    int mainW, mainH;
  } const cases[] = {
      {"Full draws directly", 64, 36, 1.0f, OutputPath::Direct, 0, 0},
      {"Auto at a small size draws directly", 64, 36, 0.0f, OutputPath::Direct, 0, 0},
      {"75% renders reduced", 64, 36, 2.0f, OutputPath::Reduced, 48, 27},
      {"50% at 16 x 16 keeps the output size", 16, 16, 3.0f, OutputPath::Reduced, 16, 16},
  };
  // One 64 x 36 card serves every row, so the 16 x 16 row also resamples its input. That is why
  // the colour comparison below is limited to the 64-wide rows.
  const Image card = TestCard(64, 36);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DirectRig rig(c.w, c.h);
    ASSERT_TRUE(rig.Ok());
    rig.Set("Render_Scale", c.option);
    rig.Set("Mix", 0.0f);  // the output is then the input, whatever the path
    ASSERT_EQ(rig.Render(card, 0.0), FF_SUCCESS);
    const FrameValues& f = rig.Effect().LastFrame();
    EXPECT_EQ(f.path, c.path);
    EXPECT_EQ(f.mainWidth, c.mainW);
    EXPECT_EQ(f.mainHeight, c.mainH);
    const Image out = rig.Output();
    // A flat area of the card survives the round trip through any path.
    const std::uint8_t* p = out.At(c.w / 4, c.h / 4);
    const std::uint8_t* q = card.At(64 / 4, 36 / 4);
    // Here p and q are the same texel, (16, 9), in pictures of equal size. The tolerance of 2
    // leaves room for rounding when the reduced picture is scaled up again. The 16 x 16 row gets
    // only the alpha check.
    if (c.w == 64) {
      for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(p[ch], q[ch], 2) << ch;
    }
    EXPECT_EQ(p[3], 255);
  }
}

TEST_F(PipelineTest, SecondInstanceReusesTheLinkedProgramsOfTheFirst) {
  const GLNames before = GLNames::Live();
  auto first = std::make_unique<DirectRig>(64, 36);
  ASSERT_TRUE(first->Ok());
  // Counted before any frame is drawn, so this covers the programs linked by construction and
  // set-up. The second rig must get through the same set-up without raising the count.
  const std::size_t programs = gl::ProgramCache::EntryCount();
  auto second = std::make_unique<DirectRig>(64, 36);
  ASSERT_TRUE(second->Ok());
  EXPECT_EQ(gl::ProgramCache::EntryCount(), programs) << "nothing linked again";
  // The instance that linked the programs goes first. Programs owned by their creator alone would
  // be lost here, and the second rig's frame would fail.
  first.reset();
  ASSERT_EQ(second->Render(TestCard(64, 36), 0.0), FF_SUCCESS) << "the survivor still draws";
  second.reset();
  // Asks only that the count falls, not that the cache is empty, so the test makes no assumption
  // about other entries.
  EXPECT_LT(gl::ProgramCache::EntryCount(), programs) << "the last user lets go";
  EXPECT_EQ(GLNames::Live().DifferencesFrom(before), std::vector<std::string>{})
      << "every GL object the two made is gone";
}

// Every path of a frame, then the GL tear-down: exactly the GL objects that
// lived before remain (besides the rig's own input and framebuffer), also
// after a set-up again, and none once the instance is gone.
TEST_F(PipelineTest, TearDownLeavesExactlyTheObjectsThereWere) {
  const GLNames before = GLNames::Live();
  {
    DirectRig rig(64, 36);
    ASSERT_TRUE(rig.Ok());
    const Image card = TestCard(64, 36);
    rig.Set("Motion_Mode", 1.0f);
    rig.Set("Scope", 1.0f);
    // Filled at the end of the first round, where the comparison below is of a snapshot with
    // itself. The check has force in the second round, when anything left over from the second
    // set-up would show as a difference.
    GLNames firstDown;
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "first set-up" : "second set-up");
      // These are option values, not factors: 1 is full size, 2 is 75 % and 3 is 50 %. Going
      // through all three makes the instance create what both the direct and the reduced path need
      // before it is torn down.
      for (float scale : {1.0f, 2.0f, 3.0f}) {
        rig.Set("Render_Scale", scale);
        ASSERT_EQ(rig.Render(card, 0.0), FF_SUCCESS);
      }
      rig.Effect().DeInitGL();
      const GLNames down = GLNames::Live();
      // The rig's host framebuffer (texture and framebuffer) and its input
      // texture, made before the first frame, are all that stays.
      EXPECT_EQ(down.textures.size(), before.textures.size() + 2);
      EXPECT_EQ(down.framebuffers.size(), before.framebuffers.size() + 1);
      if (round == 0) firstDown = down;
      EXPECT_EQ(down.DifferencesFrom(firstDown), std::vector<std::string>{})
          << "the second life leaves what the first did";
      const FFGLViewportStruct viewport{0, 0, 64, 36};
      // Needed for the next round's frames. It also runs after the last round, so the rig is
      // destroyed while set up and the final check covers the destructor's own tear-down as well
      // as the explicit one.
      ASSERT_EQ(rig.Effect().InitGL(&viewport), FF_SUCCESS);
    }
  }
  EXPECT_EQ(GLNames::Live().DifferencesFrom(before), std::vector<std::string>{})
      << "after the instance";
}

TEST_F(PipelineTest, InstancesShareReducedTargetsPerContextAndSize) {
  // The registry is reached through static calls and not through an instance, so counts are
  // compared with this baseline instead of with zero.
  const std::size_t before = fx::SharedTargetRegistry::RecordCount();
  const Image card = TestCard(64, 36);
  auto a = std::make_unique<DirectRig>(64, 36);
  auto b = std::make_unique<DirectRig>(64, 36);
  auto c = std::make_unique<DirectRig>(96, 54);
  for (DirectRig* rig : {a.get(), b.get(), c.get()}) {
    rig->Set("Render_Scale", 3.0f);
    ASSERT_EQ(rig->Render(card, 0.0), FF_SUCCESS);
  }
  const auto* shared = a->Effect().ReducedTarget().record;
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared, b->Effect().ReducedTarget().record);
  EXPECT_EQ(shared->refCount, 2);
  EXPECT_NE(c->Effect().ReducedTarget().record, shared) << "another size, another record";
  // Three instances make two records: one held twice by a and b, whose outputs are the same size,
  // and one for c.
  EXPECT_EQ(fx::SharedTargetRegistry::RecordCount(), before + 2);

  a.reset();  // GL tear-down lets go of one reference
  EXPECT_EQ(b->Effect().ReducedTarget().record->refCount, 1);
  // The name is copied out while b still holds the record, because after b.reset() there is no
  // instance left through which to ask for it.
  const GLuint texture = b->Effect().ReducedTarget().record->target.Texture();
  EXPECT_TRUE(glIsTexture(texture));
  b.reset();
  // Dropping the last reference must delete the GL texture itself, not just the registry's entry
  // for it.
  EXPECT_FALSE(glIsTexture(texture));
  c.reset();
  EXPECT_EQ(fx::SharedTargetRegistry::RecordCount(), before);
}

TEST_F(PipelineTest, ResizeRestartsTheFieldsOnlyWhenTheFieldHeightChanges) {
  DirectRig rig(64, 36);
  ASSERT_TRUE(rig.Ok());
  const Image card = TestCard(64, 36);
  // Three frames use up the warm-up. A new field set reads 1 after its first frame, as the end of
  // this test shows, so the counter has reached 0 by the third.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(rig.Render(card, i / 30.0), FF_SUCCESS);
  const auto* fields = rig.Effect().Fields();
  // The expected heights fit 480 * height / width: 480 * 36 / 64 = 270 here, the same 270 for 128
  // x 72, and 480 for a square.
  EXPECT_EQ(fields->FieldHeight(), 270);
  EXPECT_EQ(fields->MaskWarm(), 0);
  // An unchanged texture name after the first resize shows that the set was kept, which an equal
  // height alone would not prove.
  const unsigned maskTexture = fields->RawFieldTexture();

  rig.Resize(128, 72);  // same aspect: same field, memories kept
  ASSERT_EQ(rig.Render(card, 4 / 30.0), FF_SUCCESS);
  EXPECT_EQ(fields->FieldHeight(), 270);
  EXPECT_EQ(fields->RawFieldTexture(), maskTexture);
  EXPECT_EQ(fields->MaskWarm(), 0);

  rig.Resize(64, 64);  // square: fieldH 480, the set is made again
  ASSERT_EQ(rig.Render(card, 5 / 30.0), FF_SUCCESS);
  EXPECT_EQ(fields->FieldHeight(), 480);
  EXPECT_EQ(fields->MaskWarm(), 1) << "warm-up restarted, one frame of it spent";
  EXPECT_EQ(fields->PhysWarm(), 1);
}

TEST_F(PipelineTest, TearDownAndSetUpAgainStartsClean) {
  DirectRig rig(64, 36);
  ASSERT_TRUE(rig.Ok());
  rig.Set("Render_Scale", 2.0f);
  rig.Set("Motion_Mode", 1.0f);
  const Image card = TestCard(64, 36);
  ASSERT_EQ(rig.Render(card, 0.0), FF_SUCCESS);
  const Image first = rig.Output();
  EXPECT_NE(rig.Effect().ReducedTarget().record, nullptr);

  rig.Effect().DeInitGL();
  // After the tear-down the effect must hold no shared record. The fields object itself can still
  // be asked, and reports height 0 for having no textures.
  EXPECT_EQ(rig.Effect().ReducedTarget().record, nullptr);
  EXPECT_EQ(rig.Effect().Fields()->FieldHeight(), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  const FFGLViewportStruct viewport{0, 0, 64, 36};
  ASSERT_EQ(rig.Effect().InitGL(&viewport), FF_SUCCESS);
  // Same card and same host time as the first frame, so history surviving the tear-down would show
  // up as a difference. The parameters are not set again: the comparison relies on them outliving
  // DeInitGL.
  ASSERT_EQ(rig.Render(card, 0.0), FF_SUCCESS);
  EXPECT_EQ(rig.Effect().Fields()->FieldHeight(), 270);
  EXPECT_LE(MaxDifference(rig.Output(), first), 1) << "the first frame again, from scratch";
}

TEST_F(PipelineTest, BadInputFailsAndDrawsNothing) {
  PluginRig rig(32, 18);
  ASSERT_TRUE(rig.Ok());
  ASSERT_TRUE(rig.Input().Upload(TestCard(32, 18).rgba.data(), 32, 18));
  // A record that works. The bad rows reuse its handle, except the one that tests a zero handle,
  // so each row is wrong in one respect only.
  const FFGLTextureStruct good = rig.Input().Record();
  struct Case {
    const char* name;
    // The fields are image width and height, then hardware width and height, then the texture
    // name. The hardware size is that of the whole texture and so must be at least the image size.
    FFGLTextureStruct record;
  } const cases[] = {
      {"zero hardware size", {32, 18, 0, 0, good.Handle}},
      {"hardware smaller than the image", {32, 18, 16, 18, good.Handle}},
      {"empty image", {0, 0, 32, 18, good.Handle}},
      {"no texture name", {32, 18, 32, 18, 0}},
  };
  hostkit::FrameOptions options;
  // Green stands for the host's earlier output. A failed call that had drawn or cleared anything
  // would change it, so the picture comparison catches what the result code cannot.
  options.clearColor = {0.0f, 1.0f, 0.0f, 1.0f};
  const Image green = Image::Filled(32, 18, 0, 255, 0, 255);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto report = rig.Instance().ProcessFrame(&c.record, rig.Framebuffer(), options);
    EXPECT_EQ(report.result, FF_FAIL);
    EXPECT_EQ(report.glError, 0u);
    EXPECT_EQ(MaxDifference(rig.Output(), green), 0) << "the host's output is untouched";
  }
  // A null record is a case of its own, since there are no fields to inspect and the pointer must
  // be tested before it is read.
  const auto none = rig.Instance().ProcessFrame(nullptr, rig.Framebuffer(), options);
  EXPECT_EQ(none.result, FF_FAIL) << "no input texture";
  EXPECT_EQ(MaxDifference(rig.Output(), green), 0);
  const auto ok = rig.Instance().ProcessFrame(&good, rig.Framebuffer(), options);
  EXPECT_EQ(ok.result, FF_SUCCESS) << "the instance still works afterwards";
}

TEST_F(PipelineTest, ZeroViewportCountsAsOneByOne) {
  DirectRig rig(32, 18);
  ASSERT_TRUE(rig.Ok());
  const FFGLViewportStruct zero{0, 0, 0, 0};
  // The effect is told directly, so the rig's 32 x 18 framebuffer stays as it is. The values below
  // keep the two sizes apart: viewport and field height come from what was announced (1 x 1 is
  // square, hence 480), the output width from the GL viewport.
  rig.Effect().Resize(&zero);
  ASSERT_EQ(rig.Render(TestCard(32, 18), 0.0), FF_SUCCESS);
  const FrameValues& f = rig.Effect().LastFrame();
  EXPECT_EQ(f.viewportWidth, 1);
  EXPECT_EQ(f.viewportHeight, 1);
  EXPECT_EQ(f.fieldHeight, 480);
  EXPECT_EQ(f.outWidth, 32) << "the output rectangle is the GL viewport";
}

TEST_F(PipelineTest, FrameLeavesTheHostStateAsPromised) {
  PluginRig rig(48, 27);
  ASSERT_TRUE(rig.Ok());
  rig.Set("Render_Scale", 2.0f);  // the reduced path binds the most
  rig.Set("Motion_Mode", 1.0f);
  rig.Input().Upload(TestCard(48, 27).rgba.data(), 48, 27);
  hostkit::FrameOptions odd;
  odd.beforeCall = [] {
    // Leftovers some hosts leave: a partial viewport and a non-zero unit.
    glViewport(4, 3, 40, 20);
    glActiveTexture(GL_TEXTURE7);
    glClearColor(0.3f, 0.2f, 0.1f, 1.0f);
  };
  for (int frame = 0; frame < 2; ++frame) {
    const auto report = rig.Instance().ProcessFrame(rig.Input(), rig.Framebuffer(), odd);
    ASSERT_TRUE(report.Succeeded());
    EXPECT_EQ(report.glError, 0u);
    // The queries that should give 0 for program and vertex array start at -1, so a query that
    // wrote nothing cannot pass for the expected value.
    GLint viewport[4], drawFbo = 0, readFbo = 0, program = -1, active = 0, vao = -1;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    EXPECT_EQ(viewport[0], 4);
    EXPECT_EQ(viewport[1], 3);
    EXPECT_EQ(viewport[2], 40);
    EXPECT_EQ(viewport[3], 20);
    // The host draws to a framebuffer object, not to framebuffer 0. The frame has to bind that
    // very object again for both drawing and reading; going back to the default would fail here.
    EXPECT_EQ(static_cast<GLuint>(drawFbo), rig.Framebuffer().Framebuffer());
    EXPECT_EQ(static_cast<GLuint>(readFbo), rig.Framebuffer().Framebuffer());
    // Not every binding is put back to what the host had. The program, the vertex array and the
    // texture units are left unbound, and unit 1 is active although the host had chosen unit 7.
    EXPECT_EQ(program, 0);
    EXPECT_EQ(active, GL_TEXTURE1) << "unit 1 is left active";
    EXPECT_EQ(vao, 0);
    for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST})
      EXPECT_FALSE(glIsEnabled(cap)) << cap;
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // The host set alpha 1 before the call, so 0 shows that its clear colour is not restored. A
    // host has to set its own again before it clears.
    EXPECT_EQ(clear[3], 0.0f) << "the clear colour of the intermediates stays set";
    for (GLint unit : {0, 1, 3, 5, 6, 15}) {
      // A texture binding is queried for the active unit, so each unit must be selected first.
      // This moves the active unit, which is why it was read above, before this loop.
      glActiveTexture(GL_TEXTURE0 + unit);
      GLint bound = -1;
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
      EXPECT_EQ(bound, 0) << "unit " << unit << " unbound";
    }
    glActiveTexture(GL_TEXTURE0);
  }
}

// A streak whose blit program cannot compile.
class BrokenBlitStreak : public KALO_Streak {
 public:
  // Replaced in the constructor, before the rig sets the effect up. Set-up still succeeds with
  // this text: the blit is compiled only when a reduced frame first needs it, so the error appears
  // during Render.
  BrokenBlitStreak() { blitFragmentText_ = "#version 410 core\nvoid main() { broken }\n"; }
};

// When the blit cannot be built, reduced render scales fall back to drawing
// directly at full size, and the failure is not retried in that context.
TEST_F(PipelineTest, BrokenBlitFallsBackToFullSizeForGood) {
  const Image card = TestCard(64, 36);
  // An ordinary streak at full size supplies the reference picture that the fallback has to match
  // exactly.
  DirectRig full(64, 36);
  ASSERT_TRUE(full.Ok());
  full.Set("Render_Scale", 1.0f);
  ASSERT_EQ(full.Render(card, 0.0), FF_SUCCESS);
  const Image expected = full.Output();

  DirectRig rig(64, 36, std::make_unique<BrokenBlitStreak>());
  ASSERT_TRUE(rig.Ok());
  rig.Set("Render_Scale", 2.0f);  // 75 %
  // The first frame meets the compile error; the second shows that the failure is remembered,
  // since its captured output must not contain the message again.
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    testing::internal::CaptureStdout();
    ASSERT_EQ(rig.Render(card, 0.0), FF_SUCCESS);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("Fragment Shader error: ") != std::string::npos, frame == 0)
        << "compiled once: " << printed;
    EXPECT_TRUE(rig.Effect().BlitFailed());
    const FrameValues& f = rig.Effect().LastFrame();
    EXPECT_EQ(f.path, OutputPath::Direct);
    // Zero as for any direct frame, although the 75 % option would have asked for 48 x 27.
    EXPECT_EQ(f.mainWidth, 0);
    EXPECT_EQ(MaxDifference(rig.Output(), expected), 0) << "drawn as at full size";
  }
}

// The streak's taps read its weighted colours where they read the input: the
// pre-pass target is the input's image, texel for texel, whatever size the
// main pass draws at (a padded input, a reduced render size, another viewport).
TEST_F(PipelineTest, StreakPrePassFollowsTheInputImage) {
  struct Case {
    const char* name;
    // The viewport and input sizes vary separately, so the rows can tell which of them the
    // pre-pass follows. The 32 x 18 input under a 64 x 36 viewport must give a 32 x 18 target.
    int viewportW, viewportH, inputW, inputH;
    float renderScale;
    // Extra texels around the image in the input texture. The expected target stays 64 x 36 for
    // the padded row, because only the image counts and not the whole texture.
    hostkit::TexturePadding padding;
  } const cases[] = {
      {"at full size", 64, 36, 64, 36, 1.0f, {}},
      {"at 50 %", 64, 36, 64, 36, 3.0f, {}},
      {"a smaller input", 64, 36, 32, 18, 1.0f, {}},
      {"a padded input", 64, 36, 64, 36, 1.0f, {8, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DirectRig rig(c.viewportW, c.viewportH);
    ASSERT_TRUE(rig.Ok());
    rig.Set("Render_Scale", c.renderScale);
    ASSERT_EQ(rig.Render(TestCard(c.inputW, c.inputH), 0.0, c.padding), FF_SUCCESS);
    const fx::Memories& memory = *rig.Effect().MemoryState();
    EXPECT_EQ(memory.PreTexelSize(), (fx::TexelSize{c.inputW, c.inputH}));
    EXPECT_EQ(memory.PreFormat(), static_cast<std::uint32_t>(GL_RGBA8));
  }
}

// Above 4,000,000 render pixels the inertia low-pass is computed once per
// frame at field size; the decision follows the render size, not the output.
TEST_F(PipelineTest, LargeFrameDecisionFollowsTheRenderSize) {
  // 2560 * 1600 = 4,096,000 is above the limit and 2560 * 1440 = 3,686,400 below it. At 75 % the
  // first becomes 1920 * 1200 = 2,304,000, so it is no longer large. Without inertia the frame is
  // still large, but there is no low-pass to compute ahead.
  struct Case {
    const char* name;
    int w, h;
    float renderScale, inertia;
    bool large, precomputed;
  } const cases[] = {
      {"2560 x 1600 at full size", 2560, 1600, 1.0f, 1.0f, true, true},
      {"2560 x 1440 at full size", 2560, 1440, 1.0f, 1.0f, false, false},
      {"2560 x 1600 at 75 %", 2560, 1600, 2.0f, 1.0f, false, false},
      {"2560 x 1600 without inertia", 2560, 1600, 1.0f, 0.0f, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DirectRig rig(c.w, c.h);
    ASSERT_TRUE(rig.Ok());
    rig.Set("Render_Scale", c.renderScale);
    rig.Set("Inertia", c.inertia);
    // The input is a small card in every row, so its size cannot be what makes a frame large.
    ASSERT_EQ(rig.Render(TestCard(64, 36), 0.0), FF_SUCCESS);
    EXPECT_EQ(rig.Effect().LastFrame().largeFrame, c.large);
    EXPECT_EQ(rig.Effect().Fields()->InertiaPreRanThisFrame(), c.precomputed);
  }
}

// Viewports far taller than wide (a column of pixels up to the tallest
// texture) render with capped fields, and leave no GL error.
TEST_F(PipelineTest, TallNarrowViewportsRenderWithCappedFields) {
  PluginRig rig(32, 18);
  ASSERT_TRUE(rig.Ok());
  rig.Input().Upload(TestCard(32, 18).rgba.data(), 32, 18);
  GLint maxSize = 0;
  // The limit depends on the driver, so the tallest row of the table is filled in at run time.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  struct Case {
    const char* name;
    int w, h;
  } const cases[] = {
      {"1 x 1080", 1, 1080},
      {"0 x 1080", 0, 1080},
      {"one column of the tallest texture", 1, maxSize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the instance hears of the new viewport; the framebuffer stays 32 x 18. By the ratio
    // that gives 270 for 64 x 36, a 1 x 1080 viewport would ask for a field height of 480 * 1080 =
    // 518,400, which is why a cap is needed.
    ASSERT_TRUE(rig.Instance().Resize(c.w, c.h));
    const auto report = rig.Instance().ProcessFrame(rig.Input(), rig.Framebuffer());
    EXPECT_EQ(report.result, FF_SUCCESS);
    EXPECT_EQ(report.glError, 0u);
  }
  // Back to an ordinary size, to show that the extreme viewports leave the instance able to draw.
  ASSERT_TRUE(rig.Instance().Resize(32, 18));
  const auto report = rig.Instance().ProcessFrame(rig.Input(), rig.Framebuffer());
  EXPECT_EQ(report.result, FF_SUCCESS);
  EXPECT_EQ(report.glError, 0u);
}

// A real tall narrow frame (16 x 1000) is rendered, not passed through: its
// fields have the largest height and the streaks change the picture.
TEST_F(PipelineTest, TallNarrowFrameIsRendered) {
  DirectRig rig(16, 1000);
  ASSERT_TRUE(rig.Ok());
  // The card has the frame's own size, so an input that was merely passed through would equal the
  // output byte for byte and fail the last check.
  const Image card = TestCard(16, 1000);
  ASSERT_EQ(rig.Render(card, 0.0), FF_SUCCESS);
  EXPECT_EQ(rig.Effect().Fields()->FieldHeight(), fx::kMaxFieldHeight);
  EXPECT_NE(rig.Output().rgba, card.rgba) << "the frame came back unchanged";
}

// Drawing state a host may leave set: blending, a scissor box, culling of
// every face, depth and stencil tests that fail, and nearest/repeat sampler
// objects on every unit. The frame must look exactly as after a clean host,
// and the host finds its own values again afterwards.
TEST_F(PipelineTest, HostDrawingStateChangesNothingAndComesBack) {
  struct Case {
    const char* name;
    float renderScale;
  } const cases[] = {{"direct path", 1.0f}, {"reduced path", 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PluginRig rig(48, 27);
    ASSERT_TRUE(rig.Ok());
    rig.Set("Render_Scale", c.renderScale);
    rig.Set("Motion_Mode", 1.0f);
    rig.Set("Studio_3D", 1.0f);
    const Image card = TestCard(48, 27);
    rig.Input().Upload(card.rgba.data(), 48, 27);
    // Two clean frames, then the same two frames again on a fresh instance
    // under a hostile host: the temporal passes see identical histories.
    Image clean;
    // Each pass overwrites the picture, so what remains is the second frame. It is compared with
    // the second frame of the other rig, which has the same amount of history.
    for (int frame = 0; frame < 2; ++frame) {
      ASSERT_TRUE(rig.Instance().ProcessFrame(rig.Input(), rig.Framebuffer()).Succeeded());
      clean = rig.Output();
    }

    PluginRig hostile(48, 27);
    ASSERT_TRUE(hostile.Ok());
    hostile.Set("Render_Scale", c.renderScale);
    hostile.Set("Motion_Mode", 1.0f);
    hostile.Set("Studio_3D", 1.0f);
    hostile.Input().Upload(card.rgba.data(), 48, 27);
    // A bound sampler object overrides the filter and wrap settings stored in a texture. With this
    // one left on a unit, a pass that relies on its textures' own settings would read them with
    // nearest filtering and repeat wrapping.
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    hostkit::FrameOptions odd;
    odd.beforeCall = [sampler] {
      // The calls without an index set every draw buffer, so they must come before the indexed
      // ones, or they would wipe out buffer 1's own values. Buffer 0 keeps the default equation,
      // GL_FUNC_ADD, which the expected table relies on.
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      // Draw buffer 1 blends otherwise, and not at all.
      glBlendFuncSeparatei(1, GL_DST_COLOR, GL_ZERO, GL_ONE, GL_ONE);
      glBlendEquationSeparatei(1, GL_MAX, GL_FUNC_SUBTRACT);
      glDisablei(GL_BLEND, 1);
      glEnable(GL_SCISSOR_TEST);
      glScissor(5, 5, 10, 10);
      glEnable(GL_CULL_FACE);
      glCullFace(GL_FRONT_AND_BACK);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_NEVER);
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_NEVER, 0, 0xff);
      for (GLuint unit = 0; unit < 16; ++unit) glBindSampler(unit, sampler);
      glActiveTexture(GL_TEXTURE5);
    };
    for (int frame = 0; frame < 2; ++frame) {
      const auto report =
          hostile.Instance().ProcessFrame(hostile.Input(), hostile.Framebuffer(), odd);
      ASSERT_TRUE(report.Succeeded());
      EXPECT_EQ(report.glError, 0u);
      // For GL_BLEND this query answers for draw buffer 0 only. Buffer 1, where blending was off,
      // is checked separately below.
      for (GLenum cap : {GL_BLEND, GL_SCISSOR_TEST, GL_CULL_FACE, GL_DEPTH_TEST, GL_STENCIL_TEST})
        EXPECT_TRUE(glIsEnabled(cap)) << "the host's capability " << cap << " is back";
      struct Blend {
        GLint srcRgb, dstRgb, srcAlpha, dstAlpha, equationRgb, equationAlpha;
        bool enabled;
      };
      const Blend expected[2] = {
          {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
           GL_FUNC_ADD, GL_FUNC_ADD, true},
          {GL_DST_COLOR, GL_ZERO, GL_ONE, GL_ONE, GL_MAX, GL_FUNC_SUBTRACT, false}};
      // Restoring with the non-indexed calls would give both buffers the same values. The
      // differing expectations for buffer 1 catch that.
      for (GLuint buffer = 0; buffer < 2; ++buffer) {
        Blend got{};
        glGetIntegeri_v(GL_BLEND_SRC_RGB, buffer, &got.srcRgb);
        glGetIntegeri_v(GL_BLEND_DST_RGB, buffer, &got.dstRgb);
        glGetIntegeri_v(GL_BLEND_SRC_ALPHA, buffer, &got.srcAlpha);
        glGetIntegeri_v(GL_BLEND_DST_ALPHA, buffer, &got.dstAlpha);
        glGetIntegeri_v(GL_BLEND_EQUATION_RGB, buffer, &got.equationRgb);
        glGetIntegeri_v(GL_BLEND_EQUATION_ALPHA, buffer, &got.equationAlpha);
        got.enabled = glIsEnabledi(GL_BLEND, buffer) == GL_TRUE;
        const Blend& e = expected[buffer];
        EXPECT_EQ(got.srcRgb, e.srcRgb) << "draw buffer " << buffer;
        EXPECT_EQ(got.dstRgb, e.dstRgb) << "draw buffer " << buffer;
        EXPECT_EQ(got.srcAlpha, e.srcAlpha) << "draw buffer " << buffer;
        EXPECT_EQ(got.dstAlpha, e.dstAlpha) << "draw buffer " << buffer;
        EXPECT_EQ(got.equationRgb, e.equationRgb) << "draw buffer " << buffer;
        EXPECT_EQ(got.equationAlpha, e.equationAlpha) << "draw buffer " << buffer;
        EXPECT_EQ(got.enabled, e.enabled) << "draw buffer " << buffer;
      }
      GLint active = 0;
      glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
      // The active unit is the exception to the restoring: the host had unit 5.
      EXPECT_EQ(active, GL_TEXTURE1) << "unit 1 is left active";
      for (GLint unit = 0; unit < 16; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = 0;
        glGetIntegerv(GL_SAMPLER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), sampler) << "sampler back on unit " << unit;
      }
      // The test undoes its own state after each frame, so that reading the output and setting up
      // the next row's rigs do not run under it. The callback sets it again for the next frame.
      for (GLenum cap : {GL_BLEND, GL_SCISSOR_TEST, GL_CULL_FACE, GL_DEPTH_TEST, GL_STENCIL_TEST})
        glDisable(cap);
      glBlendFunc(GL_ONE, GL_ZERO);
      glBlendEquation(GL_FUNC_ADD);
      for (GLuint unit = 0; unit < 16; ++unit) glBindSampler(unit, 0);
      glActiveTexture(GL_TEXTURE0);
    }
    // No tolerance: the second hostile frame must equal the second clean one exactly.
    EXPECT_EQ(MaxDifference(hostile.Output(), clean), 0);
    glDeleteSamplers(1, &sampler);
  }
}

}  // namespace
}  // namespace orvo::test
