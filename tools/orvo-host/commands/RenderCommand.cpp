// orvo-host render: input frames through the plugin into a file. Host time
// steps by exactly 1/fps per frame, so a render is reproducible; --realtime
// follows the wall clock instead.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>

#include "animation/Animation.h"
#include "commands/Commands.h"
#include "animation/DebrisNote.h"
#include "media/DecodeAhead.h"
#include "media/EncodeBehind.h"
#include "HostError.h"
#include "commands/InputSelection.h"
#include "output/Interrupt.h"
#include "media/MediaWriter.h"
#include "output/OutputFile.h"
#include "animation/Preset.h"
#include "output/Progress.h"

namespace orvohost {
namespace {

// Frames decoded ahead of and waiting for encoding behind the GL thread: two
// each absorb the unevenness of the stages, more only cost memory.
constexpr std::size_t kPipelineDepth = 2;

}  // namespace

int RunRender(PluginHost& host, const RenderOptions& options) {
  const bool discard = options.format == "null";
  if (options.output.empty() && !discard)
    throw HostError("no output: give -o FILE (.mp4, .mov or .png), or -f null");
  if (options.framesGiven && options.frames < 1) throw HostError("--frames must be at least 1");
  const ParamPlan plan = PlanParameters(host, options.preset, options.params, options.ease,
                                        options.bpm, options.force);
  constexpr double kDemoSeconds = 4.0;
  SelectedInput input = SelectInput(options.in, kDemoSeconds);

  long frames = options.frames;
  const bool timed = options.to >= 0.0 || options.duration >= 0.0;
  if (timed && (options.framesGiven || (options.to >= 0.0 && options.duration >= 0.0)))
    throw HostError("give one of --frames, --to and --duration");
  if (timed) {
    const double seconds = options.to >= 0.0 ? options.to - options.in.start : options.duration;
    if (!(std::isfinite(seconds) && seconds > 0.0))
      throw HostError(options.to >= 0.0 ? "--to must come after --start"
                                        : "--duration must be positive");
    frames = std::max(1L, std::lround(seconds * input.fps));
  }
  if (frames == 0) frames = input.source->IsStill() ? 1 : input.source->FrameCountHint();
  std::vector<std::string> inputs = InputFiles(options.in.input);
  if (!options.preset.empty()) inputs.push_back(options.preset);
  if (!discard) CheckOutputs(OutputFiles(options.output, frames), inputs, options.overwrite);
  if (!options.savePreset.empty()) {
    CheckOutputs({options.savePreset}, inputs, options.overwrite);
    CheckWritable(options.savePreset);
  }
  OutputSettings settings;
  settings.width = input.width;
  settings.height = input.height;
  settings.fps = input.fps;
  settings.format = options.format;
  settings.codec = options.codec;
  settings.crf = options.crf;
  settings.quality = options.quality;
  // Standard input cannot be read a second time for its audio.
  if (!options.noAudio && !options.in.demo && !input.source->IsStill() && options.in.input != "-") {
    settings.audioFrom = options.in.input;
    settings.audioStart = options.in.start;
  }
  if (!options.background.empty()) {
    settings.background = ParseColour(options.background);
    if (!settings.background)
      throw HostError("bad --background \"" + options.background +
                      "\": use #RRGGBB or black, white, grey, green, blue");
  }
  // From here on a signal leaves no temporary file behind, even during set-up.
  CatchInterrupts();
  if (discard && !options.output.empty())
    PrintNote("-f null writes nothing, so " +
              (options.output == "-" ? std::string("standard output") : options.output) +
              " is not written");
  auto sink = CreateFrameSink(options.output, settings);
  FrameRunner runner(host, input.width, input.height, plan.constants);
  runner.SetFit(options.in.fit);
  PrintNote(DebrisNote(runner.Instance(), plan, options.in.start, input.source->IsOpaque()));

  Progress progress("render " + (discard ? std::string("(discarded)") : options.output), frames,
                    options.quiet, options.jsonProgress);
  // Decoding runs ahead of the GL thread and encoding behind it, each on its
  // own thread, unless --serial asks for one frame at a time.
  const std::size_t depth = options.serial ? 0 : kPipelineDepth;
  DecodeAhead decoded(
      *input.source, [&runner](Image&& frame) { return runner.ToViewport(std::move(frame)); },
      frames, depth);
  EncodeBehind encoder(*sink, depth);
  const auto wallStart = std::chrono::steady_clock::now();
  Image frame;
  long done = 0;
  while ((frames == 0 || done < frames) && !PendingInterrupt()) {
    try {
      if (!decoded.Next(&frame)) break;
    } catch (const InputDamaged& damaged) {
      if (!options.ignoreErrors || done == 0) throw;
      progress.Clear();
      std::fprintf(stderr, "orvo-host: warning: %s; keeping the %ld frames before it\n",
                   damaged.what(), done);
      break;
    }
    const double seconds =
        options.realtime
            ? options.in.start +
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart)
                      .count()
            : options.in.start + done / input.fps;
    plan.Apply(runner.Instance(), seconds - options.in.start, seconds);
    runner.RenderViewport(frame, seconds);
    encoder.Write(runner.ReadOutput());
    ++done;
    progress.Update(done);
  }
  if (const int signal = PendingInterrupt()) {
    progress.Clear();
    if (options.keepPartial && done > 0) {
      encoder.Flush();
      sink->Finish();
      std::fprintf(stderr, "orvo-host: interrupted; kept %ld frames in %s\n", done,
                   options.output.c_str());
    } else {
      encoder.Abandon();
      sink.reset();  // removes the temporary files
      std::fprintf(stderr, "orvo-host: interrupted after %ld frames; nothing written\n", done);
    }
    return 128 + signal;
  }
  if (done == 0) throw HostError("the input gave no frame to render");
  encoder.Flush();
  sink->Finish();
  // Last: a render that fails leaves no preset behind that looks like its settings.
  if (!options.savePreset.empty()) SavePreset(options.savePreset, host, runner.Instance(), &plan);
  progress.Finish(done);
  return 0;
}

}  // namespace orvohost
