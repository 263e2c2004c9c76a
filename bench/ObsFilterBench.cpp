// The OBS filter's cost at a frame size, measured inside OBS: the wall time
// (to a glFinish) of OBS rendering a still picture, alone and through the
// Orvo Ridevu filter. With the real plugin the difference is the plugin's
// frame plus the filter's own work; with a plugin that draws nothing (the
// hosting library's test fixture) it is the filter's own work: the input
// render target, the two flip passes, the GL state saves and restores and the
// final draw. The memory per filter is the growth of the process's resident
// memory (llvmpipe keeps textures there) from the run without the filter to
// the run with it, both measured after their frames. Run under an X display
// (xvfb-run); reports only.
#include <GL/glew.h>
#include <X11/Xlib.h>
#include <obs-module.h>
#include <obs-nix-platform.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "EffectPlugin.h"
#include "RidevuFilter.h"

namespace {

// Written only while main parses its options, before OBS starts. The picture, the timer's target
// and the OBS video size all use them, so they must not change once rendering runs.
int gWidth = 1280, gHeight = 720;

// `texture` stays null until the first PictureRender, where the graphics context is current.
struct Picture {
  gs_texture_t* texture = nullptr;
};

// A keyed figure over transparency, the same every frame.
std::vector<std::uint8_t> PicturePixels() {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(gWidth) * gHeight * 4, 0);
  for (int y = 0; y < gHeight; ++y)
    for (int x = 0; x < gWidth; ++x) {
      // An ellipse with its centre at 50 % and 55 % of the frame and radii of 15 % and 40 %: at
      // 1280x720 centre (640, 396), radii 192 and 288. Pixels outside keep the zero fill and stay
      // transparent.
      const float dx = (x - gWidth * 0.5f) / (gWidth * 0.15f);
      const float dy = (y - gHeight * 0.55f) / (gHeight * 0.4f);
      if (dx * dx + dy * dy > 1.0f) continue;
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * gWidth + x) * 4];
      // Integer ramps over the frame; x is below gWidth, so the result stays below 255: x = 640 of
      // 1280 gives 127.
      p[0] = static_cast<std::uint8_t>(255 * x / gWidth);
      p[1] = static_cast<std::uint8_t>(255 * y / gHeight);
      p[2] = 200;
      p[3] = 255;
    }
  return rgba;
}

void* PictureCreate(obs_data_t*, obs_source_t*) { return new Picture; }
void PictureDestroy(void* data) {
  auto* picture = static_cast<Picture*>(data);
  // Graphics objects may only be destroyed inside the graphics context, which a destroy callback
  // has to enter itself.
  obs_enter_graphics();
  gs_texture_destroy(picture->texture);
  obs_leave_graphics();
  delete picture;
}
void PictureRender(void* data, gs_effect_t*) {
  auto* picture = static_cast<Picture*>(data);
  // Built once, on the first frame, whose extra time falls into the warm-up that Measure drops.
  if (!picture->texture) {
    const auto pixels = PicturePixels();
    const uint8_t* planes[1] = {pixels.data()};
    picture->texture = gs_texture_create(gWidth, gHeight, GS_RGBA, 1, planes, 0);
  }
  gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
  gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), picture->texture);
  while (gs_effect_loop(effect, "Draw")) gs_draw_sprite(picture->texture, 0, 0, 0);
}

// TimerRender fills `milliseconds` on OBS's graphics thread while Measure waits for it on the main
// thread, so both take `mutex`. The other two pointers are used by the callbacks alone.
struct Timer {
  obs_source_t* source = nullptr;
  gs_texrender_t* texrender = nullptr;
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<double> milliseconds;
};

void* TimerCreate(obs_data_t*, obs_source_t* source) {
  auto* timer = new Timer;
  timer->source = source;
  return timer;
}
void TimerDestroy(void* data) {
  auto* timer = static_cast<Timer*>(data);
  obs_enter_graphics();
  gs_texrender_destroy(timer->texrender);
  obs_leave_graphics();
  delete timer;
}
// Times the rest of the filter chain by rendering it into a texture of its own. Nothing is drawn
// onward, so the output shows no picture.
void TimerRender(void* data, gs_effect_t*) {
  auto* timer = static_cast<Timer*>(data);
  if (!timer->texrender) timer->texrender = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
  // Finishes GL work queued earlier, which would otherwise be counted in this frame.
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  // A texrender that has been drawn refuses another begin until it is reset, so this is needed for
  // every frame.
  gs_texrender_reset(timer->texrender);
  if (gs_texrender_begin(timer->texrender, gWidth, gHeight)) {
    gs_ortho(0.0f, static_cast<float>(gWidth), 0.0f, static_cast<float>(gHeight), -100.0f, 100.0f);
    // The target is the next link in the chain: the Ridevu filter when Measure added one,
    // otherwise the picture itself.
    obs_source_video_render(obs_filter_get_target(timer->source));
    gs_texrender_end(timer->texrender);
  }
  glFinish();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::lock_guard<std::mutex> lock(timer->mutex);
  timer->milliseconds.push_back(ms);
  timer->arrived.notify_all();
}
uint32_t PictureWidth(void*) { return static_cast<uint32_t>(gWidth); }
uint32_t PictureHeight(void*) { return static_cast<uint32_t>(gHeight); }

// Needs a started OBS and must come before Measure, which creates both sources by the ids given
// here.
void Register() {
  obs_source_info picture{};
  picture.id = "orvo_bench_picture";
  picture.type = OBS_SOURCE_TYPE_INPUT;
  // Custom draw means that OBS sets up no effect around the callback; PictureRender runs the
  // default effect's loop itself.
  picture.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW;
  picture.get_name = [](void*) { return "Orvo bench picture"; };
  picture.create = PictureCreate;
  picture.destroy = PictureDestroy;
  picture.video_render = PictureRender;
  picture.get_width = PictureWidth;
  picture.get_height = PictureHeight;
  obs_register_source(&picture);
  obs_source_info timer{};
  timer.id = "orvo_bench_timer";
  timer.type = OBS_SOURCE_TYPE_FILTER;
  timer.output_flags = OBS_SOURCE_VIDEO;
  timer.get_name = [](void*) { return "Orvo bench timer"; };
  timer.create = TimerCreate;
  timer.destroy = TimerDestroy;
  timer.video_render = TimerRender;
  obs_register_source(&timer);
}

// Resident memory of the process, MB.
double ResidentMegabytes() {
  // The second field of statm counts resident pages: 50000 pages of 4096 bytes give 204.8 MB. A
  // file that cannot be opened or parsed gives 0.
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

struct Measured {
  double median = 0.0, minimum = 0.0;  // ms
  double residentMegabytes = 0.0;      // after the frames, with the sources alive
};

// Median and minimum of `frames` timed frames after `warmup` untimed ones.
Measured Measure(bool withFilter, int warmup, int frames) {
  obs_source_t* picture = obs_source_create_private("orvo_bench_picture", "picture", nullptr);
  obs_source_t* filter = nullptr;
  if (withFilter) {
    filter = obs_source_create_private(orvo::obs::kFilterId, "ridevu", nullptr);
    obs_source_filter_add(picture, filter);
  }
  obs_source_t* timerSource = obs_source_create_private("orvo_bench_timer", "timer", nullptr);
  // Added last, which makes it the outermost filter: its target then includes the Ridevu filter.
  // Added first, it would time the bare picture in both runs.
  obs_source_filter_add(picture, timerSource);
  auto* timer = static_cast<Timer*>(obs_obj_get_data(timerSource));
  // From here OBS renders the picture with every video frame, and the samples start to arrive.
  obs_set_output_source(0, picture);
  std::vector<double> times;
  {
    // The block ends the lock before the clean-up below, which destroys the timer and its mutex.
    std::unique_lock<std::mutex> lock(timer->mutex);
    timer->arrived.wait(lock, [&] {
      return static_cast<int>(timer->milliseconds.size()) >= warmup + frames;
    });
    // More samples may have arrived than asked for; with a warm-up of 3 and 15 frames, exactly
    // samples 3 to 17 are used.
    times.assign(timer->milliseconds.begin() + warmup,
                 timer->milliseconds.begin() + warmup + frames);
  }
  const double resident = ResidentMegabytes();
  // Off the output first, so that OBS stops drawing the chain before it is taken apart.
  obs_set_output_source(0, nullptr);
  if (filter) {
    obs_source_filter_remove(picture, filter);
    obs_source_release(filter);
  }
  obs_source_filter_remove(picture, timerSource);
  obs_source_release(timerSource);
  obs_source_release(picture);
  // libobs destroys sources on a queue of its own; waiting keeps this run's textures out of the
  // next run's memory figure.
  obs_wait_for_destroy_queue();
  std::sort(times.begin(), times.end());
  // The middle of the sorted times: index 7 of 15. An even count takes the upper of the two middle
  // values. At least one frame is required.
  return {times[times.size() / 2], times.front(), resident};
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 15;
  std::string modulePath = ORVO_OBS_MODULE_PATH;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--module") && i + 1 < argc) {
      modulePath = argv[++i];
    } else if (!std::strcmp(argv[i], "--plugin") && i + 1 < argc) {
      // The path travels through the environment, so it has to be set before the module is opened;
      // it replaces a value already there.
      setenv("ORVO_RIDEVU_PLUGIN", argv[++i], 1);
    } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      // At least one, since Measure indexes into the times; text that is not a number counts as 0
      // and becomes 1.
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
      std::sscanf(argv[++i], "%dx%d", &gWidth, &gHeight);
    } else {
      std::fprintf(stderr, "usage: %s [--module PATH] [--plugin PATH] [--frames N] [--size WxH]\n",
                   argv[0]);
      return 2;
    }
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display: run under xvfb-run\n");
    return 1;
  }
  // The platform and its display must be known before obs_startup.
  obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
  obs_set_nix_platform_display(display);
  if (!obs_startup("en-US", nullptr, nullptr)) return 1;
  obs_video_info video{};
  video.graphics_module = "libobs-opengl";
  video.fps_num = 30;
  video.fps_den = 1;
  // Equal base and output sizes, so that OBS does no scaling.
  video.base_width = video.output_width = static_cast<uint32_t>(gWidth);
  video.base_height = video.output_height = static_cast<uint32_t>(gHeight);
  video.output_format = VIDEO_FORMAT_BGRA;
  video.gpu_conversion = true;
  video.colorspace = VIDEO_CS_709;
  video.range = VIDEO_RANGE_FULL;
  video.scale_type = OBS_SCALE_BILINEAR;
  if (obs_reset_video(&video) != OBS_VIDEO_SUCCESS) return 1;
  Register();
  obs_module_t* module = nullptr;
  if (obs_open_module(&module, modulePath.c_str(), ".") != MODULE_SUCCESS ||
      !obs_init_module(module))
    return 1;
  const auto plugin = hostkit::PluginPathFromEnvironment();
  // The run without the filter goes first: memory the process might keep from a filtered run would
  // raise this baseline and shrink the difference.
  const auto alone = Measure(false, 3, frames);
  const auto filtered = Measure(true, 4, frames);
  std::printf("module %s, plugin %s, %dx%d, %d frames (ms, median / min)\n", modulePath.c_str(),
              plugin ? plugin->c_str() : "beside the module", gWidth, gHeight, frames);
  std::printf("picture alone        %8.2f / %8.2f\n", alone.median, alone.minimum);
  std::printf("through the filter   %8.2f / %8.2f\n", filtered.median, filtered.minimum);
  // Differences of the two medians and of the two minima, not of paired frames: 12.0 / 11.0
  // against 4.0 / 3.5 prints 8.0 / 7.5.
  std::printf("filter's part        %8.2f / %8.2f\n", filtered.median - alone.median,
              filtered.minimum - alone.minimum);
  std::printf("memory per filter    %8.1f MB (resident, with the filter minus without)\n",
              filtered.residentMegabytes - alone.residentMegabytes);
  obs_shutdown();
  return 0;
}
