// Hosts load and unload every plugin while they scan a folder: doing that a
// few hundred times must leave neither memory nor the library behind.
#include <gtest/gtest.h>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Hostkit.h"
#include "support/GLNames.h"
#include "support/GLTestContext.h"
#include "support/ProcessMemory.h"
#include "support/Sanitizers.h"

namespace {

using orvo::test::ResidentBytes;

using orvo::test::HeapBytesInUse;

// Set before any test of this program makes its context, so every test here
// draws with the rasteriser on the drawing thread: the memory figures of the
// cycles then repeat to the kilobyte.
[[maybe_unused]] const bool kRasterisingOnTheDrawingThread =
    (orvo::test::RasteriseOnTheDrawingThread(), true);

#if defined(_WIN32)
bool RunningUnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// A loaded module is found by its file name.
bool LibraryIsMapped(const std::string& path) {
  const std::string name = path.substr(path.find_last_of("/\\") + 1);
  return GetModuleHandleA(name.c_str()) != nullptr;
}
#else
bool RunningUnderWine() { return false; }

bool LibraryIsMapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(path) != std::string::npos) return true;
  return false;
}
#endif

// Load, the questions a host asks while scanning, the whole catalogue, unload.
void ScanOnce() {
  std::string error;
  auto plugin = hostkit::PluginLibrary::Load(ORVO_PLUGIN_PATH, &error);
  ASSERT_TRUE(plugin) << error;
  plugin->SetLogCallback([](const char*) {});
  ASSERT_TRUE(plugin->Info());
  ASSERT_TRUE(plugin->Initialise());
  ASSERT_TRUE(plugin->ExtendedInfo());
  for (FFUInt32 capability : {5u, 16u, 10u, 11u}) plugin->Capability(capability);
  ASSERT_TRUE(plugin->ReadCatalogue(&error)) << error;
  ASSERT_TRUE(plugin->Deinitialise());
}

TEST(LoadCycle, ScanningHundredsOfTimesKeepsResidentMemoryFlat) {
  // The first cycles settle the allocator and the loader's own caches.
  for (int i = 0; i < 20; ++i) ASSERT_NO_FATAL_FAILURE(ScanOnce());
  const long before = ResidentBytes();
  constexpr int kCycles = 300;
  for (int i = 0; i < kCycles; ++i) ASSERT_NO_FATAL_FAILURE(ScanOnce());
  const long grown = ResidentBytes() - before;
  std::printf(
      "%d load-scan-unload cycles: resident %ld kB before, %+ld kB after (%+.2f kB a cycle)\n",
      kCycles, before / 1024, grown / 1024, grown / 1024.0 / kCycles);
  // A leak of even 8 kB per cycle would grow by 2.4 MB; allow 1 MB of slack
  // for the allocator's own bookkeeping.
  if (!orvo::test::kAddressSanitizer) {
    EXPECT_LT(grown, 1024 * 1024) << "grew by " << grown / 1024 << " kB over " << kCycles
                                  << " cycles";
  }
  EXPECT_FALSE(LibraryIsMapped(ORVO_PLUGIN_PATH)) << "the library stayed loaded";
}

// A host that uses the plugin between load and unload: an instance, a frame,
// the tear-down. ORVO_LOAD_CYCLES lowers the count for instrumented builds.
void UseOnce(const hostkit::HostFramebuffer& output, const hostkit::InputTexture& input) {
  std::string error;
  auto plugin = hostkit::PluginLibrary::Load(ORVO_PLUGIN_PATH, &error);
  ASSERT_TRUE(plugin) << error;
  plugin->SetLogCallback([](const char*) {});
  ASSERT_TRUE(plugin->Initialise());
  ASSERT_TRUE(plugin->ReadCatalogue(&error)) << error;
  {
    auto instance = hostkit::Instance::Create(*plugin, 16, 16, &error);
    ASSERT_TRUE(instance) << error;
    ASSERT_TRUE(instance->SetTime(0.5));
    const hostkit::FrameReport report = instance->ProcessFrame(input, output);
    ASSERT_TRUE(report.Succeeded()) << report.Describe();
    ASSERT_EQ(report.glError, 0u);
  }
  ASSERT_TRUE(plugin->Deinitialise());
}

int UseCycles() {
  const char* text = std::getenv("ORVO_LOAD_CYCLES");
  const int cycles = text ? std::atoi(text) : 0;
  return cycles > 0 ? cycles : 200;
}

TEST(LoadCycle, InstantiatingAndRenderingHundredsOfTimesLeavesNothingBehind) {
  ASSERT_TRUE(orvo::test::EnsureGLContext());
  std::vector<std::uint8_t> pixels(16 * 16 * 4, 200);
  hostkit::InputTexture input;
  ASSERT_TRUE(input.Upload(pixels.data(), 16, 16));
  hostkit::HostFramebuffer output;
  ASSERT_TRUE(output.Create(16, 16));
  for (int i = 0; i < 10; ++i) ASSERT_NO_FATAL_FAILURE(UseOnce(output, input));
  const orvo::test::GLNames namesBefore = orvo::test::GLNames::Live();
  const long before = ResidentBytes();
  const long heapBefore = HeapBytesInUse();
  const int cycles = UseCycles();
  for (int i = 0; i < cycles; ++i) ASSERT_NO_FATAL_FAILURE(UseOnce(output, input));
  const long grown = ResidentBytes() - before;
  const long heapGrown = HeapBytesInUse() - heapBefore;
  std::printf(
      "%d load-instantiate-render-unload cycles: heap in use %+ld bytes (%+.1f a cycle); "
      "resident %ld kB before, %+ld kB after (%+.2f kB a cycle)\n",
      cycles, heapGrown, static_cast<double>(heapGrown) / cycles, before / 1024, grown / 1024,
      grown / 1024.0 / cycles);
  EXPECT_TRUE(orvo::test::GLNames::Live().DifferencesFrom(namesBefore).empty());
  // On llvmpipe the heap ends 75 kB up and the resident size 0.25 MB, after
  // 200 cycles as after 600 (the driver settling); in Wine's C run-time heap
  // each load keeps under 1 kB. A live instance holds 29 MB of heap with its
  // programs, so these catch a lost one as well as 2 kB lost a cycle.
  // The address sanitizer's quarantine holds freed memory on purpose; there
  // the leak sanitizer checks instead. Under Wine the working set moves by
  // megabytes with the host system's own heap and LLVM's code.
  if (!orvo::test::kAddressSanitizer) {
    EXPECT_LT(heapGrown, 256L * 1024 + cycles * 2048L)
        << "the heap kept " << heapGrown / 1024 << " kB over " << cycles << " cycles";
    if (!RunningUnderWine()) {
      EXPECT_LT(grown, 1024L * 1024 + cycles * 8L * 1024)
          << "grew by " << grown / 1024 << " kB over " << cycles << " cycles";
    }
  }
  EXPECT_FALSE(LibraryIsMapped(ORVO_PLUGIN_PATH)) << "the library stayed loaded";
}

// A host that keeps a handle across an unload and load of the library (a
// stale handle) must not find the new load's first instance behind it.
TEST(LoadCycle, HandlesOfAnEarlierLoadAreNotRepeated) {
  ASSERT_TRUE(orvo::test::EnsureGLContext());
  auto instantiateOnce = [] {
    std::string error;
    auto plugin = hostkit::PluginLibrary::Load(ORVO_PLUGIN_PATH, &error);
    EXPECT_TRUE(plugin) << error;
    if (!plugin) return FFInstanceID{};
    auto instance = hostkit::Instance::Create(*plugin, 16, 16, &error);
    EXPECT_TRUE(instance) << error;
    return instance ? instance->Handle() : FFInstanceID{};
  };
  const FFInstanceID first = instantiateOnce();
  ASSERT_NE(first, nullptr);
  ASSERT_FALSE(LibraryIsMapped(ORVO_PLUGIN_PATH)) << "the library stayed loaded";
  const FFInstanceID second = instantiateOnce();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
}

}  // namespace
