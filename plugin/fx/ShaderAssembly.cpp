// Effect shader assembly: plain concatenation of fixed pieces in a fixed
// order, with the body's main renamed so that the framework's main wraps it.
#include "fx/ShaderAssembly.h"

#include <cstddef>

#include "fx/SafeMath.h"
#include "gl/ShaderText.h"
#include "orvo_core_texts.h"
#include "shaders/ShaderLibrary.h"

namespace orvo::fx {
namespace {

constexpr const char* kBodyMain = "void main()";

std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
  const std::size_t position = text.find(from);
  if (position != std::string::npos) text.replace(position, from.size(), to);
  return text;
}

// Plain substring replacement, no identifier boundaries; resumes after the insertion.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  std::size_t position = 0;
  while ((position = text.find(from, position)) != std::string::npos) {
    text.replace(position, from.size(), to);
    position += to.size();
  }
  return text;
}

using gl::SwitchLine;

std::string MainDeclarations(const AssemblySwitches& switches) {
  return SwitchLine("FX_GENERIC_INERTIA", switches.genericInertia) +
         SwitchLine("FX_MAKE_3D", switches.make3D) +
         SwitchLine("FX_MOTION_REVEAL", switches.motionReveal) + glsl::kFxGlobals +
         glsl::kFxInertiaUniforms;
}

// The pre-pass and state programs keep the body's main as an uncalled
// function and its i_uv undisplaced.
std::string MemoryPassSource(const std::string& body, const char* blockSwitch,
                             const char* passMain) {
  const std::string unusedMain = ReplaceFirst(body, kBodyMain, "void fxUnusedMainOrvo()");
  return SwitchLine(blockSwitch, true) + glsl::kFxGlobals + shaders::SafeMathLibrary() +
         Rewrite(shaders::CommonLibrary() + unusedMain + passMain);
}

}  // namespace

bool WantsGenericInertia(const std::string& body) {
  return body.find("bodyVel") == std::string::npos && body.find("inertia") == std::string::npos;
}

AssembledTexts AssembleEffect(const std::string& body, const AssemblySwitches& switches) {
  AssembledTexts texts;
  const std::string renamedMain = ReplaceFirst(body, kBodyMain, "void fxMainOrvo()");
  const std::string displacedBody = ReplaceAll(renamedMain, "i_uv", "fxUV");
  texts.mainSource = MainDeclarations(switches) + shaders::SafeMathLibrary() +
                     Rewrite(shaders::CommonLibrary() + displacedBody + shaders::MainWrapper());
  if (switches.preEnabled) {
    texts.preSource = MemoryPassSource(body, "FX_PRE", glsl::kPrePassMain);
  }
  if (switches.stateEnabled) {
    texts.stateSource = MemoryPassSource(body, "FX_STATE", glsl::kStatePassMain);
  }
  return texts;
}

}  // namespace orvo::fx
