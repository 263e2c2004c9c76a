/*
 * Each getter builds its text on the first call and keeps it in a function-local static string, so
 * the returned pointer stays valid between calls.
 */
#include "fields/FieldProgramTexts.h"

#include "orvo_core_texts.h"
#include "shaders/ShaderLibrary.h"

namespace orvo::fields {

const char* MaskFragment() {
  static const std::string text = shaders::WithLuma(glsl::kMaskFS);
  return text.c_str();
}

const char* MotionFieldFragment() {
  static const std::string text = shaders::WithLuma(glsl::kMotionFieldFS);
  return text.c_str();
}

const char* RevealHistoryFragment() {
  static const std::string text = shaders::WithLuma(glsl::kRevealHistoryFS);
  return text.c_str();
}

const char* PhysicsFragment() {
  static const std::string text = PhysicsFragmentWith(glsl::kPhysicsWindowFS, glsl::kPhysicsOutputsFS);
  return text.c_str();
}

// The pieces are joined in this order with nothing between them, into a new string on each call.
std::string PhysicsFragmentWith(const char* window, const char* outputs) {
  return std::string(glsl::kPhysicsFS) + window + outputs;
}

}  // namespace orvo::fields
