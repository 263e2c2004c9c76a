// Choosing the frame source and the viewport from the input options.
#pragma once

#include <memory>

#include "commands/Commands.h"
#include "media/MediaReader.h"

namespace orvohost {

struct SelectedInput {
  std::unique_ptr<FrameSource> source;
  int width = 0;  // the host viewport
  int height = 0;
  double fps = 30.0;
};

// Throws HostError for an unreadable input or a bad --size. The demo lasts
// `demoSeconds` from the start time.
SelectedInput SelectInput(const InputOptions& options, double demoSeconds);

std::vector<ParamAssignment> ParseAssignments(const PluginHost& host,
                                              const std::vector<std::string>& texts);

}  // namespace orvohost
