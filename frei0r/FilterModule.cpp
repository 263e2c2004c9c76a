#include "FilterModule.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "GLAudit.h"
#include "HostSide.h"
#include "PluginLog.h"

namespace orvo::frei0r {
namespace {

#if defined(_WIN32)
constexpr const char* kPluginFile = "Orvo_Streak.dll";
#else
constexpr const char* kPluginFile = "Orvo_Streak.so";
#endif

bool Readable(const std::string& path) {
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
    return true;
  }
  return false;
}

// The FFGL library: where the variable says, else beside this module, else
// one folder up (the release archives keep the module in frei0r-1/ beside it).
std::string PluginPath() {
  // A path from the environment is returned untested, so a wrong one ends as a load error and not
  // in a silent fallback.
  if (auto named = hostkit::PluginPathFromEnvironment()) return *named;
  const std::string folder = ModuleFolder();
  // No separator is added, so ModuleFolder() has to end with one.
  const std::string beside = folder + kPluginFile;
  if (Readable(beside)) return beside;
  const std::string above = folder + "../" + kPluginFile;
  if (Readable(above)) return above;
  // With neither file readable, the load error then names the place beside the module.
  return beside;
}

// Joins lines with "; ", or with a space after a colon: "a:\nb\nc\n" becomes "a: b; c".
std::string OneLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::string line;
  for (const char c : text) {
    if (c == '\r') continue;
    if (c != '\n')
      line += c;
    else if (!line.empty() && line.back() == ':')
      line += ' ';
    else
      line += "; ";
  }
  return line;
}

}  // namespace

void ReportError(const std::string& what) {
  std::fprintf(stderr, "orvo_ridevu: %s\n", OneLine(what).c_str());
  std::fflush(stderr);
}

FilterModule& FilterModule::Get() {
  // Never deleted, so no static destructor stops the worker or unloads the plugin at process exit.
  static FilterModule* module = new FilterModule();
  return *module;
}

bool FilterModule::LoadPlugin() {
  const std::string path = PluginPath();
  // The plugin's lines join the module's own on standard error.
  hostkit::SetPluginLogHandler([](const std::string& line) { ReportError("plugin: " + line); });
  std::string error;
  auto plugin = hostkit::EffectPlugin::Load(path, &error);
  if (!plugin) {
    loadError_ = "cannot load the FFGL plugin " + path + " (" + error + "); put " + kPluginFile +
                 " beside the module or name it in " + hostkit::kPluginPathVariable;
    return false;
  }
  // Instances keep a reference to params_. Replacing it is sound here because LoadPlugin runs only
  // while plugin_ is null, and plugin_ stays set as long as an instance is counted.
  params_ = MapCatalogue(plugin->Catalogue());
  if (!plugin->Info().name.empty()) facts_.name = plugin->Info().name;
  if (const auto& extended = plugin->ExtendedInfo()) {
    facts_.majorVersion = static_cast<int>(extended->majorVersion);
    facts_.minorVersion = static_cast<int>(extended->minorVersion);
  }
  plugin_ = std::move(plugin);
  loadError_.clear();
  return true;
}

bool FilterModule::Init() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++inits_;
  // A failed load still counts as an init and needs its Deinit; the next Init tries again because
  // plugin_ is still null.
  if (!plugin_ && !LoadPlugin()) {
    params_.clear();
    // Compared first so that an unchanged name is not rewritten under a host reading it without
    // the lock.
    if (facts_.name != kFallbackName) facts_.name = kFallbackName;
    facts_.majorVersion = ModuleFacts{}.majorVersion;
    facts_.minorVersion = ModuleFacts{}.minorVersion;
  }
  const std::string explanation =
      plugin_ ? "Light streaks, springy inertia and debris off moving figures (the FFGL effect " +
                    facts_.name + " on an OpenGL 4.1 context)"
              : "Not usable: " + loadError_;
  // Written only when it changes: hosts read it without a lock.
  if (facts_.explanation != explanation) facts_.explanation = explanation;
  // A missing plugin is reported when an instance is asked for: scanners
  // call f0r_init for every module they find and must not fail on this one.
  return true;
}

void FilterModule::Deinit() {
  std::lock_guard<std::mutex> lock(mutex_);
  // After two Init calls the first Deinit only lowers the count to 1. If instances outlive the
  // last Deinit, Destruct drops the plugin with the last of them.
  if (inits_ > 0) --inits_;
  // Instances a host forgot keep everything they use.
  if (inits_ > 0 || instances_ > 0) return;
  StopWorker();
  plugin_.reset();
  params_.clear();
}

bool FilterModule::StartWorker(std::string* error) {
  if (worker_) return true;
  worker_ = GLWorker::Start(error);
  if (!worker_) return false;
  worker_->SetTearDown([] { AuditAtTearDown(); });
  return true;
}

void FilterModule::StopWorker() { worker_.reset(); }

FilterInstance* FilterModule::Construct(unsigned width, unsigned height,
                                        double secondsPerTimeUnit, std::string* whyNot) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!plugin_) {
    *whyNot = loadError_.empty() ? "f0r_init was not called" : loadError_;
    return nullptr;
  }
  // 16384 itself is accepted. The bound also keeps the casts to int below in range.
  if (width == 0 || height == 0 || width > 16384 || height > 16384) {
    *whyNot = "cannot filter frames of " + std::to_string(width) + "x" + std::to_string(height);
    return nullptr;
  }
  std::string error;
  if (!StartWorker(&error)) {
    *whyNot = "no OpenGL 4.1 core context for the effect: " + error;
    return nullptr;
  }
  auto instance = std::make_unique<FilterInstance>(params_, static_cast<int>(width),
                                                   static_cast<int>(height), secondsPerTimeUnit);
  bool made = false;
  worker_->Run([&] { made = instance->CreateGL(plugin_->Library(), &error); });
  if (!made) {
    // Whatever CreateGL left behind is released on the worker before the unique_ptr deletes the
    // object on this thread. The worker stops only if no other instance uses it.
    worker_->Run([&] { instance->ReleaseGL(); });
    if (instances_ == 0) StopWorker();
    *whyNot = error;
    return nullptr;
  }
  ++instances_;
  // Ownership passes to the caller, who gives it back through Destruct.
  return instance.release();
}

void FilterModule::Destruct(FilterInstance* instance) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (worker_) {
    // GL objects go on the worker first, because the delete below runs on the host's thread.
    worker_->Run([&] {
      instance->ReleaseGL();
      AuditAfterInstance();
    });
  }
  delete instance;
  if (instances_ > 0) --instances_;
  if (instances_ == 0) StopWorker();
  // Reached when the last Deinit came before this call; the plugin goes only after the worker has
  // stopped.
  if (instances_ == 0 && inits_ == 0 && plugin_) {
    plugin_.reset();
  }
}

void FilterModule::Update(FilterInstance* instance, double time, const std::uint32_t* in,
                          std::uint32_t* out) {
  // A live instance keeps the worker alive, so it needs no lock here.
  GLWorker* worker = worker_.get();
  if (!worker) return;
  const double seconds = instance->SecondsAt(time);
  bool rendered = false;
  worker->Run([&] { rendered = instance->RenderGL(seconds, in, out); });
  if (!rendered) {
    // The frame goes on unchanged rather than as whatever the buffer held.
    // An in-place host passes one buffer as both (memmove: they may overlap).
    if (out != in)
      std::memmove(out, in, static_cast<std::size_t>(instance->Width()) * instance->Height() * 4);
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
      ReportError("the plugin failed to render a frame; frames that fail pass unchanged");
  }
}

}  // namespace orvo::frei0r
