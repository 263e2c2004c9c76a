// Joins the embedded library pieces in the order the library text defines:
// declarations and noise, luma, the input and mask accessors to `field`, the
// volume light, the output helpers and the closing banner, the relief
// functions, and the overlay helper.
#include "shaders/ShaderLibrary.h"

#include "orvo_core_texts.h"

namespace orvo::shaders {

const std::string& CommonLibrary() {
  static const std::string text = std::string(glsl::kCommonHead) + glsl::kLuma +
                                  glsl::kCommonInput + glsl::kStudioVolume + glsl::kCommonOutput +
                                  glsl::kStudioRelief + glsl::kCommonOverlay;
  return text;
}

std::string WithLuma(const char* program) {
  std::string text = program;
  text.insert(text.find('\n') + 1, glsl::kLuma);
  return text;
}

const char* SafeMathLibrary() { return glsl::kSafeMath; }

const char* MainWrapper() { return glsl::kMainWrapper; }

}  // namespace orvo::shaders
