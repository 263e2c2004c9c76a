// The frame inside OBS: input -> flip and premultiply -> plugin -> flip and
// un-premultiply -> OBS's draw. Every GL call of the filter's own and of the
// plugin runs between a save and a restore of the GL state.
#include "FilterFrame.h"

#include <GL/glew.h>

#include <utility>

#include "ContextCheck.h"
#include "FFValues.h"
#include "GLContext.h"
#include "GLStateSnapshot.h"

namespace orvo::obs {
namespace {

using hostkit::GLStateGuard;
using State = hostkit::GLStateSnapshot;

// Only what OBS caches and a call may leave changed is read and restored.
// Around the plugin: it restores framebuffers, viewport, switches, masks and
// samplers itself (its GL state contract) but ends with its own program,
// vertex array, active unit, unit textures and array buffer; the filter sets
// the viewport and the sRGB switch for it.
constexpr unsigned kAroundPluginFrame = State::kProgram | State::kVertexArray |
                                        State::kActiveTexture | State::kUnitTextures |
                                        State::kArrayBuffer | State::kViewport |
                                        State::kPassSwitches;
// Set-up, resize and tear-down make and delete targets as well.
constexpr unsigned kAroundPluginSetUp = kAroundPluginFrame | State::kFramebuffers;
// Around the conversion pass: everything ConversionPass::Draw sets.
constexpr unsigned kAroundConversion = State::kProgram | State::kVertexArray |
                                       State::kActiveTexture | State::kUnit0 |
                                       State::kTestSwitches | State::kPassSwitches |
                                       State::kColourMask;

GLuint TextureName(gs_texrender_t* texrender) {
  gs_texture_t* texture = gs_texrender_get_texture(texrender);
  void* object = texture ? gs_texture_get_obj(texture) : nullptr;
  return object ? *static_cast<GLuint*>(object) : 0;
}

// OBS's render targets are sRGB-format; the plugin works on the stored video
// values, so sampling must not decode them (mid-grey 128 would read as 55).
// The plugin itself gets a plain RGBA8 copy, so that no decode can happen in
// its own sampling (texelFetch on Mesa decodes whatever the parameter says).
class SrgbDecodeSkipped {
 public:
  explicit SrgbDecodeSkipped(GLuint texture) : texture_(texture) {
    if (!GLEW_EXT_texture_sRGB_decode || !texture_) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SRGB_DECODE_EXT, &saved_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
    active_ = true;
  }
  ~SrgbDecodeSkipped() {
    if (!active_) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SRGB_DECODE_EXT, saved_);
  }
  SrgbDecodeSkipped(const SrgbDecodeSkipped&) = delete;
  SrgbDecodeSkipped& operator=(const SrgbDecodeSkipped&) = delete;

 private:
  GLuint texture_;
  GLint saved_ = GL_DECODE_EXT;
  bool active_ = false;
};

void ClearTarget() {
  vec4 zero;
  vec4_zero(&zero);
  gs_clear(GS_CLEAR_COLOR, &zero, 0.0f, 0);
}

// OBS draws a source that has no drawing of its own beyond its texture (an
// image, a colour, a text) only inside an effect: with filters on it, OBS
// hands it no effect of its own, so the first filter must draw it through
// the default effect, as obs_source_process_filter_begin does. A source that
// draws itself, one that gets its frames asynchronously (media, capture
// devices) and the filters further up the chain render themselves.
void DrawFilterInput(obs_source_t* filter, obs_source_t* target) {
  obs_source_t* parent = obs_filter_get_parent(filter);
  const uint32_t flags = parent ? obs_source_get_output_flags(parent) : 0;
  const bool customDraw = (flags & OBS_SOURCE_CUSTOM_DRAW) != 0;
  const bool async = (flags & OBS_SOURCE_ASYNC) != 0;
  if (target == parent && !customDraw && !async)
    obs_source_default_render(target);
  else
    obs_source_video_render(target);
}

}  // namespace

FilterFrame::~FilterFrame() {
  // Both exist only once the GL entry points are loaded.
  if (instance_ || conversion_.HasObjects()) {
    // The plugin's tear-down binds and deletes its own objects; OBS must
    // find its bindings as it left them.
    GLStateGuard guard(kAroundPluginSetUp | kAroundConversion);
    instance_.reset();
    conversion_.Release();
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  for (gs_texrender_t* texrender : {input_, pluginIn_}) gs_texrender_destroy(texrender);
}

void FilterFrame::Stop(const std::string& reason) {
  stopped_ = true;
  blog(LOG_WARNING, "[orvo-ridevu] '%s' passes its input through: %s",
       obs_source_get_name(filter_), reason.c_str());
}

bool FilterFrame::Refuse(const std::string& reason) {
  if (reason != refusal_)
    blog(LOG_WARNING, "[orvo-ridevu] '%s' passes its input through until the plugin renders: %s",
         obs_source_get_name(filter_), reason.c_str());
  refusal_ = reason;
  return false;
}

bool FilterFrame::Prepare(uint32_t width, uint32_t height) {
  if (stopped_) return false;
  if (!plugin_) {
    const GLVersion version = CurrentGLVersion();
    if (!RunsPlugin(version)) {
      Stop("OBS's OpenGL context is " + Describe(version) + "; the effect needs 4.1 core");
      return false;
    }
    std::string error;
    if (!hostkit::LoadHostGL(&error)) {
      Stop(error);
      return false;
    }
    std::shared_ptr<const LoadedPlugin> plugin = SharedPlugin(&error);
    if (!plugin) {
      Stop("the plugin could not be loaded: " + error);
      return false;
    }
    if (!conversion_.Ready(&error)) {
      Stop(error);
      return false;
    }
    plugin_ = std::move(plugin);
  }
  if (!instance_) {
    std::string error;
    {
      GLStateGuard guard(kAroundPluginSetUp);
      instance_ = hostkit::Instance::Create(plugin_->Library(), static_cast<int>(width),
                                            static_cast<int>(height), &error);
      if (instance_) {
        instance_->SetHostInfo("OBS Studio", obs_get_version_string());
        instance_->Connect();
      }
      while (glGetError() != GL_NO_ERROR) {
      }
    }
    if (!instance_) return Refuse(error);
  } else if (instance_->Width() != static_cast<int>(width) ||
             instance_->Height() != static_cast<int>(height)) {
    GLStateGuard guard(kAroundPluginSetUp);
    if (!instance_->Resize(static_cast<int>(width), static_cast<int>(height)))
      return Refuse("the plugin refused the size " + std::to_string(width) + "x" +
                    std::to_string(height));
  }
  if (!input_) input_ = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
  if (!pluginIn_) pluginIn_ = gs_texrender_create(GS_RGBA_UNORM, GS_ZS_NONE);
  return input_ && pluginIn_;
}

bool FilterFrame::DrawInput(obs_source_t* target, uint32_t width, uint32_t height) {
  gs_texrender_reset(input_);
  if (!gs_texrender_begin(input_, width, height)) return false;
  ClearTarget();
  gs_ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -100.0f, 100.0f);
  gs_blend_state_push();
  gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
  DrawFilterInput(filter_, target);
  gs_blend_state_pop();
  gs_texrender_end(input_);
  return true;
}

bool FilterFrame::DrawConverted(gs_texrender_t* into, gs_texrender_t* from,
                                ConversionPass::Mode mode, uint32_t width, uint32_t height) {
  gs_texrender_reset(into);
  if (!gs_texrender_begin(into, width, height)) return false;
  {
    GLStateGuard guard(kAroundConversion);
    const GLuint source = TextureName(from);
    glActiveTexture(GL_TEXTURE0);
    SrgbDecodeSkipped raw(source);
    conversion_.Draw(source, mode);
  }
  gs_texrender_end(into);
  return true;
}

bool FilterFrame::CallPlugin(uint32_t width, uint32_t height) {
  // OBS's drawing of the input is no longer needed: its target takes the
  // plugin's frame.
  gs_texrender_reset(input_);
  if (!gs_texrender_begin(input_, width, height)) return false;
  ClearTarget();
  FFUInt32 result = FF_FAIL;
  {
    GLStateGuard guard(kAroundPluginFrame);
    // The target is sRGB-format; the plugin's values are stored as they are.
    glDisable(GL_FRAMEBUFFER_SRGB);
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    const GLuint input = TextureName(pluginIn_);
    // Sampled as FFGL hosts hand textures over: linear, clamped at the edges.
    // OBS sets a texture's filtering only when it draws with it, which it
    // never does with this one.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, input);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    FFGLTextureStruct texture{width, height, width, height, input};
    FFGLTextureStruct* inputs[1] = {&texture};
    ProcessOpenGLStruct frame{1, inputs, static_cast<FFUInt32>(framebuffer)};
    result = instance_->Call(FF_PROCESS_OPENGL, hostkit::MixedFromPointer(&frame)).UIntValue;
    // An error the plugin left must not land in OBS's next check.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  gs_texrender_end(input_);
  return result == FF_SUCCESS;
}

void FilterFrame::DrawResult(uint32_t width, uint32_t height) {
  gs_texture_t* texture = gs_texrender_get_texture(pluginIn_);
  gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
  gs_eparam_t* image = gs_effect_get_param_by_name(effect, "image");
  const bool previousSrgb = gs_framebuffer_srgb_enabled();
  gs_enable_framebuffer_srgb(false);
  gs_effect_set_texture(image, texture);
  while (gs_effect_loop(effect, "Draw")) gs_draw_sprite(texture, 0, width, height);
  gs_enable_framebuffer_srgb(previousSrgb);
}

bool FilterFrame::Render(obs_source_t* target, uint32_t width, uint32_t height,
                         const std::vector<float>* newValues, double seconds) {
  if (newValues) {
    values_ = *newValues;
    valuesPending_ = true;
  }
  if (!Prepare(width, height)) return false;
  if (valuesPending_) {
    for (std::size_t i = 0; i < values_.size(); ++i)
      instance_->SetParameter(static_cast<FFUInt32>(i), values_[i]);
    valuesPending_ = false;
  }
  instance_->SetTime(seconds);
  if (!DrawInput(target, width, height)) return false;
  if (!DrawConverted(pluginIn_, input_, ConversionPass::Mode::ToPremultiplied, width, height))
    return false;
  if (!CallPlugin(width, height)) return Refuse("the plugin's frame call failed");
  if (!DrawConverted(pluginIn_, input_, ConversionPass::Mode::ToStraight, width, height))
    return false;
  DrawResult(width, height);
  if (!refusal_.empty()) {
    blog(LOG_INFO, "[orvo-ridevu] '%s' renders again", obs_source_get_name(filter_));
    refusal_.clear();
  }
  return true;
}

}  // namespace orvo::obs
