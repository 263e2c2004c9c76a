#include "FrameImages.h"

#include <GL/glew.h>

namespace orvo::frei0r {

bool FrameImages::Create(int width, int height, std::string* error) {
  Release();
  if (!adapter_.Create(error)) return false;
  upload_ = hostkit::MakeRGBA8Texture(width, height);
  download_ = upload_ ? hostkit::MakeRGBA8Texture(width, height) : hostkit::GLTexture();
  if (download_) downloadFramebuffer_ = hostkit::MakeFramebufferFor(download_.Get());
  if (!downloadFramebuffer_ || !adapter_.FitImages(width, height)) {
    if (error)
      *error = "cannot make the " + std::to_string(width) + "x" + std::to_string(height) +
               " frame images";
    Release();
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void FrameImages::Release() {
  adapter_.Release();
  downloadFramebuffer_.Release();
  download_.Release();
  upload_.Release();
  width_ = height_ = 0;
}

bool FrameImages::Render(hostkit::Instance& instance, const std::uint32_t* in,
                         std::uint32_t* out) {
  // The host's buffer is tightly packed; whatever the plugin left bound or set
  // for its own transfers must not shape ours.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, upload_.Get());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, in);
  glBindTexture(GL_TEXTURE_2D, 0);
  const hostkit::FrameReport report = adapter_.Process(
      instance, {upload_.Get(), width_, height_}, {download_.Get(), width_, height_},
      hostkit::ModuleFrameOptions());
  // A failed frame leaves the host's buffer alone: an in-place host's
  // output is its input, which then goes on unchanged.
  if (!report.Succeeded()) return false;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, downloadFramebuffer_.Get());
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return true;
}

}  // namespace orvo::frei0r
