// OBS's callbacks of the filter. Settings arrive on OBS's UI thread and are
// handed to the graphics thread under a lock; time and the frame count come
// from video_tick.
#include "RidevuFilter.h"

#include <obs-module.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "FilterFrame.h"
#include "FilterProperties.h"
#include "LogSubject.h"
#include "PluginSource.h"

namespace orvo::obs {
namespace {

struct RidevuFilter {
  obs_source_t* source = nullptr;
  std::mutex mutex;
  std::vector<float> values;  // guarded by mutex
  bool valuesChanged = false;  // guarded by mutex
  // OBS's clock: the sum of the video_tick steps since the filter's first
  // frame, so that its first frame is at 0 however long OBS took to draw it.
  std::atomic<double> seconds{0.0};
  std::atomic<bool> drawnOnce{false};
  // OBS's frame clock: one video_tick per OBS video frame. A source is drawn
  // as often as OBS shows it (projectors, the properties dialog, Studio
  // Mode, Multiview): the effect steps at the first drawing of a frame and
  // every further drawing shows that frame's picture.
  std::atomic<std::uint64_t> ticks{0};
  std::unique_ptr<FilterFrame> frame;  // graphics thread only
  std::uint64_t renderedTick = UINT64_MAX;  // graphics thread only
  bool rendered = false;                    // this tick's outcome; graphics thread only
  bool wideCanvasNoted = false;             // graphics thread only
};

// The plugin, held for the length of a callback.
std::shared_ptr<const LoadedPlugin> Plugin() { return SharedPlugin(nullptr); }

const char* GetName(void*) { return kFilterName; }

void Update(void* data, obs_data_t* settings) try {
  auto* filter = static_cast<RidevuFilter*>(data);
  const auto plugin = Plugin();
  if (!plugin) return;
  std::vector<float> values = ValuesFromSettings(settings, plugin->Catalogue());
  std::lock_guard<std::mutex> lock(filter->mutex);
  filter->values = std::move(values);
  filter->valuesChanged = true;
} catch (...) {
  // Nothing may leave an OBS callback; the previous values stay.
}

void* Create(obs_data_t* settings, obs_source_t* source) {
  auto* filter = new (std::nothrow) RidevuFilter;
  if (!filter) return nullptr;
  filter->source = source;
  Update(filter, settings);
  return filter;
}

void Destroy(void* data) {
  auto* filter = static_cast<RidevuFilter*>(data);
  // The plugin instance and the render targets go with OBS's context current.
  obs_enter_graphics();
  filter->frame.reset();
  obs_leave_graphics();
  delete filter;
}

void GetDefaults(obs_data_t* settings) try {
  if (const auto plugin = Plugin()) SetDefaults(settings, plugin->Catalogue());
} catch (...) {
}

obs_properties_t* GetProperties(void*) {
  obs_properties_t* properties = obs_properties_create();
  try {
    if (const auto plugin = Plugin()) {
      AddProperties(properties, plugin->Catalogue(), plugin->Info().uniqueId);
    } else {
      std::string error;
      SharedPlugin(&error);
      obs_properties_add_text(properties, "plugin_missing",
                              ("The effect library is missing: " + error).c_str(), OBS_TEXT_INFO);
    }
  } catch (...) {
  }
  return properties;
}

void VideoTick(void* data, float seconds) {
  auto* filter = static_cast<RidevuFilter*>(data);
  if (filter->drawnOnce.load()) filter->seconds.store(filter->seconds.load() + seconds);
  filter->ticks.fetch_add(1);
}

// The plugin works on 8-bit SDR video values: the filter draws its input in
// SDR and hands SDR back, which OBS converts for a wider canvas.
enum gs_color_space ColorSpace(void*, size_t, const enum gs_color_space*) { return GS_CS_SRGB; }

void NoteWideCanvas(RidevuFilter* filter) {
  const enum gs_color_space canvas = gs_get_color_space();
  if (filter->wideCanvasNoted || canvas == GS_CS_SRGB) return;
  filter->wideCanvasNoted = true;
  blog(LOG_INFO,
       "[orvo-ridevu] %s works in SDR on this %s canvas: its input is drawn in SDR and OBS "
       "converts its output",
       Subject(filter->source).c_str(),
       canvas == GS_CS_SRGB_16F ? "16-bit SDR" : "HDR");
}

// The first drawing in an OBS frame renders through the plugin.
bool RenderFrame(RidevuFilter* filter, std::uint64_t tick, uint32_t width, uint32_t height) {
  std::vector<float> values;
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(filter->mutex);
    if (filter->valuesChanged) {
      values = filter->values;
      changed = true;
      filter->valuesChanged = false;
    }
  }
  if (!filter->frame) filter->frame = std::make_unique<FilterFrame>(filter->source);
  const bool drawn = filter->frame->Render(tick, width, height, changed ? &values : nullptr,
                                           filter->seconds.load());
  filter->drawnOnce.store(true);
  return drawn;
}

void VideoRender(void* data, gs_effect_t*) {
  auto* filter = static_cast<RidevuFilter*>(data);
  NoteWideCanvas(filter);
  obs_source_t* target = obs_filter_get_target(filter->source);
  const uint32_t width = target ? obs_source_get_base_width(target) : 0;
  const uint32_t height = target ? obs_source_get_base_height(target) : 0;
  bool drawn = false;
  if (width && height) {
    try {
      const std::uint64_t tick = filter->ticks.load();
      if (tick != filter->renderedTick) {
        filter->renderedTick = tick;
        filter->rendered = false;
        filter->rendered = RenderFrame(filter, tick, width, height);
      }
      if (filter->rendered) {
        filter->frame->DrawOutput(width, height);
        drawn = true;
      }
    } catch (...) {
      drawn = false;  // nothing may leave an OBS callback: the input passes through
    }
  }
  if (!drawn) obs_source_skip_video_filter(filter->source);
}

}  // namespace

void RegisterRidevuFilter() {
  obs_source_info info{};
  info.id = kFilterId;
  info.type = OBS_SOURCE_TYPE_FILTER;
  info.output_flags = OBS_SOURCE_VIDEO;
  info.get_name = GetName;
  info.create = Create;
  info.destroy = Destroy;
  info.update = Update;
  info.get_defaults = GetDefaults;
  info.get_properties = GetProperties;
  info.video_tick = VideoTick;
  info.video_render = VideoRender;
  info.video_get_color_space = ColorSpace;
  obs_register_source(&info);
}

}  // namespace orvo::obs
