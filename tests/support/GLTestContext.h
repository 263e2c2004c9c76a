// A process-wide headless GL 4.1 core context for tests, made once and kept
// current on the test thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {
class GLContext;
}

namespace orvo::test {

// The process's test context, made on first use (null when none can be made).
hostkit::GLContext* TestGLContext();

// Makes the shared context current (creating it on first use) and loads the
// plugin-side GL entry points. Fails the calling test when no context exists.
bool EnsureGLContext();

// A fixture for tests that need GL: skips nothing, fails clearly without a context.
class GLTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;  // asserts no GL error was left behind
};

// Reads back a framebuffer's colour attachment as RGBA, bottom row first:
// T is std::uint8_t for 8 bits a channel or float for floats.
template <typename T>
std::vector<T> ReadPixelsRGBA(unsigned framebuffer, int width, int height);

}  // namespace orvo::test
