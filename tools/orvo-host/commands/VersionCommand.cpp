// orvo-host --version: the host's version and the loaded plugin's.
#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
}

#include "commands/Commands.h"

namespace orvohost {

// Prints two lines, one for the host with its FFmpeg version and one for the loaded plugin.
constexpr const char* kHostVersion = "1.0";

int PrintVersions(const PluginHost& host, const std::string& pluginPath) {
  std::printf("orvo-host %s (FFmpeg %s)\n", kHostVersion, av_version_info());
  const auto info = host.Plugin().Info();
  const auto extended = host.Plugin().ExtendedInfo();
  // Basic and extended info are tested separately, so if either is absent its fields print as ? or
  // 0 and the rest still show.
  std::printf("plugin %s %u.%u, id %s, FFGL %u.%u: %s\n", info ? info->name.c_str() : "?",
              extended ? extended->majorVersion : 0, extended ? extended->minorVersion : 0,
              info ? info->uniqueId.c_str() : "?", info ? info->apiMajor : 0,
              info ? info->apiMinor : 0, pluginPath.c_str());
  return 0;
}

}  // namespace orvohost
