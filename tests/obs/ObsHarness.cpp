// Starting OBS headless and the tests' own figure source and capture filter.
#include "ObsHarness.h"

#include <GL/glew.h>
#include <X11/Xlib.h>
#include <obs-module.h>
#include <obs-nix-platform.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <unistd.h>

#include "FigureFrames.h"
#include "GLReadCounter.h"
#include "GLContext.h"
#include "RidevuFilter.h"

namespace orvo::test {
namespace {

// Runs OBS inside the test process and turns what its graphics thread draws into frames a test can
// wait for. Start brings up libobs, the two test source types and the module under test; a
// FigureRig then builds a figure, an optional filter and a way of reading the result back. Either
// the capture filter or the projector callback puts CapturedFrames into a FrameStore, which
// Collect and Discard use from the test's thread under the store's mutex. Start has to succeed
// before a rig is made, and a rig's sources are released before Shutdown unless a test leaves them
// on purpose.
std::mutex gLogMutex;
// Holds every line logged since the handler was installed, at any level, for LogLines to search.
// It is never cleared, so a count of matching lines covers the whole process and not just one
// test.
std::vector<std::string> gLog;

// libobs logs from several threads, so the line is formatted into a local buffer first and only
// the shared list and stderr are touched under the lock. Text beyond 4095 characters is cut off.
// Lower levels are more severe in libobs, so the comparison below echoes warnings and errors.
void KeepLog(int level, const char* format, va_list args, void*) {
  char line[4096];
  vsnprintf(line, sizeof line, format, args);
  std::lock_guard<std::mutex> lock(gLogMutex);
  gLog.emplace_back(line);
  if (level <= LOG_WARNING) std::fprintf(stderr, "obs: %s\n", line);
}

// ---- the figure source ---------------------------------------------------

struct Figure {
  obs_source_t* source = nullptr;
  int variant = 0;
  long index = 0;       // ticks since creation, graphics thread
  // Starts at -1, which no index equals, so the first drawing uploads even when the index is still
  // 0.
  long uploaded = -1;   // the index the texture holds
  gs_texture_t* texture = nullptr;
};

void* FigureCreate(obs_data_t* settings, obs_source_t* source) {
  auto* figure = new Figure;
  figure->source = source;
  figure->variant = static_cast<int>(obs_data_get_int(settings, "variant"));
  return figure;
}

void FigureDestroy(void* data) {
  auto* figure = static_cast<Figure*>(data);
  // Textures may only be freed with the graphics context current, and a destroy can arrive on a
  // thread that does not hold it.
  obs_enter_graphics();
  gs_texture_destroy(figure->texture);
  obs_leave_graphics();
  delete figure;
}

void FigureTick(void* data, float seconds) {
  // Whole frames: a lagged frame moves the figure on as many steps.
  static_cast<Figure*>(data)->index += std::lround(seconds * kObsFps);
}

void FigureRender(void* data, gs_effect_t*) {
  auto* figure = static_cast<Figure*>(data);
  // Made on the first drawing, because the graphics context is current here and need not be in
  // FigureCreate.
  if (!figure->texture)
    figure->texture =
        gs_texture_create(kFigureWidth, kFigureHeight, GS_RGBA, 1, nullptr, GS_DYNAMIC);
  if (!figure->texture) return;
  // A source can be drawn several times in one OBS frame, as the projector does. The index moves
  // only in the tick, so later drawings reuse the texture and show the same picture.
  if (figure->uploaded != figure->index) {
    const auto pixels = FigureFrameAsObsHoldsIt(figure->index, figure->variant);
    gs_texture_set_image(figure->texture, pixels.data(), kFigureWidth * 4, false);
    figure->uploaded = figure->index;
  }
  // Drawn as OBS's image source draws its premultiplied texture.
  gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
  gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), figure->texture);
  gs_blend_state_push();
  // The texels already carry their alpha, so the source factor is one; multiplying by alpha again
  // would darken the soft edge. The push and pop around it give the caller its own blend state
  // back.
  gs_blend_function(GS_BLEND_ONE, GS_BLEND_INVSRCALPHA);
  while (gs_effect_loop(effect, "Draw")) gs_draw_sprite(figure->texture, 0, 0, 0);
  gs_blend_state_pop();
}

// The cast is unchecked, so the source must be of the figure type. DrawAsProjector meets this
// because only the constructor that creates a figure can ask for drawnTwice.
long FigureIndex(obs_source_t* figure) {
  return static_cast<Figure*>(obs_obj_get_data(figure))->index;
}

uint32_t FigureWidth(void*) { return kFigureWidth; }
uint32_t FigureHeight(void*) { return kFigureHeight; }

// ---- the capture filter --------------------------------------------------

// Frames kept per capture until the test takes or discards them.
constexpr std::size_t kKeptFrames = 120;

}  // namespace

// The drawings read back for a rig, handed from OBS's graphics thread to the
// test's.
struct FrameStore {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<CapturedFrame> frames;

  void Add(CapturedFrame frame) {
    std::lock_guard<std::mutex> lock(mutex);
    // When full, the newest frame is dropped and not the oldest, so the store keeps an unbroken
    // run from its start. At 15 frames a second, 120 frames are 8 seconds of a capture filter or 4
    // seconds of the projector's two drawings. A Collect for more than 120 could only time out.
    if (frames.size() >= kKeptFrames) return;
    frames.push_back(std::move(frame));
    arrived.notify_all();
  }
};

namespace {

// A BGRA texture of `width` x `height` read back through `stage`, as RGBA.
std::vector<std::uint8_t> ReadBack(gs_texture_t* texture, gs_stagesurf_t* stage, int width,
                                   int height) {
  std::vector<std::uint8_t> rgba;
  // Copies the texture into memory the CPU can map. The surface must have the texture's size,
  // which is why both callers run FitStage first.
  gs_stage_texture(stage, texture);
  uint8_t* bytes = nullptr;
  uint32_t linesize = 0;
  // A failed map gives an empty vector, which both callers take as no frame to store.
  if (!gs_stagesurface_map(stage, &bytes, &linesize)) return rgba;
  rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    // Rows in the mapped memory are linesize bytes apart, which may be more than width * 4 because
    // of padding. The output is packed, so the two offsets are computed separately.
    const uint8_t* row = bytes + static_cast<std::size_t>(y) * linesize;
    uint8_t* out = &rgba[static_cast<std::size_t>(y) * width * 4];
    for (int x = 0; x < width; ++x) {  // BGRA -> RGBA
      out[x * 4 + 0] = row[x * 4 + 2];
      out[x * 4 + 1] = row[x * 4 + 1];
      out[x * 4 + 2] = row[x * 4 + 0];
      out[x * 4 + 3] = row[x * 4 + 3];
    }
  }
  gs_stagesurface_unmap(stage);
  return rgba;
}

// The stage surface `stage` made or remade for the size.
void FitStage(gs_stagesurf_t** stage, int width, int height) {
  // Keeps the surface while the size stays the same, so a steady source allocates nothing per
  // frame. Needs the graphics context.
  if (*stage && (static_cast<int>(gs_stagesurface_get_width(*stage)) != width ||
                 static_cast<int>(gs_stagesurface_get_height(*stage)) != height)) {
    gs_stagesurface_destroy(*stage);
    *stage = nullptr;
  }
  if (!*stage)
    *stage = gs_stagesurface_create(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    GS_BGRA);
}

struct Capture {
  obs_source_t* source = nullptr;
  gs_texrender_t* texrender = nullptr;
  gs_stagesurf_t* stage = nullptr;
  // Empty until the first drawing has looked at the parent's id, then fixed for the life of the
  // capture.
  std::optional<bool> parentIsFigure;  // the harness's figure source
  // Lives inside the filter's data, so a rig's pointer to it is good only while the capture source
  // exists.
  FrameStore store;
};

void* CaptureCreate(obs_data_t*, obs_source_t* source) {
  auto* capture = new Capture;
  capture->source = source;
  return capture;
}

void CaptureDestroy(void* data) {
  auto* capture = static_cast<Capture*>(data);
  // The texrender and the stage surface are GPU objects, so both go with the graphics context
  // held.
  obs_enter_graphics();
  gs_texrender_destroy(capture->texrender);
  gs_stagesurface_destroy(capture->stage);
  obs_leave_graphics();
  delete capture;
}

// Draws the chain below once into libobs's filter texture, then uses that texture twice: first
// copied into the capture's own target for reading back, then blended into whatever target OBS is
// drawing. The effect below therefore steps once, and the capture stays invisible in the output.
void CaptureRender(void* data, gs_effect_t*) {
  auto* capture = static_cast<Capture*>(data);
  obs_source_t* parent = obs_filter_get_parent(capture->source);
  const int width = static_cast<int>(obs_source_get_base_width(parent));
  const int height = static_cast<int>(obs_source_get_base_height(parent));
  // A source without a size yet, such as media still opening, is passed on undrawn by the capture,
  // and no frame is stored for it.
  if (width <= 0 || height <= 0) {
    obs_source_skip_video_filter(capture->source);
    return;
  }
  if (!capture->texrender) capture->texrender = gs_texrender_create(GS_BGRA, GS_ZS_NONE);
  FitStage(&capture->stage, width, height);
  CapturedFrame frame;
  frame.width = width;
  frame.height = height;
  frame.frameTime = obs_get_video_frame_time();
  // The parent's kind is read once: at shutdown libobs frees a source's id
  // while its render thread may still be drawing the source.
  if (!capture->parentIsFigure)
    capture->parentIsFigure = std::string(obs_source_get_id(parent)) == "orvo_test_figure";
  if (*capture->parentIsFigure)
    frame.figureIndex = static_cast<Figure*>(obs_obj_get_data(parent))->index;
  // The chain below is drawn by libobs's own filter path, as any filter of
  // OBS's has it drawn.
  StartCountingGLReads();
  // This call is what draws the chain below. Direct rendering is refused so that the chain always
  // goes into a texture, which the two end calls further down can then both draw.
  const bool begun =
      obs_source_process_filter_begin(capture->source, GS_RGBA, OBS_NO_DIRECT_RENDERING);
  // Stopped before the state capture, whose own glGet calls would otherwise be counted as the
  // chain's.
  frame.glReads = StopCountingGLReads();
  // Taken before the capture draws anything itself, so that it shows what the chain left behind.
  frame.stateAfterChain = FullGLState::Capture();
  if (!begun) return;  // libobs has drawn the input on itself
  gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
  // A texrender refuses to begin again until it is reset, so without this only the first frame
  // would be captured.
  gs_texrender_reset(capture->texrender);
  if (gs_texrender_begin(capture->texrender, static_cast<uint32_t>(width),
                         static_cast<uint32_t>(height))) {
    vec4 zero;
    vec4_zero(&zero);
    gs_clear(GS_CLEAR_COLOR, &zero, 0.0f, 0);
    // One unit per pixel, so the sprite covers the target exactly and no texel is resampled.
    gs_ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -100.0f, 100.0f);
    gs_blend_state_push();
    // Replaces the target instead of blending, so the bytes read back are the chain's own and can
    // be compared exactly.
    gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
    obs_source_process_filter_end(capture->source, effect, static_cast<uint32_t>(width),
                                  static_cast<uint32_t>(height));
    gs_blend_state_pop();
    gs_texrender_end(capture->texrender);
    frame.rgba =
        ReadBack(gs_texrender_get_texture(capture->texrender), capture->stage, width, height);
  }
  // Hand the chain's picture on, as OBS's own filters do: premultiplied
  // "over" what lies below.
  gs_blend_state_push();
  gs_blend_function(GS_BLEND_ONE, GS_BLEND_INVSRCALPHA);
  obs_source_process_filter_end(capture->source, effect, static_cast<uint32_t>(width),
                                static_cast<uint32_t>(height));
  gs_blend_state_pop();

  if (!frame.rgba.empty()) capture->store.Add(std::move(frame));
}

void RegisterTestSources() {
  obs_source_info figure{};
  figure.id = "orvo_test_figure";
  figure.type = OBS_SOURCE_TYPE_INPUT;
  // With custom draw libobs calls the render without an active effect, so FigureRender loops the
  // default effect itself.
  figure.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW;
  figure.get_name = [](void*) { return "Orvo test figure"; };
  figure.create = FigureCreate;
  figure.destroy = FigureDestroy;
  figure.video_tick = FigureTick;
  figure.video_render = FigureRender;
  figure.get_width = FigureWidth;
  figure.get_height = FigureHeight;
  obs_register_source(&figure);

  obs_source_info capture{};
  capture.id = "orvo_test_capture";
  capture.type = OBS_SOURCE_TYPE_FILTER;
  capture.output_flags = OBS_SOURCE_VIDEO;
  capture.get_name = [](void*) { return "Orvo test capture"; };
  capture.create = CaptureCreate;
  capture.destroy = CaptureDestroy;
  capture.video_render = CaptureRender;
  obs_register_source(&capture);
}

// Set only at the end of a Start in which every step succeeded. Until then Shutdown does nothing.
bool gStarted = false;
Display* gDisplay = nullptr;

}  // namespace

bool ObsRuntime::Start(std::string* error) {
  if (gStarted) return true;
  // Installed before OBS starts, so that messages from startup and module loading are kept as
  // well.
  base_set_log_handler(KeepLog, nullptr);
  gDisplay = XOpenDisplay(nullptr);
  if (!gDisplay) {
    *error = "no X display (the OBS tests run under xvfb-run)";
    return false;
  }
  // The platform and the display have to be known before obs_startup and the video reset, which
  // use them to create the EGL context.
  obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
  obs_set_nix_platform_display(gDisplay);
  if (!obs_startup("en-US", nullptr, nullptr)) {
    *error = "obs_startup failed";
    return false;
  }
  obs_video_info video{};
  video.graphics_module = "libobs-opengl";
  video.fps_num = kObsFps;
  video.fps_den = 1;
  // Canvas and output both have the figure's size, so OBS has no scaling to do between them.
  video.base_width = video.output_width = kFigureWidth;
  video.base_height = video.output_height = kFigureHeight;
  video.output_format = VIDEO_FORMAT_BGRA;
  video.adapter = 0;
  video.gpu_conversion = true;
  video.colorspace = VIDEO_CS_709;
  video.range = VIDEO_RANGE_FULL;
  video.scale_type = OBS_SCALE_BILINEAR;
  const int reset = obs_reset_video(&video);
  if (reset != OBS_VIDEO_SUCCESS) {
    *error = "obs_reset_video with libobs-opengl failed (" + std::to_string(reset) + ")";
    return false;
  }
  RegisterTestSources();
  obs_module_t* module = nullptr;
  // A child test may load another build of the module.
  const char* chosen = std::getenv(kModuleVariable);
  // An unset variable and an empty one both select the module built with the tests.
  const std::string path = chosen && *chosen ? chosen : ORVO_OBS_MODULE_PATH;
  const int opened = obs_open_module(&module, path.c_str(), ORVO_BINARY_DIR);
  if (opened != MODULE_SUCCESS || !obs_init_module(module)) {
    *error = "the module " + path + " did not load (" + std::to_string(opened) + ")";
    return false;
  }
  // The tests read GL state in OBS's context with their own GL loader.
  obs_enter_graphics();
  std::string glError;
  const bool loaded = hostkit::LoadHostGL(&glError);
  obs_leave_graphics();
  if (!loaded) {
    *error = "OBS's GL context: " + glError;
    return false;
  }
  gStarted = true;
  return true;
}

void ObsRuntime::Shutdown() {
  if (!gStarted) return;
  // OBS goes first because its renderer still uses the display connection; closing that earlier
  // would pull it away under the renderer.
  obs_shutdown();
  XCloseDisplay(gDisplay);
  gDisplay = nullptr;
  gStarted = false;
}

std::vector<std::string> ObsRuntime::LogLines(const std::string& text) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  std::vector<std::string> lines;
  for (const auto& line : gLog)
    if (line.find(text) != std::string::npos) lines.push_back(line);
  return lines;
}

bool ObsRuntime::LoadObsModule(const std::string& name, std::string* error) {
  static std::mutex mutex;
  // Only successful loads are recorded. A second request for a loaded name returns at once, while
  // a failed one is tried afresh.
  static std::set<std::string> loaded;
  std::lock_guard<std::mutex> lock(mutex);
  if (loaded.count(name)) return true;
  const std::string binary = std::string(ORVO_OBS_PLUGIN_DIR) + "/" + name + ".so";
  const std::string data = std::string(ORVO_OBS_PLUGIN_DATA_DIR) + "/" + name;
  // Checked before opening, so that a module that is not installed gets a different reason from
  // one that is present but fails to load.
  if (std::string(ORVO_OBS_PLUGIN_DIR).empty() || access(binary.c_str(), R_OK) != 0) {
    *error = "OBS's module " + name + " is not installed (looked for " + binary + ")";
    return false;
  }
  obs_module_t* module = nullptr;
  const int opened = obs_open_module(&module, binary.c_str(), data.c_str());
  if (opened != MODULE_SUCCESS || !obs_init_module(module)) {
    *error = "OBS's module " + binary + " did not load (" + std::to_string(opened) + ")";
    return false;
  }
  loaded.insert(name);
  return true;
}

bool ObsRuntime::PaintScreen(std::string* error) {
  if (!gDisplay) {
    *error = "no X display";
    return false;
  }
  const int screen = DefaultScreen(gDisplay);
  const Window root = RootWindow(gDisplay, screen);
  const GC gc = DefaultGC(gDisplay, screen);
  const int width = DisplayWidth(gDisplay, screen), height = DisplayHeight(gDisplay, screen);
  XSetForeground(gDisplay, gc, 0x3060c0);
  XFillRectangle(gDisplay, root, gc, 0, 0, static_cast<unsigned>(width),
                 static_cast<unsigned>(height));
  XSetForeground(gDisplay, gc, 0xf0e040);
  // Positions follow the screen's size. On a 1200 x 800 screen this rectangle starts at 400,200
  // and measures 240 x 400, and the circle below starts at 400,66 with a diameter of 200.
  XFillRectangle(gDisplay, root, gc, width / 3, height / 4, static_cast<unsigned>(width / 5),
                 static_cast<unsigned>(height / 2));
  XSetForeground(gDisplay, gc, 0xe04020);
  XFillArc(gDisplay, root, gc, width / 3, height / 12, static_cast<unsigned>(width / 6),
           static_cast<unsigned>(width / 6), 0, 360 * 64);
  // Waits until the X server has carried out the drawing, so a capture started after the return
  // sees it.
  XSync(gDisplay, False);
  return true;
}

FigureRig::FigureRig(int channel, int variant, obs_data_t* filterSettings, bool withFilter,
                     bool drawnTwice)
    : channel_(channel) {
  obs_data_t* figureSettings = obs_data_create();
  obs_data_set_int(figureSettings, "variant", variant);
  figure_ = obs_source_create_private("orvo_test_figure", "figure", figureSettings);
  // The source keeps its own reference to the settings, so the one from obs_data_create is given
  // up here.
  obs_data_release(figureSettings);
  Attach(filterSettings, withFilter, drawnTwice);
}

FigureRig::FigureRig(int channel, obs_source_t* source, obs_data_t* filterSettings,
                     bool withFilter)
    : channel_(channel), figure_(source) {
  Attach(filterSettings, withFilter);
}

// The order matters: the filter goes on before the capture, so the capture reads the filter's
// result. Drawing starts last, once store_ is set, because the graphics thread may deliver a frame
// at once.
void FigureRig::Attach(obs_data_t* filterSettings, bool withFilter, bool drawnTwice) {
  if (withFilter) AddFilter(filterSettings);
  if (drawnTwice) {
    // The last filter of the chain is drawn at every drawing of the source
    // (a filter behind it would draw it once per frame into its own target).
    projectorStore_ = std::make_unique<FrameStore>();
    store_ = projectorStore_.get();
    obs_add_main_render_callback(DrawAsProjector, this);
    return;
  }
  capture_ = obs_source_create_private("orvo_test_capture", "capture", nullptr);
  obs_source_filter_add(figure_, capture_);
  // Points into the capture filter's data, so it must not be used after capture_ is destroyed.
  store_ = &static_cast<Capture*>(obs_obj_get_data(capture_))->store;
  obs_set_output_source(static_cast<uint32_t>(channel_), figure_);
}

// Releases the test's reference and waits until OBS has destroyed the source:
// OBS's renderer may hold it a while longer, and destroys it on its queue.
namespace {
void ReleaseAndWait(obs_source_t* source) {
  // The weak reference is taken before the release, since the source pointer may be dangling right
  // after it.
  obs_weak_source_t* weak = obs_source_get_weak_source(source);
  obs_source_release(source);
  // Polls every 10 ms for at most 1000 rounds, about 10 seconds, then carries on even if someone
  // still holds the source.
  for (int i = 0; i < 1000 && !obs_weak_source_expired(weak); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  obs_weak_source_release(weak);
  // An expired weak reference only says that the last strong one is gone. The destroy callback
  // runs on OBS's queue, which this waits for.
  obs_wait_for_destroy_queue();
}
}  // namespace

// Called by OBS on its graphics thread in every frame. Both passes of the loop store a frame with
// the same frameTime, which is how a test recognises two drawings of one OBS frame.
void FigureRig::DrawAsProjector(void* data, uint32_t, uint32_t) {
  auto* rig = static_cast<FigureRig*>(data);
  const int width = static_cast<int>(obs_source_get_width(rig->figure_));
  const int height = static_cast<int>(obs_source_get_height(rig->figure_));
  if (width <= 0 || height <= 0) return;
  FitStage(&rig->projectorStage_, width, height);
  for (gs_texrender_t*& target : rig->projectors_) {
    if (!target) target = gs_texrender_create(GS_BGRA, GS_ZS_NONE);
    gs_texrender_reset(target);
    if (!gs_texrender_begin(target, static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
      continue;
    vec4 zero;
    vec4_zero(&zero);
    gs_clear(GS_CLEAR_COLOR, &zero, 0.0f, 0);
    gs_ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -100.0f, 100.0f);
    // A projector draws the premultiplied source over its background.
    gs_blend_state_push();
    gs_blend_function(GS_BLEND_ONE, GS_BLEND_INVSRCALPHA);
    // Draws the source with its whole filter chain, so the filter is asked to render once per
    // pass.
    obs_source_video_render(rig->figure_);
    gs_blend_state_pop();
    gs_texrender_end(target);
    CapturedFrame frame;
    frame.width = width;
    frame.height = height;
    frame.frameTime = obs_get_video_frame_time();
    frame.figureIndex = FigureIndex(rig->figure_);
    frame.rgba = ReadBack(gs_texrender_get_texture(target), rig->projectorStage_, width, height);
    if (!frame.rgba.empty()) rig->store_->Add(std::move(frame));
  }
}

FigureRig::~FigureRig() {
  if (projectorStore_) {
    // The callback goes first, because it uses the targets, the stage surface and the figure that
    // are released after it.
    obs_remove_main_render_callback(DrawAsProjector, this);
    obs_enter_graphics();
    for (gs_texrender_t* target : projectors_) gs_texrender_destroy(target);
    gs_stagesurface_destroy(projectorStage_);
    obs_leave_graphics();
  }
  obs_set_output_source(static_cast<uint32_t>(channel_), nullptr);
  RemoveFilter();
  if (capture_) {
    obs_source_filter_remove(figure_, capture_);
    ReleaseAndWait(capture_);
  }
  // Last, because the filter and the capture are taken off this source above.
  ReleaseAndWait(figure_);
}

// Holds at most one filter: an earlier one is destroyed before the new one is made. Frames already
// stored stay, so a test that wants only the new filter's frames calls Discard afterwards.
void FigureRig::AddFilter(obs_data_t* settings) {
  RemoveFilter();
  filter_ = obs_source_create_private(obs::kFilterId, "ridevu", settings);
  obs_source_filter_add(figure_, filter_);
  // In front of the capture: a filter added later is applied after the others.
  if (capture_) obs_source_filter_set_order(figure_, filter_, OBS_ORDER_MOVE_TOP);
}

void FigureRig::RemoveFilter() {
  if (!filter_) return;
  obs_source_filter_remove(figure_, filter_);
  // Waiting here means the filter's own destroy has normally run by the time the test goes on, for
  // example to count GL objects.
  ReleaseAndWait(filter_);
  filter_ = nullptr;
}

void FigureRig::Discard() {
  std::lock_guard<std::mutex> lock(store_->mutex);
  store_->frames.clear();
}

std::vector<CapturedFrame> FigureRig::Collect(int count, double timeoutSeconds) {
  std::unique_lock<std::mutex> lock(store_->mutex);
  // The wait gives up the mutex, so the graphics thread can add frames meanwhile. Frames that are
  // already there satisfy it at once.
  const bool done = store_->arrived.wait_for(
      lock, std::chrono::duration<double>(timeoutSeconds),
      [&] { return static_cast<int>(store_->frames.size()) >= count; });
  if (!done) return {};
  // Copies without removing, so a second Collect begins with the same frames unless Discard was
  // called in between. More frames than asked for may be stored; the extra ones are left out.
  return std::vector<CapturedFrame>(store_->frames.begin(), store_->frames.begin() + count);
}

// The caller owns the returned settings and must release them.
obs_data_t* FilterSettings(const std::vector<std::pair<std::string, std::string>>& values) {
  obs_data_t* settings = obs_data_create();
  for (const auto& [name, value] : values) {
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // Counts as a number only if strtod consumed the whole text. "0.6" becomes the double 0.6,
    // while "50%" stops at the percent sign and stays a string, as an option label must. An empty
    // value is stored as a string too.
    if (!value.empty() && end && *end == '\0')
      obs_data_set_double(settings, name.c_str(), number);
    else
      obs_data_set_string(settings, name.c_str(), value.c_str());
  }
  return settings;
}

}  // namespace orvo::test
