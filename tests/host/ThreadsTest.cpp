// A host that calls two instances from two threads, each thread with a GL
// context of its own: every frame equals the one the same instance renders
// with no other thread at work. Parameters that change the render scale on
// every frame make each frame take and give back shared targets. And two
// threads making and dropping instances at once, which shows the process lock.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GLContext.h"
#include "support/PluginFixture.h"

namespace orvo::test {
namespace {

constexpr int kWidth = 32, kHeight = 18;
constexpr int kFrames = 100;

// What the host itself serialises: context creation and instantiation go
// through process-wide parts of hostkit (its GL loader, its capture of
// standard output), not through the plugin alone.
std::mutex& HostSetUpMutex() {
  static std::mutex m;
  return m;
}

// One host thread: its context, one instance, kFrames frames. `variant`
// picks the input and parameters, so the two threads differ.
std::vector<Image> RenderOnThisThread(int variant, std::string* failure) {
  std::unique_ptr<hostkit::GLContext> context;
  std::unique_ptr<hostkit::Instance> instance;
  hostkit::InputTexture input;
  hostkit::HostFramebuffer output;
  std::vector<Image> frames;
  {
    std::lock_guard<std::mutex> lock(HostSetUpMutex());
    std::string error;
    context = hostkit::GLContext::Create(&error);
    if (context) instance = hostkit::Instance::Create(Plugin(), kWidth, kHeight, &error);
    if (!instance || !output.Create(kWidth, kHeight)) {
      *failure = "set-up failed: " + error;
      return frames;
    }
  }
  std::string error;
  if (variant == 1) instance->SetParameter("Motion_Mode", 1.0f, &error);
  const Image card = TestCard(kWidth, kHeight);
  for (int frame = 0; frame < kFrames; ++frame) {
    Image image = card;
    if (variant == 1) image.FillRect(frame % kWidth, 2, frame % kWidth + 6, 10, 30, 200, 90, 255);
    input.Upload(image.rgba.data(), kWidth, kHeight);
    // "Full" and "50%" in turn; "75%" every fifth frame.
    const float scale = frame % 5 == 4 ? 2.0f : (frame % 2 == 0 ? 1.0f : 3.0f);
    instance->SetParameter("Render_Scale", scale, &error);
    instance->SetTime(frame / 30.0);
    const hostkit::FrameReport report = instance->ProcessFrame(input, output);
    if (!report.Succeeded() || report.glError != 0) {
      *failure = "frame " + std::to_string(frame) + " failed";
      break;
    }
    frames.push_back(ReadFramebuffer(output));
  }
  std::lock_guard<std::mutex> lock(HostSetUpMutex());
  instance.reset();
  input.Release();
  output.Release();
  context.reset();
  return frames;
}

TEST(Threads, TwoInstancesOnTwoThreadsRenderAsEachAlone) {
  Plugin();  // loaded before any thread starts, as a host loads its plugins
  std::vector<Image> alone[2], together[2];
  std::string failures[4];
  for (int k = 0; k < 2; ++k) {
    std::thread thread([&, k] { alone[k] = RenderOnThisThread(k, &failures[k]); });
    thread.join();
  }
  {
    std::thread first([&] { together[0] = RenderOnThisThread(0, &failures[2]); });
    std::thread second([&] { together[1] = RenderOnThisThread(1, &failures[3]); });
    first.join();
    second.join();
  }
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE("instance " + std::to_string(k));
    ASSERT_EQ(alone[k].size(), static_cast<std::size_t>(kFrames));
    ASSERT_EQ(together[k].size(), alone[k].size());
    for (int frame = 0; frame < kFrames; ++frame)
      ASSERT_EQ(MaxDifference(together[k][frame], alone[k][frame]), 0) << "frame " << frame;
  }
  EXPECT_NE(MaxDifference(alone[0].back(), alone[1].back()), 0) << "the threads differ";
}

// One host thread making instances and letting them go through the entry
// point as fast as it answers, in a context of its own where one instance is
// kept (so the others link nothing). hostkit's instantiation captures
// standard output, which two threads cannot share, hence the direct calls.
// Returns what went wrong, or "".
std::string ChurnOnThisThread(int cycles, std::atomic<int>* ready) {
  std::unique_ptr<hostkit::GLContext> context;
  std::unique_ptr<hostkit::Instance> kept;
  std::string error;
  {
    std::lock_guard<std::mutex> lock(HostSetUpMutex());
    context = hostkit::GLContext::Create(&error);
    if (context) kept = hostkit::Instance::Create(Plugin(), kWidth, kHeight, &error);
    if (!kept) return "set-up failed: " + error;
  }
  ++*ready;
  while (ready->load() < 2) std::this_thread::yield();
  // The viewport with the smallest analysis fields (480 x 16): set-up makes
  // an instance's field targets, and a cycle should cost what the registry
  // does, not what allocating targets does.
  const FFGLViewportStruct viewport{0, 0, 480, 16};
  std::string failure;
  for (int cycle = 0; cycle < cycles && failure.empty(); ++cycle) {
    const FFMixed made = Plugin().CallWithPointer(FF_INSTANTIATE_GL, &viewport);
    const auto handle = static_cast<FFInstanceID>(made.PointerValue);
    if (!handle)
      failure = "instantiation failed";
    else if (Plugin().CallWithIndex(FF_GET_PARAMETER, 0, handle).UIntValue == FF_FAIL)
      failure = "a live instance went unanswered";
    else if (Plugin().Call(FF_DEINSTANTIATE_GL, FFMixed{0}, handle).UIntValue != FF_SUCCESS)
      failure = "deinstantiation failed";
    if (!failure.empty()) failure += " in cycle " + std::to_string(cycle);
  }
  std::lock_guard<std::mutex> lock(HostSetUpMutex());
  kept.reset();
  context.reset();
  return failure;
}

// Two such threads at once: the instance registry, the handle count and the
// per-context records change from both. Unserialised, a live instance goes
// unanswered or the process crashes within seconds.
TEST(ThreadedInstances, ComeAndGoOnTwoThreadsAtOnce) {
  Plugin();
  constexpr int kCycles = 60000;
  std::atomic<int> ready{0};
  std::string failures[2];
  std::thread first([&] { failures[0] = ChurnOnThisThread(kCycles, &ready); });
  std::thread second([&] { failures[1] = ChurnOnThisThread(kCycles, &ready); });
  first.join();
  second.join();
  EXPECT_EQ(failures[0], "");
  EXPECT_EQ(failures[1], "");
}

}  // namespace
}  // namespace orvo::test
