// Sweep parsing and checking against the catalogue.
#include "animation/Sweep.h"

#include <cstdio>
#include <cstdlib>

#include "HostError.h"

namespace orvohost {
namespace {

double Number(const std::string& text, const std::string& sweep) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Text left after the number is refused, as in "5x". Empty text needs its own test, because
  // strtod then stops at the terminator, just as it does after a good number.
  if (text.empty() || *end != '\0')
    throw HostError("bad --sweep \"" + sweep + "\": \"" + text + "\" is not a number");
  return value;
}

}  // namespace

Sweep ParseSweep(const hostkit::Catalogue& catalogue, const std::string& text) {
  const auto equals = text.find('=');
  // Without "=" the position is npos and the whole text is the name.
  const std::string name = text.substr(0, equals);
  std::string error;
  const hostkit::ParameterInfo* parameter = catalogue.FindOrExplain(name, &error);
  if (!parameter) throw HostError(error);
  Sweep sweep;
  sweep.name = parameter->name;
  if (equals == std::string::npos) {
    if (!parameter->IsOption())
      throw HostError("--sweep " + name + " needs values: NAME=A:B:N or NAME=V1,V2,...");
    for (const auto& option : parameter->options) sweep.values.push_back(option.label);
    return sweep;
  }
  const std::string spec = text.substr(equals + 1);
  // The number of colon-separated parts picks the form: three are a range, one is a comma list.
  const auto range = Split(spec, ':');
  if (range.size() == 3) {
    const double a = Number(range[0], text), b = Number(range[1], text);
    const double n = Number(range[2], text);
    // A count of 2.5 fails because the cast gives 2.
    if (n < 1 || n > 64 || static_cast<int>(n) != n)
      throw HostError("bad --sweep \"" + text + "\": the count must be a whole number 1 to 64");
    for (int i = 0; i < static_cast<int>(n); ++i) {
      // Both ends are included: 0:1:5 gives 0, 0.25, 0.5, 0.75 and 1. A count of 1 gives A alone
      // and avoids dividing by zero.
      const double value = n == 1 ? a : a + (b - a) * i / (n - 1);
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.4g", value);
      sweep.values.push_back(buffer);
    }
  } else if (range.size() == 1) {
    sweep.values = Split(spec, ',');
  } else {
    throw HostError("bad --sweep \"" + text + "\": use NAME=A:B:N or NAME=V1,V2,...");
  }
  // Range numbers are checked as rounded to four digits, exactly as they will be used.
  for (const auto& value : sweep.values) {
    float ignored = 0.0f;
    if (!hostkit::ParseParameterValue(*parameter, value, &ignored, &error)) throw HostError(error);
  }
  return sweep;
}

// "a,,b" gives "a", "" and "b", and empty text gives one empty part, so the result is never empty.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  while (true) {
    const auto end = text.find(separator, begin);
    // On the last part the length runs past the end, and substr cuts it there.
    parts.push_back(text.substr(begin, end - begin));
    if (end == std::string::npos) return parts;
    begin = end + 1;
  }
}

}  // namespace orvohost
