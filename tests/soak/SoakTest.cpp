// A long run of frames as a careless host and a restless performer make them:
// every parameter thrown around every frame (non-finite values included),
// instances made and dropped, sizes changing through resize and through
// re-instantiation, a figure moving over opaque and over transparent ground.
// Every frame must succeed cleanly and stay valid premultiplied colour; at the
// end every GL name is gone and the memory is back where it stood.
//
// ORVO_SOAK_FRAMES sets the number of frames (scripts/test.sh --soak runs a long one;
// the sanitizer run a short one).
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Hostkit.h"
#include "support/GLNames.h"
#include "support/PluginFixture.h"
#include "support/ProcessMemory.h"
#include "support/Sanitizers.h"
#include "support/StreakCatalogue.h"

namespace orvo::test {
namespace {

struct Size {
  int width, height;
};
// Two aspects, so that a change re-makes the field targets as well; both
// wide, since the fields' height (and with it most of a frame's cost at these
// sizes) follows the aspect.
constexpr Size kSizes[2] = {{32, 18}, {48, 18}};

int SoakFrames() {
  const char* text = std::getenv("ORVO_SOAK_FRAMES");
  const int frames = text ? std::atoi(text) : 0;
  return frames > 0 ? frames : 600;
}

// Set before the context is made: the soak's memory figures then move with
// what it draws, not with the timing of the driver's threads.
[[maybe_unused]] const bool kRasterisingOnTheDrawingThread = (RasteriseOnTheDrawingThread(), true);

struct Memory {
  long heap = 0, resident = 0;

  static Memory Now() {
    Memory m;
    m.resident = ResidentBytes();
    m.heap = HeapBytesInUse();
    return m;
  }
};

// Frames of the settling run, and how far the memory may stray from where it
// stood after it. Once the driver's caches are full the figures only wander
// with the sizes last drawn (on llvmpipe under 1 MB either way); a leak of a
// few hundred bytes a frame shows in the long run.
constexpr int kWarmUpFrames = 400;
constexpr long kHeapSlack = 4L << 20;
constexpr long kResidentSlack = 24L << 20;

// The values a host may send for any parameter: ordinary ones, the ends of
// the range and far past them, and the floats that break arithmetic.
float HostileValue(std::mt19937& random, const ParameterRow& row) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  static const float kOdd[] = {
      std::numeric_limits<float>::quiet_NaN(),  kInf,  -kInf, 3.0e38f, -3.0e38f,
      std::numeric_limits<float>::denorm_min(), -1.0f, 2.0f,  0.0f,    1.0f};
  std::uniform_int_distribution<int> kind(0, 9);
  const int k = kind(random);
  if (k < 2) return kOdd[std::uniform_int_distribution<int>(0, 9)(random)];
  if (row.option)  // an option index, in range or just past it
    return static_cast<float>(
        std::uniform_int_distribution<int>(-1, static_cast<int>(row.labels.size()))(random));
  return std::uniform_real_distribution<float>(row.min, row.max)(random);
}

// A figure of three colour blocks with a half-covered rim, at column x, over
// an opaque grey ground or over transparency.
Image Figure(Size size, int x, bool opaqueGround) {
  Image image = opaqueGround ? Image::Filled(size.width, size.height, 70, 80, 90, 255)
                             : Image::Filled(size.width, size.height, 0, 0, 0, 0);
  const int h = size.height;
  image.FillRect(x, h / 6, x + 6, h / 2, 250, 240, 40, 255);
  image.FillRect(x, h / 2, x + 6, h - 2, 200, 20, 20, 255);
  image.FillRect(x - 2, h / 6, x, h - 2, 60, 10, 10, 128);
  return image;
}

// Settings under which the wrapper passes the body's output through unchanged,
// so that "Mix" 0 must reproduce the input.
void SetPassThrough(hostkit::Instance& instance) {
  for (const auto& [name, value] : {std::pair<const char*, float>{"Mix", 0.0f},
                                    {"Inertia", 0.0f},
                                    {"Studio_3D", 0.0f},
                                    {"Scope", 0.0f},
                                    {"Motion_Mode", 0.0f},
                                    {"Debris", 0.0f},
                                    {"Material", 0.0f},
                                    {"Render_Scale", 1.0f}})
    instance.SetParameter(ParameterIndex(name), value);
}

struct FrameCheck {
  float colourAboveAlpha = 0.f;
  float outsideUnit = 0.f;  // how far any channel lies outside 0..1
  bool finite = true;
  float differenceFromInput = 0.f;
};

FrameCheck Check(const std::vector<float>& rgba, const Image& input) {
  FrameCheck c;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const float a = rgba[i + 3];
    for (int k = 0; k < 4; ++k) {
      const float v = rgba[i + k];
      if (!std::isfinite(v)) c.finite = false;
      c.outsideUnit = std::max({c.outsideUnit, -v, v - 1.0f});
      if (k < 3) c.colourAboveAlpha = std::max(c.colourAboveAlpha, v - a);
      c.differenceFromInput =
          std::max(c.differenceFromInput, std::abs(v * 255.0f - float(input.rgba[i + k])));
    }
  }
  return c;
}

class Soak {
 public:
  explicit Soak(std::uint32_t seed) : random_(seed) {}

  bool MakeInstance(Size size) {
    ++instancesMade_;
    std::string error;
    instance_ = hostkit::Instance::Create(Plugin(), size.width, size.height, &error);
    EXPECT_TRUE(instance_) << error;
    return instance_ && Retarget(size);
  }
  bool Resize(Size size) { return instance_->Resize(size.width, size.height) && Retarget(size); }
  void Drop() {
    instance_.reset();
    output_.Release();
    input_.Release();
  }

  // One frame; false stops the run at the first fault.
  bool Frame(int frame) {
    hostkit::Instance& instance = *instance_;
    const auto& rows = StreakCatalogue();
    const int changes = std::uniform_int_distribution<int>(1, 6)(random_);
    for (int i = 0; i < changes; ++i) {
      const auto index = std::uniform_int_distribution<std::uint32_t>(
          0, static_cast<std::uint32_t>(rows.size() - 1))(random_);
      instance.SetParameter(index, HostileValue(random_, rows[index]));
    }
    const bool passThrough = frame % 8 == 7;
    if (passThrough) SetPassThrough(instance);
    // Host time jumps now and then, backwards too.
    time_ += frame % 97 == 0 ? -0.5 : 1.0 / 30.0;
    instance.SetTime(time_);
    const bool opaque = (frame / 40) % 2 == 0;
    const Image input = Figure(size_, 2 + (frame * 3) % (size_.width - 8), opaque);
    input_.Upload(input.rgba.data(), size_.width, size_.height);

    const hostkit::FrameReport report = instance.ProcessFrame(input_, output_);
    const FrameCheck c = Check(output_.ReadRGBAFloat(), input);
    const std::string where = "frame " + std::to_string(frame) + " at " +
                              std::to_string(size_.width) + "x" + std::to_string(size_.height);
    EXPECT_TRUE(report.Succeeded()) << where;
    EXPECT_EQ(report.glError, 0u) << where;
    EXPECT_TRUE(c.finite) << where;
    EXPECT_LE(c.outsideUnit, 0.0f) << where;
    EXPECT_LE(c.colourAboveAlpha, 0.0f) << where;
    if (passThrough) {
      EXPECT_LE(c.differenceFromInput, 1.0f) << where << ": Mix 0";
    }
    ++frames_;
    return report.Succeeded() && report.glError == 0 && c.finite && c.outsideUnit <= 0.0f &&
           c.colourAboveAlpha <= 0.0f && (!passThrough || c.differenceFromInput <= 1.0f);
  }

  // Another instance beside the running one: made, one frame, dropped.
  bool Bystander() {
    ++instancesMade_;
    std::string error;
    auto other = hostkit::Instance::Create(Plugin(), size_.width, size_.height, &error);
    EXPECT_TRUE(other) << error;
    if (!other) return false;
    const auto report = other->ProcessFrame(input_, output_);
    EXPECT_TRUE(report.Succeeded());
    EXPECT_EQ(report.glError, 0u);
    return report.Succeeded() && report.glError == 0;
  }

  int Frames() const { return frames_; }
  int InstancesMade() const { return instancesMade_; }

 private:
  bool Retarget(Size size) {
    size_ = size;
    const bool made = output_.Create(size.width, size.height, GL_RGBA16F);
    EXPECT_TRUE(made);
    return made;
  }

  std::mt19937 random_;
  std::unique_ptr<hostkit::Instance> instance_;
  hostkit::InputTexture input_;
  hostkit::HostFramebuffer output_;
  Size size_{};
  double time_ = 0.0;
  int frames_ = 0;
  int instancesMade_ = 0;
};

// How a change of size reaches the instance.
enum class Change { Resize, Reinstantiate };

bool RunSoak(Soak& soak, int frames) {
  if (!soak.MakeInstance(kSizes[0])) return false;
  int which = 0;
  for (int frame = 0; frame < frames; ++frame) {
    if (frame > 0 && frame % 100 == 0) {
      which ^= 1;
      const Change change = (frame / 100) % 2 ? Change::Resize : Change::Reinstantiate;
      if (change == Change::Resize) {
        if (!soak.Resize(kSizes[which])) return false;
      } else {
        soak.Drop();
        if (!soak.MakeInstance(kSizes[which])) return false;
      }
    }
    if (frame % 250 == 125 && !soak.Bystander()) return false;
    if (!soak.Frame(frame)) return false;
  }
  soak.Drop();
  return true;
}

TEST(Soak, ThousandsOfHostileFramesStayValidAndLeaveNothingBehind) {
  ASSERT_TRUE(EnsureGLContext());
  const int frames = SoakFrames();
  // A first run of the same mix settles what stays for the process: the
  // loaded library, the allocator's arenas and the driver's caches, which
  // fill up with the shader and state variants the mix reaches and keep them
  // after the programs are gone.
  {
    Soak warmUp(1);
    ASSERT_TRUE(RunSoak(warmUp, kAddressSanitizer ? 130 : std::min(frames, kWarmUpFrames)));
  }
  const GLNames namesBefore = GLNames::Live();
  const Memory before = Memory::Now();

  Soak soak(20261213);
  ASSERT_TRUE(RunSoak(soak, frames));
  EXPECT_EQ(soak.Frames(), frames);

  const std::vector<std::string> leaked = GLNames::Live().DifferencesFrom(namesBefore);
  EXPECT_TRUE(leaked.empty()) << ::testing::PrintToString(leaked);
  const Memory after = Memory::Now();
  std::printf(
      "soaked %d frames, %d instances made; heap in use %ld kB before, %+ld kB after; "
      "resident %ld kB before, %+ld kB after\n",
      frames, soak.InstancesMade(), before.heap / 1024, (after.heap - before.heap) / 1024,
      before.resident / 1024, (after.resident - before.resident) / 1024);
  // The address sanitizer's quarantine holds freed memory on purpose; there
  // the leak sanitizer checks instead.
  if (!kAddressSanitizer) {
    EXPECT_LT(after.heap - before.heap, kHeapSlack)
        << "heap grew by " << (after.heap - before.heap) / 1024 << " kB";
    EXPECT_LT(after.resident - before.resident, kResidentSlack)
        << "resident size grew by " << (after.resident - before.resident) / 1024 << " kB";
  }
}

}  // namespace
}  // namespace orvo::test
