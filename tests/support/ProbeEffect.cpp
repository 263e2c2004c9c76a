#include "support/ProbeEffect.h"

#include "gl/GL.h"

namespace orvo::test {
namespace {
// Every standard uniform reaches the output through a comparison the compiler
// cannot fold, so that none of them is optimised away.
const char* const kBody = R"(
void main() {
  float clock = time + deltaTime + resolution.x + resolution.y + phase;
  fragColor = vec4(bpm / 255.0, float(frame) / 255.0, Gain, clock > -1.0 ? 1.0 : 0.0);
}
)";
const char* const kBrokenBody = "void main() { probe failure }\n";
}  // namespace

ProbeEffect::ProbeEffect() {
  AddParam(ffglqs::ParamRange::Create("Gain", kGainDefault, 0.0f, 1.0f));
  SetFragmentShader(kBody);
}

FFResult ProbeEffect::InitGL(const FFGLViewportStruct* viewport) {
  if (viewport && viewport->width == kBrokenShaderWidth) SetFragmentShader(kBrokenBody);
  failInit_ = viewport && viewport->width == kFailingInitWidth;
  return Plugin::InitGL(viewport);
}

FFResult ProbeEffect::Init() {
  if (!scratch_.Create(8, 8, GL_RGBA8)) return FF_FAIL;
  return failInit_ ? FF_FAIL : FF_SUCCESS;
}

FFResult ProbeEffect::Render(ProcessOpenGLStruct*) {
  quad_.Draw();
  return FF_SUCCESS;
}

void ProbeEffect::Clean() { scratch_.Release(); }

}  // namespace orvo::test
