// The physics field drawn once with two outputs equals, bit for bit, the
// straightforward form: the same program drawn once per output with `stage`.
// Its window, read from the terms target, stays within rounding of the window
// that computes its terms from six reads of the signal per tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>
#include <memory>
#include <sstream>
#include <string>

#include "FieldsTestSupport.h"
#include "fields/FieldProgramTexts.h"
#include "fields/PassScope.h"
#include "gl/GL.h"
#include "orvo_core_texts.h"
#include "test_fields_texts.h"

namespace orvo::fields::test {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;
constexpr int kFieldHeight = 64;  // small: the comparison is per texel

// The physics program with one output per draw; with directWindow, its
// window computes the terms from the signal instead of reading the terms target.
std::string TwoDrawText(bool directWindow) {
  return PhysicsFragmentWith(directWindow ? testglsl::kPhysicsDirectWindowFS : glsl::kPhysicsWindowFS,
                             testglsl::kPhysicsOneOutputFS);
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

struct RunCase {
  const char* name;
  float inertia;
  double step;  // host seconds per frame
  int x, y;     // the figure's first position, input pixels
  int dx, dy;   // input pixels per frame
};

class PhysicsOneDraw : public FieldsFixture {
 protected:
  void SetUp() override {
    FieldsFixture::SetUp();
    ASSERT_TRUE(reference_.Compile(glsl::kPassVS, nullptr, TwoDrawText(false).c_str()));
    ASSERT_TRUE(direct_.Compile(glsl::kPassVS, nullptr, TwoDrawText(true).c_str()));
    ASSERT_TRUE(spring_.Create(480, kFieldHeight, GL_RGBA16F));
    ASSERT_TRUE(phys_.Create(480, kFieldHeight, GL_RGBA16F));
  }
  void TearDown() override {
    reference_.Release();
    direct_.Release();
    spring_.Release();
    phys_.Release();
    FieldsFixture::TearDown();
  }

  // A two-draw form over the given previous targets, mask field and window terms.
  Stages Reference(gl::ShaderProgram& program, unsigned mask, unsigned prevPhys,
                   unsigned prevSpring, unsigned terms, float dt, bool warm, float inertia) {
    const gl::RenderTarget* targets[2] = {&spring_, &phys_};
    for (int stage = 0; stage < 2; ++stage) {
      PassScope pass(*targets[stage], program);
      gl::ScopedUnitTexture field(0, mask);
      gl::ScopedUnitTexture phys(1, prevPhys);
      gl::ScopedUnitTexture spring(2, prevSpring);
      gl::ScopedUnitTexture windowTerms(3, terms);
      program.SetInt("fieldTex", 0);
      program.SetInt("physTex", 1);
      program.SetInt("physVTex", 2);
      program.SetInt("termsTex", 3);
      program.SetFloat2("fieldTexel", 1.f / 480.f, 1.f / kFieldHeight);
      program.SetFloat("dt", dt);
      program.SetFloat("warm", warm ? 1.f : 0.f);
      program.SetFloat("inertia", inertia);
      program.SetFloat("stage", static_cast<float>(stage));
      quad_.Draw();
    }
    return {ReadTexture(spring_.Texture()), ReadTexture(phys_.Texture())};
  }

  // What the plugin drew in one frame, and a two-draw form over its inputs.
  struct Frame {
    int index;
    Stages drawn, reference;
  };
  // Frames of a textured figure that starts, moves and stops, through the warm-up.
  void Run(const RunCase& c, gl::ShaderProgram& reference,
           const std::function<void(const Frame&)>& check) {
    MakeFields(true, false, kFieldHeight);
    hostkit::InputTexture input = InputFrom(Figure(c.x, c.y));
    int x = c.x, y = c.y;
    for (int frame = 0; frame < 9; ++frame) {
      if (frame >= 2 && frame < 7) x += c.dx, y += c.dy;  // still, moving, then still again
      Upload(input, Figure(x, y));
      const unsigned prevPhys = fields_->PhysFieldTexture();
      const unsigned prevSpring = fields_->SpringFieldTexture();
      StabInputs stab = StabInputsFor(input);
      FieldsInputs in;
      in.inertia = c.inertia;
      RunFrame(stab, in, c.step);
      ASSERT_NE(fields_->PhysFieldTexture(), prevPhys);

      Frame result{frame, {}, {}};
      result.drawn = {ReadTexture(fields_->SpringFieldTexture()),
                      ReadTexture(fields_->PhysFieldTexture())};
      result.reference = Reference(reference, fields_->MaskFieldTexture(), prevPhys, prevSpring,
                                   fields_->WindowTermsTexture(), fields_->FrameDt(), frame >= 2,
                                   c.inertia);
      check(result);
    }
  }

  gl::ShaderProgram reference_, direct_;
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

// Per channel, the largest difference from the reference over the
// reference's range of values (over all texels), with the texel where it is.
struct ChannelError {
  float relative = 0.f;
  int x = 0, y = 0;
};
std::array<ChannelError, 4> RelativeErrors(const Readback& drawn, const Readback& reference) {
  std::array<ChannelError, 4> errors{};
  for (int c = 0; c < 4; ++c) {
    float low = reference.texels[c], high = low;
    for (int k = 0; k < reference.width * reference.height; ++k) {
      low = std::min(low, reference.texels[k * 4 + c]);
      high = std::max(high, reference.texels[k * 4 + c]);
    }
    const float range = std::max(high - low, 1e-6f);
    for (int y = 0; y < drawn.height; ++y) {
      for (int x = 0; x < drawn.width; ++x) {
        const float e = std::abs(drawn.At(x, y)[c] - reference.At(x, y)[c]) / range;
        if (e > errors[c].relative) errors[c] = {e, x, y};
      }
    }
  }
  return errors;
}

float MaxSpeed(const Readback& phys) {
  float maxSpeed = 0.f;
  for (int k = 0; k < phys.width * phys.height; ++k)
    maxSpeed = std::max(maxSpeed, std::hypot(phys.texels[k * 4], phys.texels[k * 4 + 1]));
  return maxSpeed;
}

// Rates, inertias and directions; the last two cases move the figure along
// and off the frame's edges, where the window reads the signal clamped.
const RunCase kCases[] = {
    {"60 fps, Inertia 1, diagonal", 1.f, 1.0 / 60.0, 60, 25, 2, 1},
    {"30 fps, Inertia 2, left", 2.f, 1.0 / 30.0, 60, 25, -3, 0},
    {"stalled host, Inertia 0.4, up", 0.4f, 0.5, 60, 25, 0, 2},
    {"60 fps, Inertia 1, out over the bottom left corner", 1.f, 1.0 / 60.0, 2, 1, -2, -1},
    {"60 fps, Inertia 1, along the right edge", 1.f, 1.0 / 60.0, 134, 10, 1, 3},
};

// Every frame's one-draw outputs equal the two-draw outputs over the same inputs.
TEST_F(PhysicsOneDraw, BothOutputsAreBitIdenticalToTheTwoDrawForm) {
  for (const RunCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Run(c, reference_, [](const Frame& f) {
      std::string first;
      EXPECT_EQ(DifferingTexels(f.drawn.spring, f.reference.spring, first), 0)
          << "spring target, frame " << f.index << ", first at " << first;
      EXPECT_EQ(DifferingTexels(f.drawn.phys, f.reference.phys, first), 0)
          << "physics field, frame " << f.index << ", first at " << first;
      if (f.index == 5) {
        EXPECT_GT(MaxSpeed(f.drawn.phys), 0.05f) << "a moving body is covered";
      }
    });
  }
}

// Every frame, each channel of both outputs stays within 2^-9 of that channel's
// range of the values of the window that reads the signal six times per tap.
TEST_F(PhysicsOneDraw, TheWindowsTermsTargetMatchesTheDirectWindow) {
  constexpr float kTolerance = 1.f / 512.f;
  for (const RunCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Run(c, direct_, [&](const Frame& f) {
      for (auto [name, drawn, direct] :
           {std::tuple{"spring target", &f.drawn.spring, &f.reference.spring},
            std::tuple{"physics field", &f.drawn.phys, &f.reference.phys}}) {
        const std::array<ChannelError, 4> errors = RelativeErrors(*drawn, *direct);
        for (int ch = 0; ch < 4; ++ch) {
          EXPECT_LE(errors[ch].relative, kTolerance)
              << name << ", channel " << ch << ", frame " << f.index << ", at ("
              << errors[ch].x << ", " << errors[ch].y << ")";
        }
      }
      if (f.index == 5) {
        EXPECT_GT(MaxSpeed(f.reference.phys), 0.05f) << "a moving body is covered";
      }
    });
  }
}

}  // namespace
}  // namespace orvo::fields::test
