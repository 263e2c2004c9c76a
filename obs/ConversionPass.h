// The filter's own GL pass on each side of the plugin: a flipped copy with
// the alpha convention changed, drawn into the bound framebuffer. Owns one
// program per direction and one empty vertex array; everything it sets is the
// caller's to restore.
#pragma once

#include <string>

namespace orvo::obs {

class ConversionPass {
 public:
  enum class Mode { ToPremultiplied = 0, ToStraight = 1 };

  ConversionPass() = default;
  ~ConversionPass() = default;  // Release() with the context current frees the GL objects
  ConversionPass(const ConversionPass&) = delete;
  ConversionPass& operator=(const ConversionPass&) = delete;

  // Compiles on first use; false with the reason when it cannot.
  bool Ready(std::string* error);
  // Draws `source` (a 2D texture of the viewport's size) flipped and converted.
  void Draw(unsigned source, Mode mode);
  void Release();
  bool HasObjects() const { return premultiply_ != 0 || unpremultiply_ != 0 || vertexArray_ != 0; }

 private:
  unsigned premultiply_ = 0;
  unsigned unpremultiply_ = 0;
  unsigned vertexArray_ = 0;
};

}  // namespace orvo::obs
