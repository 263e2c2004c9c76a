/*
 * Connects host calls to an instance's parameters, main program and per-frame work. AddParam and
 * SetShaderStages must come before InitGL, because InitGL compiles the main program from the
 * header, the declarations derived from params_ and the effect text. Each frame then checks time,
 * context and input, advances the clock, sends the uniforms and hands over to Update and Render.
 * The share token made in InitGL ties the GL names to their context, and later calls use it to
 * decide whether those names may be used or deleted. UniformDeclarations and SendParams walk the
 * same list and must group it alike.
 */
#include "host/PluginLayer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gl/ContextObjects.h"
#include "gl/GL.h"
#include "gl/SetUpBindings.h"
#include "host/DisplayBuffer.h"
#include "orvo_core_texts.h"

namespace ffglqs {

Plugin::~Plugin() = default;

// Builds the GL objects in the context current now. A failure after the token is made goes through
// DeInitGL, so a half-built instance is taken down the same way as a complete one.
FFResult Plugin::InitGL(const FFGLViewportStruct* viewport) {
  // Declared first, so it is destroyed last, after the GuestCall below, on every way out.
  const orvo::gl::SetUpBindings hostBindings;
  shareGroup_ = orvo::gl::ShareToken::Make();
  if (!shareGroup_) return FF_FAIL;
  const orvo::gl::GuestCall call(shareGroup_, true);
  orvo::gl::DeleteWaitingNames();
  if (samplesInput_ && !input_.Create()) {
    DeInitGL();
    return FF_FAIL;
  }
  if (!shader_.Compile(VertexShaderText(), nullptr, MainFragmentText().c_str())) {
    DeInitGL();
    return FF_FAIL;
  }
  if (!quad_.Create(TopLeftTextureOrientationEnabled())) {
    DeInitGL();
    return FF_FAIL;
  }
  viewport_ = *viewport;  // Init may size what it makes by it
  if (Init() != FF_SUCCESS) {
    DeInitGL();
    return FF_FAIL;
  }
  return FF_SUCCESS;
}

// With a context current that is not the instance's (another, none, or a new
// one at a dead one's address) every name is forgotten, none deleted.
FFResult Plugin::DeInitGL() {
  // Worked out once up front, since shareGroup_ is reset below. It is false when no token exists,
  // as on a second DeInitGL, so repeating the call is allowed.
  const bool own = shareGroup_ && shareGroup_->VisibleHere();
  {
    const orvo::gl::GuestCall call(shareGroup_, own);
    if (own) orvo::gl::DeleteWaitingNames();
    shader_.Release();
    quad_.Release();
    // Runs even when InitGL failed before reaching Init, so an override must cope with resources
    // that were never made.
    Clean();
    input_.Release();
    shareGroup_.reset();  // the fence goes with the last name waiting on it
  }
  return FF_SUCCESS;
}

bool Plugin::SharesCurrentContext() const {
  // The program's number backs the fence up against a driver whose fences
  // were small numbers after all.
  return shareGroup_ && shareGroup_->VisibleHere() && shader_.Name() != 0 &&
         glIsProgram(shader_.Name()) == GL_TRUE;
}

// The declarations stand before the effect text because GLSL needs a name declared before its use.
std::string Plugin::MainFragmentText() const {
  return FragmentHeaderText() + UniformDeclarations(params_) + fragmentShaderCode_;
}

// Formats the value the host stored, not the finite substitute that the uniforms get.
const char* Plugin::GetParameterDisplay(FFUInt32 index) {
  const ParameterInfo* info = FindParamInfo(index);
  if (!info || index >= params_.size()) return nullptr;
  if (info->type == FF_TYPE_TEXT || info->type == FF_TYPE_FILE) return nullptr;
  return orvo::host::FormatDisplayValue(params_[index]->StoredValue());
}

// Fails only on an unknown index. A value past an option list still succeeds: with three options,
// 5.0 selects index 0 and stores 0.
FFResult Plugin::SetFloatParameter(FFUInt32 index, float value) {
  if (index >= params_.size()) return FF_FAIL;
  params_[index]->SetValue(value);
  return FF_SUCCESS;
}

// AddParam takes only ranges and options, so no index here names a text parameter.
FFResult Plugin::SetTextParameter(FFUInt32, const char*) { return FF_FAIL; }

float Plugin::GetFloatParameter(FFUInt32 index) {
  return index < params_.size() ? params_[index]->StoredValue() : 0.0f;
}

const char* Plugin::GetTextParameter(FFUInt32) { return nullptr; }

FFResult Plugin::ProcessOpenGL(ProcessOpenGLStruct* frame) {
  // Refused before anything changes: a time that is no time (the frame
  // would take no step and must leave no trace), a context the instance's
  // objects do not live in, an input the passes cannot sample.
  if (!std::isfinite(HostTime()) || !SharesCurrentContext()) return FF_FAIL;
  // A frame without input is the layer above's to answer.
  std::uint32_t input = 0;
  // Without a usable first texture, input stays 0 and the frame goes on to Render.
  if (samplesInput_ && frame && frame->numInputTextures >= 1 && frame->inputTextures &&
      frame->inputTextures[0]) {
    const FFGLTextureStruct& record = *frame->inputTextures[0];
    orvo::gl::InputImage image;
    image.name = record.Handle;
    image.width = static_cast<int>(record.Width);
    image.height = static_cast<int>(record.Height);
    image.hardwareWidth = static_cast<int>(record.HardwareWidth);
    image.hardwareHeight = static_cast<int>(record.HardwareHeight);
    if (!input_.Accepts(image)) return FF_FAIL;
    input = record.Handle;
  }
  const orvo::gl::GuestCall call(shareGroup_, true);
  const orvo::gl::ScopedInputSampler sampling(input, input_.Sampler());
  orvo::gl::DeleteWaitingNames();
  // Advanced only once every check has passed, and before the uniforms, which read the new time,
  // delta and frame number.
  clock_.Advance(HostTime());
  glUseProgram(shader_.Name());
  SendDefaultUniforms(shader_);
  SendParams(shader_);
  // Runs after the uniforms were sent, so a parameter changed in Update reaches the main program
  // on the next frame unless the override sends it itself.
  Update();
  const FFResult result = Render(frame);
  // No trigger parameters exist here, so nothing is reset.
  glUseProgram(0);
  return result;
}

// The host's index is the position in params_, so the record and the list entry must be added
// together and the order never changed afterwards.
void Plugin::AddParam(const std::shared_ptr<ParamRange>& param) {
  const auto index = static_cast<FFUInt32>(params_.size());
  ParameterInfo& info = SetParamInfo(index, param->GetName(), FF_TYPE_STANDARD, param->GetValue());
  info.defaultValue = param->GetValue();  // the declared default, also outside 0..1
  info.range = RangeStruct{param->Min(), param->Max()};
  params_.push_back(param);
}

void Plugin::AddParam(const std::shared_ptr<ParamOption>& param) {
  const auto index = static_cast<FFUInt32>(params_.size());
  ParameterInfo& info = SetParamInfo(index, param->GetName(), FF_TYPE_OPTION,
                                     static_cast<float>(param->CurrentIndex()));
  // Each option's value is its position in the list, which is the number SetValue truncates back
  // to an index.
  for (const auto& option : param->Options())
    info.elements.push_back(ParameterInfo::Element{HostText(option.label), option.value});
  params_.push_back(param);
}

// Changes only the label shown by the host; the uniform keeps the parameter's own name. An unknown
// index is ignored.
void Plugin::SetParamDisplayName(FFUInt32 index, const std::string& displayName, bool raiseEvent) {
  ParameterInfo* info = FindParamInfo(index);
  if (!info) return;
  info->displayName = displayName;
  if (raiseEvent) info->pendingEvents |= FF_EVENT_FLAG_DISPLAY_NAME;
}

// With duplicate names the first one added wins.
std::shared_ptr<Param> Plugin::GetParam(const std::string& name) const {
  for (const auto& p : params_)
    if (p->GetName() == name) return p;
  return nullptr;
}

std::shared_ptr<ParamOption> Plugin::GetParamOption(const std::string& name) const {
  return std::dynamic_pointer_cast<ParamOption>(GetParam(name));
}

// Folds neighbouring colour components into one vector named after the first. Red, green, blue at
// 0 to 2 give one vec3; i moves to 2 and the loop's increment to 3. A component outside a full run
// becomes a plain float.
std::string Plugin::UniformDeclarations(const std::vector<std::shared_ptr<Param>>& params) {
  std::string text;
  for (std::size_t i = 0; i < params.size(); ++i) {
    const FFUInt32 type = params[i]->GetType();
    const std::string& name = params[i]->GetName();
    // Yields 0 past the end, so looking ahead near the end of the list never reads out of bounds.
    auto typeAt = [&](std::size_t k) { return k < params.size() ? params[k]->GetType() : 0u; };
    if (type == FF_TYPE_RED && typeAt(i + 1) == FF_TYPE_GREEN && typeAt(i + 2) == FF_TYPE_BLUE) {
      text += "uniform vec3 " + name + ";\n";
      i += 2;
    } else if (type == FF_TYPE_HUE && typeAt(i + 1) == FF_TYPE_SATURATION &&
               typeAt(i + 2) == FF_TYPE_BRIGHTNESS && typeAt(i + 3) == FF_TYPE_ALPHA) {
      text += "uniform vec4 " + name + ";\n";
      i += 3;
    } else if (type == FF_TYPE_BOOLEAN || type == FF_TYPE_EVENT) {
      text += "uniform bool " + name + ";\n";
    } else if (type == FF_TYPE_BUFFER) {
      // audio buffers are not uniforms
    } else {
      text += "uniform float " + name + ";\n";
    }
  }
  return text;
}

void Plugin::SendDefaultUniforms(orvo::gl::ShaderProgram& program) {
  program.SetFloat("time", clock_.Time());
  program.SetFloat("deltaTime", clock_.DeltaTime());
  program.SetInt("frame", clock_.Frame());
  program.SetFloat2("resolution", static_cast<float>(viewport_.width),
                    static_cast<float>(viewport_.height));
  program.SetFloat("bpm", Bpm());
  program.SetFloat("phase", BarPhase());
}

namespace {
// Hue, saturation, brightness (0..1 each) to red, green, blue.
void HsbToRgb(float h, float s, float v, float rgb[3]) {
  // Keeps the fraction of the hue, so 1.0 wraps to 0, and scales it to six sectors. For h = 0.5
  // and s = v = 1, hue is 3, sector 3 and f 0, so p = 0 and q = 1, and the row {p, q, v} gives
  // cyan (0, 1, 1).
  const float hue = (h - static_cast<float>(static_cast<int>(h))) * 6.0f;
  const int sector = static_cast<int>(hue) % 6;
  const float f = hue - static_cast<float>(static_cast<int>(hue));
  const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
  const float table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  for (int c = 0; c < 3; ++c) rgb[c] = table[sector][c];
}
}  // namespace

// Must test the same runs in the same order as UniformDeclarations; otherwise a value would be
// sent with the wrong type or under a name the shader does not declare. GetValue replaces a
// non-finite value with the default.
void Plugin::SendParams(orvo::gl::ShaderProgram& program) {
  auto typeAt = [&](std::size_t k) { return k < params_.size() ? params_[k]->GetType() : 0u; };
  for (std::size_t i = 0; i < params_.size(); ++i) {
    const FFUInt32 type = params_[i]->GetType();
    const char* name = params_[i]->GetName().c_str();
    if (type == FF_TYPE_RED && typeAt(i + 1) == FF_TYPE_GREEN && typeAt(i + 2) == FF_TYPE_BLUE) {
      program.SetFloat3(name, params_[i]->GetValue(), params_[i + 1]->GetValue(),
                        params_[i + 2]->GetValue());
      i += 2;
    } else if (type == FF_TYPE_HUE && typeAt(i + 1) == FF_TYPE_SATURATION &&
               typeAt(i + 2) == FF_TYPE_BRIGHTNESS && typeAt(i + 3) == FF_TYPE_ALPHA) {
      float rgb[3];
      // The shader receives red, green and blue here, never the hue triple; alpha passes through
      // unchanged.
      HsbToRgb(params_[i]->GetValue(), params_[i + 1]->GetValue(), params_[i + 2]->GetValue(), rgb);
      program.SetFloat4(name, rgb[0], rgb[1], rgb[2], params_[i + 3]->GetValue());
      i += 3;
    } else if (type == FF_TYPE_BOOLEAN || type == FF_TYPE_EVENT) {
      program.SetInt(name, params_[i]->GetValue() != 0.0f ? 1 : 0);
    } else if (type != FF_TYPE_BUFFER) {
      program.SetFloat(name, params_[i]->GetValue());
    }
  }
}

// Both settings must be in place before InitGL, which compiles the stages and creates the input
// sampling only when samplesInput_ is set.
Effect::Effect() {
  SetShaderStages(orvo::glsl::kEffectVertex, orvo::glsl::kFragmentHeader);
  samplesInput_ = true;
}

}  // namespace ffglqs
