#include "fx/MainVariants.h"

#include "fx/SamplerUnits.h"
#include "gl/Report.h"
#include "gl/ShaderText.h"

namespace orvo::fx {

using gl::SwitchLine;

std::size_t MainFeatures::Index() const {
  return (inertia ? 1u : 0u) | (inertia && inertiaField ? 2u : 0u) | (relief ? 4u : 0u) |
         (reveal ? 8u : 0u) | (volume ? 16u : 0u);
}

std::string VariantDefines(const MainFeatures& features) {
  return SwitchLine("FX_VARIANT", true) + SwitchLine("FX_RUN_INERTIA", features.inertia) +
         SwitchLine("FX_INERTIA_FIELD", features.inertia && features.inertiaField) +
         SwitchLine("FX_RUN_3D", features.relief) + SwitchLine("FX_RUN_REVEAL", features.reveal) +
         SwitchLine("FX_RUN_VOLUME", features.volume);
}

std::string VariantFragment(const std::string& fullFragment, const MainFeatures& features) {
  return gl::WithDefinesAfterVersion(fullFragment, VariantDefines(features));
}

gl::ShaderProgram* MainVariants::Program(const MainFeatures& features, const char* vertex,
                                         const std::function<std::string()>& fullFragment) {
  if (!enabled_) return nullptr;
  const std::size_t index = features.Index();
  gl::ShaderProgram& program = programs_[index];
  if (program.IsReady()) return &program;
  if (failed_[index]) return nullptr;
  const std::string fragment = VariantFragment(fullFragment(), features);
  if (!program.Compile(vertex, nullptr, fragment.c_str())) {
    failed_[index] = true;
    gl::ReportDegradation("Main-pass variant " + std::to_string(index),
                          "it did not link; the full main program draws those frames");
    return nullptr;
  }
  AssignSamplerUnits(program);
  return &program;
}

void MainVariants::Release() {
  for (gl::ShaderProgram& program : programs_) program.Release();
  failed_.fill(false);
}

}  // namespace orvo::fx
