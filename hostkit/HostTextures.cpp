// Input textures and host framebuffers for driving a plugin.
#include "HostTextures.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace hostkit {
namespace {

// The functions below change bindings only for their own work; the texture and
// framebuffer bindings a caller had are put back.
class KeepTextureBinding {
 public:
  // The binding belongs to the active texture unit, so code in this scope must not switch units,
  // or the destructor would write the old texture to the wrong one.
  KeepTextureBinding() { glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_); }
  ~KeepTextureBinding() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_)); }

 private:
  GLint previous_ = 0;
};

class KeepFramebufferBindings {
 public:
  // Draw and read bindings are saved separately because they may differ, while a bind to
  // GL_FRAMEBUFFER overwrites both.
  KeepFramebufferBindings() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
  }
  ~KeepFramebufferBindings() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
  }

 private:
  GLint draw_ = 0;
  GLint read_ = 0;
};

// Swaps rows from the outside inwards: with height 5, rows 0 and 4 and rows 1 and 3 change places
// and row 2 stays. The stride counts elements and not bytes, so it serves both 8-bit and float
// pixels.
template <typename T>
void ReverseRows(std::vector<T>& pixels, int width, int height) {
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(pixels.begin() + y * stride, pixels.begin() + (y + 1) * stride,
                     pixels.begin() + (height - 1 - y) * stride);
}

template <typename T>
std::vector<T> ReadAttachmentAs(GLuint framebuffer, int width, int height, RowOrder order,
                                GLenum type) {
  std::vector<T> pixels(static_cast<std::size_t>(width) * height * 4);
  KeepFramebufferBindings keep;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, type, pixels.data());
  if (order == RowOrder::TopDown) ReverseRows(pixels, width, height);
  return pixels;
}

std::vector<std::uint8_t> ReadAttachment(GLuint framebuffer, int width, int height,
                                         RowOrder order) {
  return ReadAttachmentAs<std::uint8_t>(framebuffer, width, height, order, GL_UNSIGNED_BYTE);
}

}  // namespace

void FlipRows(std::vector<std::uint8_t>& pixels, int width, int height) {
  ReverseRows(pixels, width, height);
}

// Adding 127 before the division rounds to nearest: colour 200 at alpha 127 gives 25400, then
// 25527 / 255 = 100, where plain division would give 99. Alpha 255 leaves the colour as it was and
// alpha 0 makes it black.
void Premultiply(std::uint8_t* pixels, std::size_t pixelCount) {
  for (std::size_t i = 0; i < pixelCount; ++i) {
    std::uint8_t* p = pixels + i * 4;
    const unsigned a = p[3];
    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
  }
}

// Adding half of alpha rounds to nearest, but the 8-bit round trip is not exact: 200 at alpha 127
// is stored as 100 and comes back as (25500 + 63) / 127 = 201.
void Unpremultiply(std::uint8_t* pixels, std::size_t pixelCount) {
  for (std::size_t i = 0; i < pixelCount; ++i) {
    std::uint8_t* p = pixels + i * 4;
    const unsigned a = p[3];
    // With zero alpha the colour cannot be recovered and the division below would be by zero, so
    // the pixel becomes black.
    if (a == 0) {
      p[0] = p[1] = p[2] = 0;
      continue;
    }
    for (int c = 0; c < 3; ++c)
      p[c] = static_cast<std::uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
  }
}

InputTexture::~InputTexture() { Release(); }

InputTexture::InputTexture(InputTexture&& other) noexcept : record_(other.record_) {
  // Clearing the source leaves a single owner; otherwise both destructors would delete the same
  // texture.
  other.record_ = {};
}

InputTexture& InputTexture::operator=(InputTexture&& other) noexcept {
  // Without this test a self-move would delete the texture it is meant to keep.
  if (this != &other) {
    Release();
    record_ = other.record_;
    other.record_ = {};
  }
  return *this;
}

void InputTexture::Release() {
  if (record_.Handle) glDeleteTextures(1, &record_.Handle);
  record_ = {};
}

bool InputTexture::Upload(const std::uint8_t* pixels, int width, int height, RowOrder order,
                          const TexturePadding& padding) {
  if (width <= 0 || height <= 0 || padding.right < 0 || padding.top < 0) return false;
  // An image of 100x50 with padding 28 right and 14 on top makes a 128x64 texture, so the image
  // ends at texture coordinate 100 / 128 = 0.78125 across and 50 / 64 = 0.78125 up.
  const auto hardwareWidth = static_cast<FFUInt32>(width + padding.right);
  const auto hardwareHeight = static_cast<FFUInt32>(height + padding.top);
  // Empties the queue of older errors so that the result at the end speaks for this upload alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  KeepTextureBinding keep;
  GLint previousAlignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

  // Storage is reused when the padded size is equal, which keeps the same texture name from frame
  // to frame.
  const bool sameSize = record_.Handle && record_.HardwareWidth == hardwareWidth &&
                        record_.HardwareHeight == hardwareHeight;
  if (!sameSize) {
    Release();
    glGenTextures(1, &record_.Handle);
    glBindTexture(GL_TEXTURE_2D, record_.Handle);
    // The default minifying filter expects mipmaps; with only level 0 present the texture would be
    // incomplete, so a filter without mipmaps is required.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    std::vector<std::uint8_t> fill;
    if (padding.right || padding.top) {
      fill.resize(static_cast<std::size_t>(hardwareWidth) * hardwareHeight * 4);
      for (std::size_t i = 0; i < fill.size(); i += 4)
        std::memcpy(&fill[i], padding.fill.data(), 4);
    }
    // Without padding the storage starts undefined, which is harmless because the image upload
    // below covers every texel.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(hardwareWidth),
                 static_cast<GLsizei>(hardwareHeight), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 fill.empty() ? nullptr : fill.data());
  } else {
    glBindTexture(GL_TEXTURE_2D, record_.Handle);
  }
  record_.Width = static_cast<FFUInt32>(width);
  record_.Height = static_cast<FFUInt32>(height);
  record_.HardwareWidth = hardwareWidth;
  record_.HardwareHeight = hardwareHeight;

  // Rows are sent one by one to their mirrored position, so the caller's pixels need neither a
  // copy nor a change: at height 4, memory row 0 lands in GL row 3.
  if (order == RowOrder::TopDown) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, height - 1 - y, width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      pixels + y * stride);
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
  return glGetError() == GL_NO_ERROR;
}

// Attaches the texture to a temporary framebuffer, since pixels are read through one. The result
// includes the padding, and an empty object gives an empty vector.
std::vector<std::uint8_t> InputTexture::ReadBack(RowOrder order) const {
  if (!record_.Handle) return {};
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  std::vector<std::uint8_t> pixels;
  {
    // This scope ends before the framebuffer is deleted, so the caller's bindings are already back
    // by then; ReadAttachment binds it again for itself.
    KeepFramebufferBindings keep;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, record_.Handle,
                           0);
  }
  pixels = ReadAttachment(framebuffer, static_cast<int>(record_.HardwareWidth),
                          static_cast<int>(record_.HardwareHeight), order);
  glDeleteFramebuffers(1, &framebuffer);
  return pixels;
}

HostFramebuffer::~HostFramebuffer() { Release(); }

// Each field is taken and zeroed in one step, so the moved-from object owns nothing and reports
// size 0x0.
HostFramebuffer::HostFramebuffer(HostFramebuffer&& other) noexcept
    : framebuffer_(std::exchange(other.framebuffer_, 0u)),
      texture_(std::exchange(other.texture_, 0u)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

HostFramebuffer& HostFramebuffer::operator=(HostFramebuffer&& other) noexcept {
  if (this != &other) {
    Release();
    framebuffer_ = std::exchange(other.framebuffer_, 0u);
    texture_ = std::exchange(other.texture_, 0u);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
  }
  return *this;
}

void HostFramebuffer::Release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
  // Zeroed names make a repeated call harmless, which Create, the move assignment and the
  // destructor rely on.
  framebuffer_ = texture_ = 0;
  width_ = height_ = 0;
}

bool HostFramebuffer::Create(int width, int height, unsigned internalFormat) {
  // The old objects go before the size is checked, so a refused size also leaves the object empty.
  Release();
  if (width <= 0 || height <= 0) return false;
  while (glGetError() != GL_NO_ERROR) {
  }
  {
    KeepTextureBinding keepTexture;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The internal format alone decides the storage; the format and type arguments describe source
    // pixels, of which there are none, so the contents are undefined until something is drawn or
    // cleared.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
  }
  bool complete = false;
  {
    KeepFramebufferBindings keepFramebuffers;
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  width_ = width;
  height_ = height;
  // Covers both a format that cannot be rendered to and a failed allocation; Release also resets
  // the size just stored.
  if (!complete || glGetError() != GL_NO_ERROR) {
    Release();
    return false;
  }
  return true;
}

// Reading as bytes clamps to the range 0 to 1, so a value of 1.5 in a floating-point framebuffer
// comes back as 255; ReadRGBAFloat keeps it.
std::vector<std::uint8_t> HostFramebuffer::ReadRGBA8(RowOrder order) const {
  if (!framebuffer_) return {};
  return ReadAttachment(framebuffer_, width_, height_, order);
}

std::vector<float> HostFramebuffer::ReadRGBAFloat(RowOrder order) const {
  if (!framebuffer_) return {};
  return ReadAttachmentAs<float>(framebuffer_, width_, height_, order, GL_FLOAT);
}

}  // namespace hostkit
