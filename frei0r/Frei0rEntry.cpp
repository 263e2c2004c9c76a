// The frei0r 1.2 entry points. Each one catches everything: nothing may be
// thrown into the host, and a null instance (MLT calls on after a failed
// f0r_construct) is ignored.
// frei0r.h declares the functions without C linkage of its own.
extern "C" {
#include <frei0r.h>
}

#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <set>
#include <string>

#include "FilterModule.h"
#include "HostSide.h"
#include "OrderWatch.h"

using orvo::frei0r::FilterInstance;
using orvo::frei0r::FilterModule;

#if defined(_WIN32)
#define ORVO_FREI0R_EXPORT extern "C" __declspec(dllexport)
#else
#define ORVO_FREI0R_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

template <typename Body>
void Guarded(const char* entry, Body&& body) noexcept {
  try {
    body();
  } catch (const std::exception& e) {
    orvo::frei0r::ReportError(std::string(entry) + ": " + e.what());
  } catch (...) {
    orvo::frei0r::ReportError(std::string(entry) + ": unexpected failure");
  }
}

// One line per reason in the process: hosts call every frame.
void ReportOnce(const std::string& what) {
  static std::mutex mutex;
  static std::set<std::string> told;
  std::lock_guard<std::mutex> lock(mutex);
  if (told.insert(what).second) orvo::frei0r::ReportError(what);
}

// Text handed to a host stays where it is, unchanged, for the life of the
// process: a later f0r_init or f0r_deinit must not rewrite what a host holds.
const char* Kept(const std::string& text) {
  static std::mutex mutex;
  static auto* kept = new std::set<std::string>();
  std::lock_guard<std::mutex> lock(mutex);
  return kept->insert(text).first->c_str();
}

orvo::frei0r::OrderWatch& Order() {
  static auto* watch = new orvo::frei0r::OrderWatch();
  return *watch;
}

// MLT gives a module no way to keep its frames in order under parallel
// rendering (its own sequential filters say it is not supported): say so.
constexpr const char* kInterleavedFrames =
    "frames reach the effect out of order or split among several copies of it (MLT's "
    "parallel processing), so its motion and physics break over time; render with one worker: "
    "untick \"Parallel processing\" (Shotcut's export, Kdenlive's render dialog) or give melt's "
    "consumer real_time=-1";

// MLT's frei0r filter with its "threads" property above 1 builds the instance
// at a strip's height and calls it once per strip of each frame, from several
// threads: each call sees part of the picture and steps the motion again.
constexpr const char* kSlicedFrames =
    "each frame reaches the effect in strips (MLT's slice threads, the filter's \"threads\" "
    "property), so it sees parts of the picture and its motion and physics step once per strip; "
    "set the filter's threads=1 or leave the property out";

}  // namespace

ORVO_FREI0R_EXPORT int f0r_init() {
  int result = 0;
  Guarded("f0r_init", [&] {
    // The plugin's clock follows the host's time only with this variable.
    // Set once per process, unless the host set it, before the plugin
    // library is first loaded and before any frame: never while frames run.
    static std::once_flag clock;
    std::call_once(clock, [] { orvo::frei0r::SetEnvironmentDefault("FX_DEMO_CLOCK", "1"); });
    result = FilterModule::Get().Init() ? 1 : 0;
  });
  return result;
}

ORVO_FREI0R_EXPORT void f0r_deinit() {
  Guarded("f0r_deinit", [] { FilterModule::Get().Deinit(); });
}

ORVO_FREI0R_EXPORT void f0r_get_plugin_info(f0r_plugin_info_t* info) {
  if (!info) return;
  Guarded("f0r_get_plugin_info", [&] {
    const auto& facts = FilterModule::Get().Facts();
    info->name = Kept(facts.name);
    info->author = "Orvo";
    info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
    info->color_model = F0R_COLOR_MODEL_RGBA8888;
    info->frei0r_version = FREI0R_MAJOR_VERSION;
    info->major_version = facts.majorVersion;
    info->minor_version = facts.minorVersion;
    info->num_params = static_cast<int>(FilterModule::Get().Params().size());
    info->explanation = Kept(facts.explanation);
  });
}

ORVO_FREI0R_EXPORT void f0r_get_param_info(f0r_param_info_t* info, int index) {
  if (!info) return;
  Guarded("f0r_get_param_info", [&] {
    const auto& params = FilterModule::Get().Params();
    if (index < 0 || static_cast<std::size_t>(index) >= params.size()) return;
    info->name = Kept(params[index].ffgl.name);
    info->type = params[index].frei0rType;
    info->explanation = Kept(params[index].explanation);
  });
}

ORVO_FREI0R_EXPORT f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
  // FFmpeg's filter is the caller of this function when it runs the module.
  const void* caller = __builtin_return_address(0);
  FilterInstance* instance = nullptr;
  Guarded("f0r_construct", [&] {
    const bool ffmpeg = orvo::frei0r::CallerIsFfmpegFilter(caller);
    // FFmpeg hands over milliseconds; a statically linked program not named
    // after it is told by its time steps.
    const double unit = ffmpeg ? 0.001 : 1.0;
    std::string whyNot;
    instance = FilterModule::Get().Construct(width, height, unit, &whyNot);
    if (instance && !ffmpeg && orvo::frei0r::CallerIsProgram(caller))
      instance->GuessUnitFromSteps();
    if (instance) return;
    if (ffmpeg) {
      // FFmpeg stops on a null instance: its user sees this line and a failure.
      orvo::frei0r::ReportError(whyNot);
      return;
    }
    // MLT would hand on frames nobody wrote and GStreamer's registry scan
    // would leave the element out for good: an instance that passes frames
    // through, saying why at its first frame.
    instance = new FilterInstance(FilterModule::Get().Params(), width, height, unit);
    instance->SetUnusable(whyNot);
  });
  return instance;
}

ORVO_FREI0R_EXPORT void f0r_destruct(f0r_instance_t instance) {
  if (!instance) return;
  Guarded("f0r_destruct", [&] {
    auto* filter = static_cast<FilterInstance*>(instance);
    Order().Forget(filter);
    if (!filter->Unusable().empty())
      delete filter;
    else
      FilterModule::Get().Destruct(filter);
  });
}

ORVO_FREI0R_EXPORT void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int index) {
  if (!instance) return;
  // The host is known by the library the call comes from: GStreamer's
  // element is the one caller that may pass a string's text itself.
  const void* caller = __builtin_return_address(0);
  Guarded("f0r_set_param_value", [&] {
    auto* filter = static_cast<FilterInstance*>(instance);
    const FilterInstance::TextForm form = orvo::frei0r::CallerIsGstreamerElement(caller)
                                              ? filter->GstreamerTextForm(index)
                                              : FilterInstance::TextForm::PointerToText;
    filter->SetValue(index, param, form);
  });
}

ORVO_FREI0R_EXPORT void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int index) {
  if (!instance) return;
  Guarded("f0r_get_param_value",
          [&] { static_cast<FilterInstance*>(instance)->GetValue(index, param); });
}

ORVO_FREI0R_EXPORT void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe,
                                   uint32_t* outframe) {
  if (!instance || !inframe || !outframe) return;
  Guarded("f0r_update", [&] {
    auto* filter = static_cast<FilterInstance*>(instance);
    if (filter->Unusable().empty()) {
      if (Order().Interleaved(filter, filter->Width(), filter->Height(), time))
        ReportOnce(kInterleavedFrames);
      if (Order().Sliced(filter, filter->Width(), filter->Height(), time, inframe, outframe))
        ReportOnce(kSlicedFrames);
      FilterModule::Get().Update(filter, time, inframe, outframe);
      return;
    }
    if (outframe != inframe)
      std::memmove(outframe, inframe,
                   static_cast<std::size_t>(filter->Width()) * filter->Height() * 4);
    ReportOnce(filter->Unusable() + "; frames pass through unchanged");
  });
}
