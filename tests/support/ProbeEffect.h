// A tiny effect on the plugin's host layer, for tests of that layer: its main
// program uses every standard uniform and one parameter ("Gain"), and two
// viewport widths make its GL set-up fail, one in the compiler and one in the
// initialisation hook after it has made a target of its own.
#pragma once

#include <cstdint>

#include "gl/RenderTarget.h"
#include "host/PluginLayer.h"

namespace orvo::test {

class ProbeEffect : public ffglqs::Effect {
 public:
  static constexpr unsigned kBrokenShaderWidth = 13;
  static constexpr unsigned kFailingInitWidth = 14;
  static constexpr float kGainDefault = 0.5f;

  ProbeEffect();
  FFResult InitGL(const FFGLViewportStruct* viewport) override;
  std::uint32_t MainProgram() const { return shader_.Name(); }

 protected:
  FFResult Init() override;
  FFResult Render(ProcessOpenGLStruct* frame) override;
  void Clean() override;

 private:
  gl::RenderTarget scratch_;
  bool failInit_ = false;
};

}  // namespace orvo::test
