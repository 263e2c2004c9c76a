// The orvo-host commands and their options, as main() fills them in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "output/OutputGuard.h"
#include "PluginHost.h"

namespace orvohost {

struct InputOptions {
  std::string input;  // a file or pattern; empty with demo
  bool demo = false;
  std::string size;       // "WxH"; empty: the input's size (640x360 for the demo)
  double fps = 0.0;       // 0: the input's rate (30 for the demo)
  bool fpsGiven = false;  // --fps was on the command line (and must be > 0)
  double start = 0.0;
  FitMode fit = FitMode::Fit;
};

struct RenderOptions {
  InputOptions in;
  std::string output;
  std::vector<std::string> params;
  long frames = 0;  // 0: all of a video, one for a still, 4 s of the demo
  bool framesGiven = false;
  double to = -1.0;        // --to: end time in seconds of the input; < 0: not given
  double duration = -1.0;  // --duration: seconds; < 0: not given
  bool realtime = false;
  bool quiet = false;
  std::string background;
  Overwrite overwrite = Overwrite::Refuse;
  std::string format;  // -f: the container, needed for "-o -"
  bool jsonProgress = false;
  std::string codec;  // empty: the extension's default
  int crf = -1;
  std::string quality;
  bool noAudio = false;
  std::string preset;      // values loaded before --param
  std::string savePreset;  // where to write the values the render used
  bool force = false;      // a preset of another plugin only warns
  bool ease = false;       // keyframes with a smooth step
  double bpm = 0.0;
  bool keepPartial = false;   // an interrupted render keeps what it wrote
  bool ignoreErrors = false;  // a damaged input ends the render without failing it
  bool serial = false;        // decode, render and encode one frame at a time on one thread
};

struct PreviewOptions {
  InputOptions in;
  std::vector<std::string> params;
  std::string preset;
  std::string savePreset;  // the "Save preset" button's file; empty: a new numbered name
  bool ease = false;
  double bpm = 0.0;
  long frames = 0;                // > 0: play this many frames, then close (scripted runs)
  std::string screenshot;         // the window's last picture, as PNG
  std::vector<std::string> sets;  // NAME=VALUE through the panel's controls
  Overwrite overwrite = Overwrite::Refuse;
};

struct ParamsOptions {
  bool json = false;
  bool frei0r = false;  // the parameters as the frei0r module orvo_ridevu shows them
};

struct SheetOptions {
  InputOptions in;
  std::string output;
  std::vector<std::string> sweeps;
  std::vector<std::string> params;
  double at = 1.0;
  bool quiet = false;
  std::string background;
  int wrap = 0;  // with one sweep: at most this many cells per row, 0 for one row
  Overwrite overwrite = Overwrite::Refuse;
};

struct BenchOptions {
  InputOptions in;
  std::vector<std::string> sizes;
  std::vector<std::string> params;
  long frames = 30;
  long warmup = 10;
  bool json = false;
  bool passes = false;  // the plugin's per-group GPU timers (FX_PASS_TIMES)
};

int RunRender(PluginHost& host, const RenderOptions& options);
int RunParams(PluginHost& host, const ParamsOptions& options);
int RunSheet(PluginHost& host, const SheetOptions& options);
int RunBench(PluginHost& host, const BenchOptions& options);
int RunCodecs();
int PrintVersions(const PluginHost& host, const std::string& pluginPath);
// Throws HostError when this build has no preview window.
int RunPreview(PluginHost& host, const PreviewOptions& options);

}  // namespace orvohost
