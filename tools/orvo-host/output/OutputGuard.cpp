// Output and input file checks for OutputGuard.h.
#include "output/OutputGuard.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "HostError.h"
#include "output/OutputName.h"

namespace orvohost {

namespace fs = std::filesystem;

namespace {

// Expands input and output names into lists of files and throws when an output would hit an input
// or an existing file it may not replace. Paths that exist are compared by identity, which sees
// through hard links and symlinks; otherwise their resolved names are compared. CheckOutputs takes
// ready lists, so numbered patterns have to be expanded first.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (fs::exists(a, error) && fs::exists(b, error) && fs::equivalent(a, b, error)) return true;
  return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
}

}  // namespace

std::vector<std::string> InputFiles(const std::string& input) {
  if (input.empty() || input == "-") return {};
  const OutputName pattern(input);
  if (!pattern.IsSequence()) return {input};
  // FFmpeg's image sequences start at any of the first five numbers.
  std::vector<std::string> files;
  std::error_code error;
  // A gap ends the list only from number 4 on: with files 3, 4 and 5, numbers 0 to 2 are passed
  // over and the search stops at 6.
  for (long i = 0; i < 1000000; ++i) {
    const std::string name = pattern.For(i);
    if (fs::exists(name, error)) {
      files.push_back(name);
    } else if (i >= 4) {
      break;
    }
  }
  return files;
}

std::vector<std::string> OutputFiles(const std::string& output, long frames) {
  if (output == "-") return {};  // standard output
  const OutputName name(output);
  if (!name.IsSequence()) return {output};
  std::vector<std::string> files;
  // A count of 0 still gives one name, number 0.
  for (long i = 0; i < std::max(frames, 1L); ++i) files.push_back(name.For(i));
  return files;
}

void CheckOutputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                  Overwrite policy) {
  for (const auto& output : outputs) {
    for (const auto& input : inputs)
      if (SameFile(output, input))
        throw HostError("output " + output + " is also an input: choose another output name");
    // Only a regular file is overwritten; a FIFO or a device is written to.
    struct stat target {};
    if (stat(output.c_str(), &target) != 0) continue;
    if (S_ISDIR(target.st_mode)) throw HostError("output " + output + " is a folder");
    // Refuse and Never both throw below and differ only in the message. The input test above
    // ignores the policy, so Always does not lift it.
    if (policy == Overwrite::Always || !S_ISREG(target.st_mode)) continue;
    throw HostError("output " + output + " already exists" +
                    (policy == Overwrite::Never ? std::string("; -n keeps it")
                                                : std::string(": give -y to overwrite it")));
  }
}

}  // namespace orvohost
