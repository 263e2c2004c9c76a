// Writes rendered frames (premultiplied RGBA8) to a file chosen by its
// extension (or --codec, see Codecs.h):
//   .mp4  H.264 (libx264 when FFmpeg has it), composited over the background;
//   .mov  PNG in QuickTime: lossless RGBA with straight (un-premultiplied) alpha;
//   .mkv  FFV1, lossless with alpha;  .webm  VP9 with alpha;
//   .png  one image (the last frame), or a sequence when the name holds a %d
//         or %04d pattern (numbered from 0); straight alpha.
// -f null renders and discards. Codecs without alpha are composited over the
// background; the others keep straight alpha. Video outputs carry the input's
// audio (AudioTrack.h). Regular files are written under temporary names and
// renamed only by Finish(), so an interrupted or failed render leaves no file
// that looks complete; symlinks, FIFOs and devices are written straight
// through (OutputFile.h).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "media/Image.h"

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
  // Composite over this colour; codecs without alpha use black when none is given.
  std::optional<Colour> background;
  std::string format;       // container by name (-f), or "null"; empty: from the extension
  std::string codec;        // empty: the extension's default
  int crf = -1;             // the codec's rate-control value; -1: from quality
  std::string quality;      // low, medium, high or best; empty: the codec's default
  std::string audioFrom;    // a file whose audio is carried over; empty: none
  double audioStart = 0.0;  // seconds into that file of the first frame
};

// Throws HostError for an unknown extension or an unwritable path. "-" is
// standard output (a video container named by settings.format).
std::unique_ptr<FrameSink> CreateFrameSink(const std::string& path, const OutputSettings& settings);

// Encodes one straight-alpha RGBA image as a PNG file, as OutputFile writes
// it (used for contact sheets and screenshots).
void WritePng(const std::string& path, const Image& straight);

// "#RRGGBB", "RRGGBB" or one of black, white, grey, green, blue.
std::optional<Colour> ParseColour(const std::string& text);

// Lower-case extension with the dot (".mp4"), or empty.
std::string Extension(const std::string& path);

}  // namespace orvohost
