// Writes rendered frames (premultiplied RGBA8) to a file chosen by its
// extension:
//   .mp4  H.264 (libx264 when FFmpeg has it), composited over the background;
//   .mov  PNG in QuickTime: lossless RGBA with straight (un-premultiplied) alpha;
//   .png  one image, or a sequence when the name holds a printf pattern such
//         as %04d (numbered from 0); straight alpha.
// Everything is written under temporary names and renamed only by Finish(),
// so an interrupted or failed render leaves no file that looks complete.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Image.h"

namespace orvohost {

class FrameSink {
 public:
  virtual ~FrameSink() = default;  // removes temporary files when not finished
  virtual void Write(const Image& premultiplied) = 0;
  virtual void Finish() = 0;  // makes the output visible under its real name
};

struct OutputSettings {
  int width = 0;
  int height = 0;
  double fps = 30.0;
  // Composite over this colour; .mp4 uses black when none is given.
  std::optional<Colour> background;
};

// Throws HostError for an unknown extension or an unwritable path.
std::unique_ptr<FrameSink> CreateFrameSink(const std::string& path, const OutputSettings& settings);

// Encodes one straight-alpha RGBA image as a PNG file, through a temporary
// name (used for contact sheets).
void WritePng(const std::string& path, const Image& straight);

// "#RRGGBB", "RRGGBB" or one of black, white, grey, green, blue.
std::optional<Colour> ParseColour(const std::string& text);

// Lower-case extension with the dot (".mp4"), or empty.
std::string Extension(const std::string& path);

}  // namespace orvohost
