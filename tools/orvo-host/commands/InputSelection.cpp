// The input and viewport that a command's options name.
#include "commands/InputSelection.h"

#include <cmath>

#include "media/DemoClip.h"
#include "media/FrameRetiming.h"
#include "HostError.h"

namespace orvohost {

// Turns a command's input options into a frame source, a viewport size and a rate. Bad options
// throw before a source is opened. With no size given, the viewport takes the source's own size,
// so the source must be open first. ParseAssignments does the matching step for NAME=VALUE texts.
SelectedInput SelectInput(const InputOptions& options, double demoSeconds) {
  SelectedInput selected;
  // Exactly one of the two must be given: the sides are equal when both are (true == true) and
  // when neither is (false == false).
  if (options.demo == !options.input.empty())
    throw HostError(options.demo ? "give either an input file or --demo, not both"
                                 : "no input: give a video, image or pattern, or --demo");
  if (options.fpsGiven && !(std::isfinite(options.fps) && options.fps > 0.0))
    throw HostError("--fps must be positive");
  if (!(std::isfinite(options.start) && options.start >= 0.0))
    throw HostError("--start must be zero or more seconds");
  if (!options.size.empty()) ParseSize(options.size, &selected.width, &selected.height);
  if (options.demo) {
    // A width of 0 means no size was parsed.
    if (selected.width == 0) {
      selected.width = 640;
      selected.height = 360;
    }
    selected.fps = options.fps > 0.0 ? options.fps : 30.0;
    selected.source = std::make_unique<DemoClip>(selected.width, selected.height, selected.fps,
                                                 demoSeconds, options.start);
    return selected;
  }
  selected.source = OpenMedia(options.input, options.start);
  if (selected.width == 0) {
    selected.width = selected.source->Width();
    selected.height = selected.source->Height();
  }
  // Without a positive rate from the options, the source's own applies.
  selected.fps = options.fps > 0.0 ? options.fps : selected.source->Fps();
  // A video at another rate is resampled in time; images are shown one a frame.
  if (options.fpsGiven && selected.source->HasTimestamps() &&
      std::abs(selected.fps - selected.source->Fps()) > 1e-6 * selected.fps)
    selected.source = std::make_unique<RetimedSource>(std::move(selected.source), selected.fps);
  return selected;
}

std::vector<ParamAssignment> ParseAssignments(const PluginHost& host,
                                              const std::vector<std::string>& texts) {
  std::vector<ParamAssignment> assignments;
  for (const auto& text : texts) assignments.push_back(ParseAssignment(text));
  // Runs on the whole list, after every text has parsed.
  host.Validate(assignments);
  return assignments;
}

}  // namespace orvohost
