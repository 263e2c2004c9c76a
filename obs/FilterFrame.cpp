// The frame inside OBS: the input as OBS's filter path draws it (flipped into
// the plugin's row order) -> plugin, through hostkit's frame adapter -> its
// output drawn back as OBS draws a filter's texture. OBS's pictures are
// premultiplied, as the plugin's are, so no pass changes the alpha convention.
// Every GL call of the plugin runs between a save and a restore of the GL
// state.
#include "FilterFrame.h"

#include <GL/glew.h>

#include <algorithm>
#include <utility>

#include "ContextCheck.h"
#include "GLContext.h"
#include "GLStateSnapshot.h"
#include "LogSubject.h"

namespace orvo::obs {
namespace {

using hostkit::GLStateGuard;
using State = hostkit::GLStateSnapshot;

// Only what OBS caches and a call may leave changed is read and restored.
// Around set-up, resize and tear-down, which make and delete targets: the
// bindings the plugin may leave as its own (framebuffers, program, vertex
// array, active unit, unit textures, array buffer), the viewport and the pass
// switches; it restores masks and samplers itself (its GL state contract).
constexpr unsigned kAroundPluginSetUp = State::kFramebuffers | State::kProgram |
                                        State::kVertexArray | State::kActiveTexture |
                                        State::kUnitTextures | State::kArrayBuffer |
                                        State::kViewport | State::kPassSwitches;
// Around a frame the adapter draws through a framebuffer of its own and
// leaves blending off as well; the filter sets the sRGB switch for it.
constexpr unsigned kAroundPluginFrame = kAroundPluginSetUp | State::kTestSwitches;

GLuint TextureName(gs_texrender_t* texrender) {
  gs_texture_t* texture = gs_texrender_get_texture(texrender);
  void* object = texture ? gs_texture_get_obj(texture) : nullptr;
  return object ? *static_cast<GLuint*>(object) : 0;
}

void ClearTarget() {
  vec4 zero;
  vec4_zero(&zero);
  gs_clear(GS_CLEAR_COLOR, &zero, 0.0f, 0);
}

}  // namespace

FilterFrame::~FilterFrame() {
  // The instance exists only once the GL entry points are loaded.
  if (instance_) {
    // The plugin's tear-down binds and deletes its own objects; OBS must
    // find its bindings as it left them.
    GLStateGuard guard(kAroundPluginSetUp);
    instance_.reset();
    adapter_.Release();
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  for (gs_texrender_t* texrender : {pluginIn_, output_}) gs_texrender_destroy(texrender);
}

void FilterFrame::Stop(const std::string& reason) {
  stopped_ = true;
  blog(LOG_WARNING, "[orvo-ridevu] %s passes its input through: %s", Subject(filter_).c_str(),
       reason.c_str());
}

bool FilterFrame::Refuse(const std::string& reason) {
  if (reason != refusal_)
    blog(LOG_WARNING, "[orvo-ridevu] %s passes its input through until the plugin renders: %s",
         Subject(filter_).c_str(), reason.c_str());
  refusal_ = reason;
  return false;
}

bool FilterFrame::Prepare(std::uint64_t frame, uint32_t width, uint32_t height) {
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
    // Converting nothing, it compiles nothing either.
    if (!adapter_.Create(&error)) {
      Stop(error);
      return false;
    }
    plugin_ = std::move(plugin);
  }
  if (!instance_) {
    // Still pausing after a refusal: the refusal is logged already.
    if (frame < retryFrame_) return false;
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
    if (!instance_) {
      retryFrame_ = frame + retryPause_;
      retryPause_ = std::min(retryPause_ * 2, kLongestRetryPause);
      return Refuse(error);
    }
    retryPause_ = kFirstRetryPause;
  } else if (instance_->Width() != static_cast<int>(width) ||
             instance_->Height() != static_cast<int>(height)) {
    GLStateGuard guard(kAroundPluginSetUp);
    if (!instance_->Resize(static_cast<int>(width), static_cast<int>(height)))
      return Refuse("the plugin refused the size " + std::to_string(width) + "x" +
                    std::to_string(height));
  }
  if (!pluginIn_) pluginIn_ = gs_texrender_create(GS_RGBA_UNORM, GS_ZS_NONE);
  if (!output_) output_ = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
  return pluginIn_ && output_;
}

bool FilterFrame::TakeInput(uint32_t width, uint32_t height) {
  // OBS draws the input into its own target as for any of its filters; the
  // end of its filter path copies it here as it is stored (no sRGB decode or
  // encode: the plugin works on the stored video values), upside down for
  // FFGL's bottom row first.
  if (!obs_source_process_filter_begin(filter_, GS_RGBA, OBS_NO_DIRECT_RENDERING)) return false;
  gs_texrender_reset(pluginIn_);
  if (!gs_texrender_begin(pluginIn_, width, height)) return false;
  ClearTarget();
  gs_ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -100.0f, 100.0f);
  const enum gs_cull_mode cull = gs_get_cull_mode();
  gs_set_cull_mode(GS_NEITHER);  // the flip turns the sprite's winding round
  const bool linear = gs_set_linear_srgb(false);
  gs_blend_state_push();
  gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
  obs_source_process_filter_end(filter_, obs_get_base_effect(OBS_EFFECT_DEFAULT), width, height);
  gs_blend_state_pop();
  gs_set_linear_srgb(linear);
  gs_set_cull_mode(cull);
  gs_texrender_end(pluginIn_);
  return true;
}

bool FilterFrame::CallPlugin(uint32_t width, uint32_t height) {
  // OBS's target makes the output texture at the frame's size; the adapter
  // clears it and has the plugin draw into it.
  gs_texrender_reset(output_);
  if (!gs_texrender_begin(output_, width, height)) return false;
  bool drawn = false;
  {
    GLStateGuard guard(kAroundPluginFrame);
    // The target is sRGB-format; the plugin's values are stored as they are.
    glDisable(GL_FRAMEBUFFER_SRGB);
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
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    drawn = adapter_
                .Process(*instance_, {input, w, h}, {TextureName(output_), w, h},
                         hostkit::ModuleFrameOptions())
                .Succeeded();
  }
  gs_texrender_end(output_);
  return drawn;
}

void FilterFrame::DrawOutput(uint32_t width, uint32_t height) {
  gs_texture_t* texture = output_ ? gs_texrender_get_texture(output_) : nullptr;
  if (!texture) return;
  // obs_source_draw samples and writes with OBS's sRGB choice of the moment,
  // as the end of OBS's filter path does; the flip brings the top row back.
  // Premultiplied "over", the blend OBS's own filters draw their output with.
  gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
  gs_blend_state_push();
  gs_blend_function(GS_BLEND_ONE, GS_BLEND_INVSRCALPHA);
  while (gs_effect_loop(effect, "Draw")) obs_source_draw(texture, 0, 0, width, height, true);
  gs_blend_state_pop();
}

bool FilterFrame::Render(std::uint64_t frame, uint32_t width, uint32_t height,
                         const std::vector<float>* newValues, double seconds) {
  if (newValues) {
    values_ = *newValues;
    valuesPending_ = true;
  }
  const std::string subject = Subject(filter_);
  PluginLinesFor lines(subject);
  if (!Prepare(frame, width, height)) return false;
  if (valuesPending_) {
    for (std::size_t i = 0; i < values_.size(); ++i)
      instance_->SetParameter(static_cast<FFUInt32>(i), values_[i]);
    valuesPending_ = false;
  }
  instance_->SetTime(seconds);
  if (!TakeInput(width, height)) return false;
  if (!CallPlugin(width, height)) return Refuse("the plugin's frame call failed");
  if (!refusal_.empty()) {
    blog(LOG_INFO, "[orvo-ridevu] %s renders again", Subject(filter_).c_str());
    refusal_.clear();
  }
  return true;
}

}  // namespace orvo::obs
