#include "animation/ParamDescriptions.h"

#include "ParameterDescriptions.h"

namespace orvohost {

// The hosting library keeps the one table every host of this project shows.
std::string ParamDescription(const std::string& pluginId, const std::string& name) {
  return hostkit::ParameterDescription(pluginId, name);
}

}  // namespace orvohost
