// Everything process-wide of the frei0r module: the FFGL plugin library and
// its catalogue (loaded at f0r_init), the GL worker with its context (from
// the first instance until the last one goes), and the count of live
// instances.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FilterInstance.h"
#include "GLWorker.h"
#include "ParamMapping.h"
#include "EffectPlugin.h"

namespace orvo::frei0r {

// The name frei0r hosts show; GStreamer derives "frei0r-filter-orvo-ridevu"
// from it, so it stays the same even when the plugin cannot be loaded.
inline constexpr const char* kFallbackName = "Orvo Ridevu";

struct ModuleFacts {
  std::string name = kFallbackName;
  std::string explanation;
  int majorVersion = 1;
  int minorVersion = 0;
};

class FilterModule {
 public:
  // The one module of the process; never destroyed, so that a host that
  // exits without f0r_deinit finds no thread object left to join.
  static FilterModule& Get();

  bool Init();
  void Deinit();

  const ModuleFacts& Facts() const { return facts_; }
  const std::vector<Frei0rParam>& Params() const { return params_; }

  // Null, with the reason in *whyNot, when the plugin is missing, no GL 4.1
  // context can be made or the plugin refuses to instantiate.
  FilterInstance* Construct(unsigned width, unsigned height, double secondsPerTimeUnit,
                            std::string* whyNot);
  void Destruct(FilterInstance* instance);
  void Update(FilterInstance* instance, double time, const std::uint32_t* in, std::uint32_t* out);

 private:
  FilterModule() = default;
  bool LoadPlugin();
  bool StartWorker(std::string* error);  // with mutex_ held
  void StopWorker();                     // with mutex_ held

  std::mutex mutex_;
  int inits_ = 0;
  int instances_ = 0;
  std::unique_ptr<hostkit::EffectPlugin> plugin_;
  std::string loadError_;
  ModuleFacts facts_;
  std::vector<Frei0rParam> params_;
  std::unique_ptr<GLWorker> worker_;
};

// Writes "orvo_ridevu: <what>" as one line on standard error.
void ReportError(const std::string& what);

}  // namespace orvo::frei0r
