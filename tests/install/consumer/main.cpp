// Loads the FFGL plugin named on the command line, prints its catalogue's
// parameter names, on the headless GL 4.1 context hostkit makes.
#include <cstdio>
#include <string>

#include "Hostkit.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hostkit_consumer PLUGIN\n");
    return 2;
  }
  std::string error;
  auto context = hostkit::GLContext::Create(&error);
  if (!context) {
    std::fprintf(stderr, "no GL 4.1 context: %s\n", error.c_str());
    return 1;
  }
  auto plugin = hostkit::EffectPlugin::Load(argv[1], &error);
  if (!plugin) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %s\n", plugin->Info().name.c_str(),
              plugin->Catalogue().NameList().c_str());
  return plugin->Catalogue().Parameters().empty() ? 1 : 0;
}
