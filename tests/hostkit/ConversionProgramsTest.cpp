// The frame conversion programs both modules run around a plugin frame, on a
// real GL 4.1 context: each must give what hostkit's integer maths (and so
// orvo-host's upload) gives, exactly, with the rows in the other order.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ConversionPrograms.h"
#include "HostTextures.h"
#include "support/GLTestContext.h"

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 20;

// A keyed gradient, top row first: colour ramps across, alpha ramping up the
// rows, with a keyed-out block (alpha 0 over a colour) and an opaque band.
std::vector<std::uint8_t> KeyedGradient() {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 255 / (kWidth - 1));
      p[1] = static_cast<std::uint8_t>(255 - x * 5);
      p[2] = static_cast<std::uint8_t>((x * 37 + y * 11) & 255);
      const bool keyed = x >= 8 && x < 16 && y >= 4 && y < 10;
      const bool opaque = y >= kHeight - 3;
      p[3] = keyed ? 0 : opaque ? 255 : static_cast<std::uint8_t>(y * 255 / (kHeight - 4) + x % 3);
    }
  return rgba;
}

std::string FirstDifference(const std::vector<std::uint8_t>& got,
                            const std::vector<std::uint8_t>& want) {
  if (got.size() != want.size()) return "size " + std::to_string(got.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] == want[i]) continue;
    const std::size_t pixel = i / 4;
    return "row " + std::to_string(pixel / kWidth) + " column " + std::to_string(pixel % kWidth) +
           " channel " + std::to_string(i % 4) + ": " + std::to_string(got[i]) + " instead of " +
           std::to_string(want[i]);
  }
  return {};
}

class ConversionPrograms : public orvo::test::GLTest {
 protected:
  // Runs `conversion` on `topDown` uploaded as a host keeps it (top row at GL
  // row 0) and returns the result in GL's order read as a picture: top row first.
  std::vector<std::uint8_t> Convert(hostkit::AlphaConversion conversion,
                                    const std::vector<std::uint8_t>& topDown) {
    std::string error;
    const GLuint program = hostkit::LinkConversionProgram(conversion, &error);
    EXPECT_NE(program, 0u) << error;
    GLuint source = 0, vertexArray = 0;
    glGenTextures(1, &source);
    // The programs read unit 0; a plugin frame earlier in the process leaves
    // another unit active.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 topDown.data());
    // Linear filtering as the modules' own targets have: texel centres must
    // still read exact texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    hostkit::HostFramebuffer target;
    EXPECT_TRUE(target.Create(kWidth, kHeight));
    glGenVertexArrays(1, &vertexArray);
    glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
    glViewport(0, 0, kWidth, kHeight);
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The result is bottom row first; read as a picture it is the host's order.
    std::vector<std::uint8_t> out = target.ReadRGBA8(hostkit::RowOrder::TopDown);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteTextures(1, &source);
    glDeleteProgram(program);
    return out;
  }
};

// Both directions against the integer maths of the upload path.
TEST_F(ConversionPrograms, EachDirectionRoundsAsTheIntegerMaths) {
  struct Case {
    const char* name;
    hostkit::AlphaConversion conversion;
    void (*cpu)(std::uint8_t*, std::size_t);
  };
  const Case cases[] = {
      {"premultiply", hostkit::AlphaConversion::ToPremultiplied, hostkit::Premultiply},
      // Read as premultiplied values, valid (colour at most alpha) and not.
      {"unpremultiply", hostkit::AlphaConversion::ToStraight, hostkit::Unpremultiply},
  };
  const std::vector<std::uint8_t> frame = KeyedGradient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> want = frame;
    c.cpu(want.data(), want.size() / 4);
    // The output read top row first equals the input flipped once: compare
    // in the plugin's order, bottom row first.
    hostkit::FlipRows(want, kWidth, kHeight);
    std::vector<std::uint8_t> got = Convert(c.conversion, frame);
    hostkit::FlipRows(got, kWidth, kHeight);
    EXPECT_EQ(FirstDifference(got, want), "");
  }
}

// There and back: opaque pixels keep their colour bit for bit, keyed-out ones
// become transparent black, and partly transparent ones come back as the CPU
// round trip brings them.
TEST_F(ConversionPrograms, ThereAndBackMatchesTheCpuRoundTrip) {
  const std::vector<std::uint8_t> frame = KeyedGradient();
  std::vector<std::uint8_t> want = frame;
  hostkit::Premultiply(want.data(), want.size() / 4);
  hostkit::Unpremultiply(want.data(), want.size() / 4);
  for (std::size_t i = 0; i < frame.size(); i += 4) {
    if (frame[i + 3] == 255) {
      ASSERT_EQ(0, std::memcmp(&want[i], &frame[i], 4)) << "pixel " << i / 4;
    }
    if (frame[i + 3] == 0) {
      ASSERT_EQ(0, want[i] + want[i + 1] + want[i + 2]) << "pixel " << i / 4;
    }
  }
  // Flipped twice: back in the host's order.
  std::vector<std::uint8_t> premultiplied = Convert(hostkit::AlphaConversion::ToPremultiplied, frame);
  hostkit::FlipRows(premultiplied, kWidth, kHeight);
  std::vector<std::uint8_t> back = Convert(hostkit::AlphaConversion::ToStraight, premultiplied);
  hostkit::FlipRows(back, kWidth, kHeight);
  EXPECT_EQ(FirstDifference(back, want), "");
}

TEST_F(ConversionPrograms, LinkingLeavesTheBoundProgram) {
  std::string error;
  const GLuint bound = hostkit::LinkConversionProgram(hostkit::AlphaConversion::ToStraight, &error);
  ASSERT_NE(bound, 0u) << error;
  glUseProgram(bound);
  const GLuint other = hostkit::LinkConversionProgram(hostkit::AlphaConversion::ToPremultiplied, &error);
  ASSERT_NE(other, 0u) << error;
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(static_cast<GLuint>(current), bound);
  glUseProgram(0);
  glDeleteProgram(other);
  glDeleteProgram(bound);
}

}  // namespace
