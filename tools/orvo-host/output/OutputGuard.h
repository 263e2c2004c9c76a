// Keeps a render from destroying files: an existing regular file (also behind
// a symlink) is overwritten only with -y (never with -n), a FIFO or a device
// is written to without it, and an input is never an output.
#pragma once

#include <string>
#include <vector>

namespace orvohost {

enum class Overwrite { Refuse, Always, Never };

// The files an input names: the file itself, or the numbered files of a
// pattern (frames%04d.png) that exist.
std::vector<std::string> InputFiles(const std::string& input);

// The files an output name will write for `frames` frames (0: unknown).
std::vector<std::string> OutputFiles(const std::string& output, long frames);

// Throws HostError naming the first output that must not be written.
void CheckOutputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                  Overwrite policy);

}  // namespace orvohost
