// The quick-start plugin layer: parameter objects, the main program, the
// full-screen quad, the clock and the per-frame processing step.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gl/InputTexture.h"
#include "gl/ScreenQuad.h"
#include "gl/ShaderProgram.h"
#include "gl/ShareToken.h"
#include "host/Clock.h"
#include "host/FFGLPlugin.h"
#include "host/Params.h"

namespace ffglqs {

class Plugin : public CFFGLPlugin {
 public:
  Plugin() = default;
  ~Plugin() override;

  // Host operations.
  FFResult InitGL(const FFGLViewportStruct* viewport) override;
  FFResult DeInitGL() override;
  const char* GetParameterDisplay(FFUInt32 index) override;
  FFResult SetFloatParameter(FFUInt32 index, float value) override;
  FFResult SetTextParameter(FFUInt32 index, const char* value) override;
  float GetFloatParameter(FFUInt32 index) override;
  const char* GetTextParameter(FFUInt32 index) override;
  FFResult ProcessOpenGL(ProcessOpenGLStruct* frame) override;

  // Declaring.
  void AddParam(const std::shared_ptr<ParamRange>& param);
  void AddParam(const std::shared_ptr<ParamOption>& param);
  void SetParamDisplayName(FFUInt32 index, const std::string& displayName, bool raiseEvent);

  // Looking up by exact name; empty when none (or of another class).
  std::shared_ptr<Param> GetParam(const std::string& name) const;
  std::shared_ptr<ParamOption> GetParamOption(const std::string& name) const;
  const std::vector<std::shared_ptr<Param>>& Params() const { return params_; }

  // One declaration per parameter, in parameter order.
  static std::string UniformDeclarations(const std::vector<std::shared_ptr<Param>>& params);
  // Standard uniforms, then parameter uniforms, on the program current now.
  void SendDefaultUniforms(orvo::gl::ShaderProgram& program);
  void SendParams(orvo::gl::ShaderProgram& program);

  // The complete fragment text of the main program (header + declarations + effect text).
  std::string MainFragmentText() const;
  const std::string& FragmentShaderCode() const { return fragmentShaderCode_; }
  const Clock& GetClock() const { return clock_; }

  // The current context is the one the instance was set up in or shares
  // objects with it (see gl/ShareToken.h); asks GL queries only.
  bool SharesCurrentContext() const;

 protected:
  // Hooks for the layers above.
  virtual FFResult Init() { return FF_SUCCESS; }
  virtual void Update() {}
  virtual FFResult Render(ProcessOpenGLStruct* frame) = 0;
  virtual void Clean() {}

  // The vertex stage and fragment header of the main program, chosen by the layer above. Plain
  // members, not virtual operations: the framework's per-pass hooks follow the clean-up hook
  // directly in the table of virtual operations.
  const char* VertexShaderText() const { return vertexShaderText_; }
  const std::string& FragmentHeaderText() const { return fragmentHeaderText_; }
  void SetShaderStages(const char* vertexText, std::string fragmentHeader) {
    vertexShaderText_ = vertexText;
    fragmentHeaderText_ = std::move(fragmentHeader);
  }
  void SetFragmentShader(std::string text) { fragmentShaderCode_ = std::move(text); }

  orvo::gl::ShaderProgram shader_;
  orvo::gl::ScreenQuad quad_;
  // Set by a layer whose frames sample input 0: it is checked before a frame
  // and read through the plugin's own sampler.
  bool samplesInput_ = false;

 private:
  std::vector<std::shared_ptr<Param>> params_;
  std::string fragmentShaderCode_;
  const char* vertexShaderText_ = "";
  std::string fragmentHeaderText_;
  Clock clock_;
  std::shared_ptr<orvo::gl::ShareToken> shareGroup_;  // made at set-up, in its context
  orvo::gl::InputSampling input_;
};

// The one-input effect: its vertex stage maps the quad onto the used part of
// the input texture (`maxUV`), and its header declares the input sampler.
class Effect : public Plugin {
 protected:
  Effect();
};

}  // namespace ffglqs
