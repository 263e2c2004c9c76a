/*
 * Carries each frame from the host's memory to the plugin's textures and back. ToPlugin uploads
 * the host's pixels and draws them through the premultiplying program into the plugin's input;
 * once the plugin has drawn its output, ToHost draws that through the reverse program into a last
 * target and reads it back. The converter holds the programs, while the caller passes in the
 * FrameTargets holding the images. Both must have been created first, and the calls need the same
 * GL context current.
 */
#include "FrameConverter.h"

#include <GL/glew.h>

#include "ConversionPrograms.h"

namespace orvo::frei0r {

bool FrameTargets::Create(int width, int height) {
  // Dropping the old images first lets Create be called again, for another size say, without
  // leaking textures.
  Release();
  // An error an earlier call left (the plugin's frame, say) is not this
  // allocation's failure.
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenTextures(1, &upload_);
  glBindTexture(GL_TEXTURE_2D, upload_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The texture has a single level, and GL's default minifying filter expects mipmaps: without
  // this line it would be incomplete and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  // The chain stops at the first failure, and Release then drops whatever was made before it, so a
  // failed Create leaves a size of 0 x 0 rather than half a set.
  if (glGetError() != GL_NO_ERROR || !pluginInput_.Create(width, height) ||
      !pluginOutput_.Create(width, height) || !hostOutput_.Create(width, height)) {
    Release();
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void FrameTargets::Release() {
  if (upload_) glDeleteTextures(1, &upload_);
  upload_ = 0;
  pluginInput_.Release();
  pluginOutput_.Release();
  hostOutput_.Release();
  width_ = height_ = 0;
}

FFGLTextureStruct FrameTargets::InputRecord() const {
  FFGLTextureStruct record{};
  record.Width = static_cast<FFUInt32>(width_);
  record.Height = static_cast<FFUInt32>(height_);
  // The image fills its texture without padding, so Width / HardwareWidth is 1 and the plugin's
  // texture coordinates run over the full 0..1.
  record.HardwareWidth = record.Width;
  record.HardwareHeight = record.Height;
  record.Handle = pluginInput_.Texture();
  return record;
}

bool FrameConverter::Create(std::string* error) {
  premultiply_ = hostkit::LinkConversionProgram(hostkit::AlphaConversion::ToPremultiplied, error);
  // The second program is tried after the first has linked, so *error keeps the words of the first
  // failure. A failure of either leaves unpremultiply_ at 0, which the one test below relies on.
  unpremultiply_ =
      premultiply_ ? hostkit::LinkConversionProgram(hostkit::AlphaConversion::ToStraight, error) : 0;
  if (!unpremultiply_) {
    Release();
    return false;
  }
  // It holds no attributes, but a core context refuses to draw without a vertex array bound.
  glGenVertexArrays(1, &vertexArray_);
  return true;
}

void FrameConverter::Release() {
  if (premultiply_) glDeleteProgram(premultiply_);
  if (unpremultiply_) glDeleteProgram(unpremultiply_);
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  premultiply_ = unpremultiply_ = vertexArray_ = 0;
}

void FrameConverter::Draw(unsigned program, unsigned sourceTexture,
                          const hostkit::HostFramebuffer& target) const {
  glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
  glViewport(0, 0, target.Width(), target.Height());
  glUseProgram(program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sourceTexture);
  glBindSampler(0, 0);  // the texture's own filtering, whatever the plugin left bound
  glBindVertexArray(vertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

void FrameConverter::ToPlugin(const FrameTargets& targets, const std::uint32_t* hostFrame) const {
  // With an unpack buffer bound, GL would take hostFrame as an offset into that buffer instead of
  // a pointer to memory.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, targets.Upload());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, targets.Width(), targets.Height(), GL_RGBA,
                  GL_UNSIGNED_BYTE, hostFrame);
  Draw(premultiply_, targets.Upload(), targets.PluginInput());
}

void FrameConverter::ToHost(const FrameTargets& targets, std::uint32_t* hostFrame) const {
  Draw(unpremultiply_, targets.PluginOutput().Texture(), targets.HostOutput());
  // Likewise for the way back: a bound pack buffer would receive the pixels in place of hostFrame.
  // The read returns when the pixels are in memory, so the host can use them at once.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, targets.HostOutput().Framebuffer());
  glReadPixels(0, 0, targets.Width(), targets.Height(), GL_RGBA, GL_UNSIGNED_BYTE, hostFrame);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace orvo::frei0r
