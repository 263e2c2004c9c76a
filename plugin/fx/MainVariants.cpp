/*
 * Keeps one program slot per feature index, with a failure flag and a cache key beside it in
 * arrays of the same order. A program comes either from Program, which compiles on the spot, or
 * from Start, whose build Finished collects on a later call without blocking on one still under
 * way. Warm, Cold and DrawnInContext only ask and compile nothing. A failed slot stays refused
 * until Release.
 */
#include "fx/MainVariants.h"

#include <algorithm>

#include "fx/SamplerUnits.h"
#include "gl/Report.h"
#include "gl/ShaderText.h"

namespace orvo::fx {

using gl::SwitchLine;

// One bit per block: inertia with its field and volume gives 1 + 2 + 16 = 19. The field bit is
// dropped without inertia, so both settings of that flag then share one slot.
std::size_t MainFeatures::Index() const {
  return (inertia ? 1u : 0u) | (inertia && inertiaField ? 2u : 0u) | (relief ? 4u : 0u) |
         (reveal ? 8u : 0u) | (volume ? 16u : 0u);
}

// Masks the field flag by inertia just as Index does; features with equal indices must give equal
// text, since they share a program and a key.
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
  // A build begun by Start is completed here rather than compiled again; if it fails, the failure
  // flag set by FinishPending ends the call below.
  if (program.Pending()) FinishPending(index);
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

gl::ShaderProgram* MainVariants::Warm(const MainFeatures& features) {
  if (!enabled_) return nullptr;
  gl::ShaderProgram& program = programs_[features.Index()];
  return program.IsReady() && program.Drawn() ? &program : nullptr;
}

bool MainVariants::Cold(const MainFeatures& features) const {
  const std::size_t index = features.Index();
  // A variant whose build is pending, or linked but not drawn, still counts as cold; only
  // MarkDrawn or a failure ends that.
  return enabled_ && !failed_[index] && !programs_[index].Drawn();
}

bool MainVariants::DrawnInContext(const MainFeatures& features, const char* vertex,
                                  const std::function<std::string()>& fullFragment) const {
  if (!Cold(features)) return false;
  // Asked every frame the variant stays cold: its key is made once.
  std::string& key = keys_[features.Index()];
  if (key.empty())
    key = gl::ShaderProgram::Key(vertex, nullptr,
                                 VariantFragment(fullFragment(), features).c_str());
  return gl::ShaderProgram::DrawnInContext(key);
}

bool MainVariants::Start(const MainFeatures& features, const char* vertex,
                         const std::function<std::string()>& fullFragment) {
  const std::size_t index = features.Index();
  gl::ShaderProgram& program = programs_[index];
  if (!enabled_ || failed_[index]) return false;
  if (program.IsReady() || program.Pending()) return true;
  const std::string fragment = VariantFragment(fullFragment(), features);
  if (!program.StartCompile(vertex, nullptr, fragment.c_str())) failed_[index] = true;
  return !failed_[index];
}

bool MainVariants::Started(const MainFeatures& features) const {
  const gl::ShaderProgram& program = programs_[features.Index()];
  return program.IsReady() || program.Pending();
}

// Null alone does not tell a running build from a failed one; the caller asks Cold afterwards,
// which turns false on failure.
gl::ShaderProgram* MainVariants::Finished(const MainFeatures& features) {
  const std::size_t index = features.Index();
  gl::ShaderProgram& program = programs_[index];
  if (program.Pending()) {
    if (!program.CompileDone()) return nullptr;
    FinishPending(index);
  }
  return program.IsReady() ? &program : nullptr;
}

void MainVariants::FinishPending(std::size_t index) {
  gl::ShaderProgram& program = programs_[index];
  if (program.FinishCompile())
    AssignSamplerUnits(program);
  else
    failed_[index] = true;
}

void MainVariants::Release() {
  for (gl::ShaderProgram& program : programs_) program.Release();
  failed_.fill(false);
  for (std::string& key : keys_) key.clear();
}

}  // namespace orvo::fx
