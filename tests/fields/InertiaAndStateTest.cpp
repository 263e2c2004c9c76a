// The inertia low-pass (when it runs and what it computes) and the GL state
// the field passes leave behind.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FieldsTestSupport.h"
#include "fields/FieldPasses.h"
#include "gl/GL.h"
#include "gl/RenderTarget.h"
#include "gl/ShaderProgram.h"
#include "orvo_core_texts.h"

namespace orvo::fields::test {
namespace {

using InertiaLowPass = FieldsFixture;

// Tests the inertia pre-pass from two sides, then the GL state after a whole frame. First RunFrame
// shows under which inputs the pass runs; then DrawInertiaPass is called directly on a hand-made
// ramp, where the right answer can be computed on the CPU. The last test switches on many passes
// at once, since it is their combined leftovers that a host would meet.
struct GateCase {
  const char* name;
  bool genericInertia;
  bool largeFrame;
  float inertia;
  bool runs;
};

TEST_F(InertiaLowPass, RunsOnlyWhenAskedAndItsTargetExists) {
  // The first case meets all three conditions and each other case breaks exactly one, so a failure
  // names the condition that was ignored.
  const GateCase cases[] = {
      {"large frame with inertia", true, true, 1.f, true},
      {"small frame", true, false, 1.f, false},
      {"Inertia 0", true, true, 0.f, false},
      {"no generic inertia, no target", false, true, 1.f, false},
  };
  Picture picture(16, 16, Grey(128));
  hostkit::InputTexture input = InputFrom(picture);
  StabInputs stab = StabInputsFor(input);
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFields(false, c.genericInertia, 16);
    FieldsInputs fields;
    fields.largeFrame = c.largeFrame;
    fields.inertia = c.inertia;
    RunFrame(stab, fields);
    EXPECT_EQ(fields_->InertiaPreRanThisFrame(), c.runs);
    if (c.runs) {
      const auto texel = ReadTexture(fields_->InertiaFieldTexture()).At(100, 8);
      EXPECT_EQ(texel[2], 0.f);
      EXPECT_EQ(texel[3], 1.f);
    }
    // Same object, second frame: where the pass has just run, the flag must fall back to false and
    // not keep the earlier result.
    fields.largeFrame = false;
    RunFrame(stab, fields);
    EXPECT_FALSE(fields_->InertiaPreRanThisFrame()) << "the flag is per frame";
  }
}

// Over a displacement that is linear in uv, the nine weighted taps give the
// ramp at the weighted mean of the tap offsets (away from the clamped edges).
TEST_F(InertiaLowPass, AveragesNineSpiralTapsScaledByTheAspect) {
  constexpr int kW = 480, kH = 64;
  constexpr float kAspYX = 0.5f;
  std::vector<float> ramp(static_cast<std::size_t>(kW) * kH * 4);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      float* t = &ramp[(static_cast<std::size_t>(y) * kW + x) * 4];
      // The displacement goes into blue and alpha, where the pass reads it, and comes out in red
      // and green. Values are taken at texel centres, so linear filtering returns exactly the uv
      // of the sampled point.
      t[2] = (x + 0.5f) / kW;
      t[3] = (y + 0.5f) / kH;
    }
  }
  gl::RenderTarget phys, out;
  ASSERT_TRUE(phys.Create(kW, kH, GL_RGBA32F));
  ASSERT_TRUE(out.Create(kW, kH, GL_RGBA16F));
  glBindTexture(GL_TEXTURE_2D, phys.Texture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_FLOAT, ramp.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  gl::ShaderProgram program;
  ASSERT_TRUE(program.Compile(glsl::kPassVS, nullptr, glsl::kInertiaFS));
  DrawInertiaPass(program, quad_, out, phys.Texture(), kAspYX);

  // On a linear ramp the mean of the taps equals the ramp at the mean tap position, so only the
  // offsets need averaging. The centre counts twice and the eight others once, which gives the
  // divisor 10. The radius grows with the square root of k: tap 2 lies at 0.04 * 0.5 = 0.02, tap 8
  // at 0.04. Only x is scaled by the aspect.
  double meanX = 0.0, meanY = 0.0;
  for (int k = 0; k <= 8; ++k) {
    const double angle = 2.39996 * k;
    const double radius = k == 0 ? 0.0 : 0.04 * std::sqrt(k / 8.0);
    const double weight = k == 0 ? 2.0 : 1.0;
    meanX += std::cos(angle) * radius * kAspYX * weight / 10.0;
    meanY += std::sin(angle) * radius * weight / 10.0;
  }
  const Readback result = ReadTexture(out.Texture());
  // Taps reach at most 0.04 * 0.5 * 480 = 9.6 columns and 0.04 * 64 = 2.56 rows, so none of these
  // probes touches a clamped edge. The tolerance leaves room for half-float output, whose spacing
  // just below 1 is about 0.0005.
  for (const auto& [x, y] : {std::pair{240, 32}, std::pair{100, 20}, std::pair{400, 45}}) {
    const auto texel = result.At(x, y);
    EXPECT_NEAR(texel[0], (x + 0.5f) / kW + meanX, 5e-4) << x << "," << y;
    EXPECT_NEAR(texel[1], (y + 0.5f) / kH + meanY, 5e-4) << x << "," << y;
    EXPECT_EQ(texel[2], 0.f);
    EXPECT_EQ(texel[3], 1.f);
  }
  // These objects are local to the test, and the fixture's TearDown releases only its own fields
  // and quad.
  program.Release();
  phys.Release();
  out.Release();
}

using FieldPassState = FieldsFixture;

// Deliberately odd host state: its own framebuffer bound for drawing and
// reading, another texture unit active. The passes put the framebuffers back,
// leave unit 0 active with nothing bound on their units and no program current.
TEST_F(FieldPassState, PassesLeaveTheHostStateAsPromised) {
  // The fields are made before the odd state is set up, so what is checked afterwards comes from
  // the frame and not from creating targets.
  MakeFields(true, true, 24);
  gl::RenderTarget host;
  ASSERT_TRUE(host.Create(40, 30, GL_RGBA8));
  glBindFramebuffer(GL_FRAMEBUFFER, host.Framebuffer());
  glActiveTexture(GL_TEXTURE7);
  Picture picture(32, 18, Grey(120, 200));
  hostkit::InputTexture input = InputFrom(picture);
  StabInputs stab = StabInputsFor(input);
  stab.hardwareWidth = 32;
  stab.hardwareHeight = 18;
  stab.personScope = true;
  stab.motionOn = true;
  FieldsInputs fields;
  fields.largeFrame = true;
  RunFrame(stab, fields);
  // Inertia was left at its default, so this makes sure that the pre-pass really took part;
  // otherwise the state checks would cover less than intended.
  ASSERT_TRUE(fields_->InertiaPreRanThisFrame());

  GLint value = 0;
  // Drawing and reading have separate bindings, and a pass could restore one and forget the other.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &value);
  EXPECT_EQ(static_cast<unsigned>(value), host.Framebuffer());
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &value);
  EXPECT_EQ(static_cast<unsigned>(value), host.Framebuffer());
  // Has to be asked before the loop below, which changes the active unit itself because a texture
  // binding can only be queried for the active one.
  glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
  EXPECT_EQ(value, GL_TEXTURE0);
  glGetIntegerv(GL_CURRENT_PROGRAM, &value);
  EXPECT_EQ(value, 0);
  for (int unit = 0; unit < 3; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, 0) << "unit " << unit;
  }
  glActiveTexture(GL_TEXTURE0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  host.Release();
}

}  // namespace
}  // namespace orvo::fields::test
