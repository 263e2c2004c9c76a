// The physics field drawn once with two outputs equals, bit for bit, the
// straightforward form: the same program drawn once per output with `stage`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "FieldsTestSupport.h"
#include "fields/PassScope.h"
#include "gl/GL.h"
#include "orvo_core_texts.h"

namespace orvo::fields::test {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;
constexpr int kFieldHeight = 64;  // small: the comparison is per texel

// The physics text compiled with one output per draw.
std::string TwoDrawText() {
  std::string text = glsl::kPhysicsFS;
  text.insert(text.find('\n') + 1, "#define FX_BOTH_STAGES 0\n");
  return text;
}

// A textured block (a diagonal ramp with a brighter stripe) on transparent black.
Picture Figure(int x, int y) {
  Picture picture(kWidth, kHeight, {0, 0, 0, 0});
  for (int j = 0; j < 40; ++j) {
    for (int i = 0; i < 28; ++i) {
      const auto level = static_cast<std::uint8_t>(60 + (i * 5 + j * 3) % 150 + (j % 9 == 0) * 40);
      const std::uint8_t alpha = (i + j) % 11 == 0 ? 160 : 255;
      picture.Set(x + i, y + j, Grey(level, alpha));
    }
  }
  return picture;
}

struct Stages {
  Readback spring, phys;
};

class PhysicsOneDraw : public FieldsFixture {
 protected:
  void SetUp() override {
    FieldsFixture::SetUp();
    ASSERT_TRUE(reference_.Compile(glsl::kPassVS, nullptr, TwoDrawText().c_str()));
    ASSERT_TRUE(spring_.Create(480, kFieldHeight, GL_RGBA16F));
    ASSERT_TRUE(phys_.Create(480, kFieldHeight, GL_RGBA16F));
  }
  void TearDown() override {
    reference_.Release();
    spring_.Release();
    phys_.Release();
    FieldsFixture::TearDown();
  }

  // The two-draw form over the given previous targets and mask field.
  Stages Reference(unsigned mask, unsigned prevPhys, unsigned prevSpring, float dt, bool warm,
                   float inertia) {
    const gl::RenderTarget* targets[2] = {&spring_, &phys_};
    for (int stage = 0; stage < 2; ++stage) {
      PassScope pass(*targets[stage], reference_);
      gl::ScopedUnitTexture field(0, mask);
      gl::ScopedUnitTexture phys(1, prevPhys);
      gl::ScopedUnitTexture spring(2, prevSpring);
      reference_.SetInt("fieldTex", 0);
      reference_.SetInt("physTex", 1);
      reference_.SetInt("physVTex", 2);
      reference_.SetFloat2("fieldTexel", 1.f / 480.f, 1.f / kFieldHeight);
      reference_.SetFloat("dt", dt);
      reference_.SetFloat("warm", warm ? 1.f : 0.f);
      reference_.SetFloat("inertia", inertia);
      reference_.SetFloat("stage", static_cast<float>(stage));
      quad_.Draw();
    }
    return {ReadTexture(spring_.Texture()), ReadTexture(phys_.Texture())};
  }

  gl::ShaderProgram reference_;
  gl::RenderTarget spring_, phys_;
};

// Texels whose bits differ, with the first of them described.
int DifferingTexels(const Readback& a, const Readback& b, std::string& first) {
  int count = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const auto ta = a.At(x, y), tb = b.At(x, y);
      if (std::memcmp(ta.data(), tb.data(), sizeof(float) * 4) == 0) continue;
      if (count++ == 0) {
        std::ostringstream text;
        text.precision(9);
        text << "(" << x << ", " << y << "): " << ta[0] << " " << ta[1] << " " << ta[2] << " "
             << ta[3] << " vs " << tb[0] << " " << tb[1] << " " << tb[2] << " " << tb[3];
        first = text.str();
      }
    }
  }
  return count;
}

struct RunCase {
  const char* name;
  float inertia;
  double step;  // host seconds per frame
  int dx, dy;   // input pixels per frame
};

// Frames of a textured figure that starts, moves and stops, through the warm-up:
// every frame's one-draw outputs equal the two-draw outputs over the same inputs.
TEST_F(PhysicsOneDraw, BothOutputsAreBitIdenticalToTheTwoDrawForm) {
  const RunCase cases[] = {
      {"60 fps, Inertia 1, diagonal", 1.f, 1.0 / 60.0, 2, 1},
      {"30 fps, Inertia 2, left", 2.f, 1.0 / 30.0, -3, 0},
      {"stalled host, Inertia 0.4, up", 0.4f, 0.5, 0, 2},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFields(true, false, kFieldHeight);
    hostkit::InputTexture input = InputFrom(Figure(60, 25));
    int x = 60, y = 25;
    for (int frame = 0; frame < 9; ++frame) {
      if (frame >= 2 && frame < 7) x += c.dx, y += c.dy;  // still, moving, then still again
      Upload(input, Figure(x, y));
      const unsigned prevPhys = fields_->PhysFieldTexture();
      const unsigned prevSpring = fields_->SpringFieldTexture();
      StabInputs stab;
      stab.hostInput = input.Handle();
      FieldsInputs in;
      in.inertia = c.inertia;
      RunFrame(stab, in, c.step);
      ASSERT_NE(fields_->PhysFieldTexture(), prevPhys);

      const Stages expected = Reference(fields_->MaskFieldTexture(), prevPhys, prevSpring,
                                        fields_->FrameDt(), frame >= 2, c.inertia);
      const Readback spring = ReadTexture(fields_->SpringFieldTexture());
      const Readback phys = ReadTexture(fields_->PhysFieldTexture());
      std::string first;
      EXPECT_EQ(DifferingTexels(spring, expected.spring, first), 0)
          << "spring target, frame " << frame << ", first at " << first;
      EXPECT_EQ(DifferingTexels(phys, expected.phys, first), 0)
          << "physics field, frame " << frame << ", first at " << first;
      if (frame == 5) {
        float maxSpeed = 0.f;
        for (int k = 0; k < phys.width * phys.height; ++k)
          maxSpeed = std::max(maxSpeed, std::hypot(phys.texels[k * 4], phys.texels[k * 4 + 1]));
        EXPECT_GT(maxSpeed, 0.05f) << "the comparison covers a moving body";
      }
    }
  }
}

}  // namespace
}  // namespace orvo::fields::test
