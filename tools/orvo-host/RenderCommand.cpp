// orvo-host render: input frames through the plugin into a file. Host time
// steps by exactly 1/fps per frame, so a render is reproducible; --realtime
// follows the wall clock instead.
#include <chrono>

#include "Commands.h"
#include "HostError.h"
#include "InputSelection.h"
#include "MediaWriter.h"
#include "Progress.h"

namespace orvohost {

int RunRender(PluginHost& host, const RenderOptions& options) {
  if (options.output.empty()) throw HostError("no output: give -o FILE (.mp4, .mov or .png)");
  const auto assignments = ParseAssignments(host, options.params);
  constexpr double kDemoSeconds = 4.0;
  SelectedInput input = SelectInput(options.in, kDemoSeconds);
  if (options.frames < 0) throw HostError("--frames must not be negative");

  long frames = options.frames;
  // 0 means no count was asked for: a still gives one frame, other inputs their own hint. If the
  // hint is 0 too, the loop below runs until the input ends.
  if (frames == 0) frames = input.source->IsStill() ? 1 : input.source->FrameCountHint();
  OutputSettings settings;
  settings.width = input.width;
  settings.height = input.height;
  settings.fps = input.fps;
  if (!options.background.empty()) {
    settings.background = ParseColour(options.background);
    if (!settings.background)
      throw HostError("bad --background \"" + options.background +
                      "\": use #RRGGBB or black, white, grey, green, blue");
  }
  // Made before the runner, so an unknown extension or unwritable path is reported before any
  // instance is created.
  auto sink = CreateFrameSink(options.output, settings);
  FrameRunner runner(host, input.width, input.height, assignments);

  Progress progress("render " + options.output, frames, options.quiet);
  const auto wallStart = std::chrono::steady_clock::now();
  Image frame;
  long done = 0;
  // The count is tested first, so no frame is decoded beyond the last one wanted.
  while ((frames == 0 || done < frames) && input.source->Next(&frame)) {
    // The fixed step is computed from the frame number, not summed up, so rounding errors do not
    // pile up: start 2 and frame 45 at 30 fps give 3.5 s.
    const double seconds =
        options.realtime
            ? options.in.start +
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count()
            : options.in.start + done / input.fps;
    sink->Write(runner.Render(frame, seconds));
    ++done;
    progress.Update(done);
  }
  // Throwing before Finish() leaves the sink's destructor to remove the temporary files.
  if (done == 0) throw HostError("the input gave no frame to render");
  sink->Finish();
  progress.Finish(done);
  return 0;
}

}  // namespace orvohost
