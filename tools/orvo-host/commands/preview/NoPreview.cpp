// orvo-host preview in a build without GLFW and Dear ImGui.
#include "commands/Commands.h"
#include "HostError.h"

namespace orvohost {

int RunPreview(PluginHost&, const PreviewOptions&) {
  throw HostError(
      "this orvo-host was built without the preview window "
      "(it needs libglfw3-dev and libimgui-dev)");
}

}  // namespace orvohost
