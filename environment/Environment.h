// The one reader of environment variables for every library, module and tool
// of the project (docs/environment.md lists what each of them reads).
#pragma once

#include <optional>
#include <string>

namespace orvo {

// The value of an environment variable as UTF-8; empty optional when it is not
// set (a variable set to the empty text is set).
std::optional<std::string> EnvironmentValue(const char* name);

}  // namespace orvo
