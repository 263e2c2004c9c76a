// The demo clip (a keyed figure that throws debris) written as raw frames,
// straight RGBA, top row first: the input the host-program tests feed to
// gst-launch, melt and ffmpeg.
#pragma once

#include <fstream>
#include <string>

#include "media/DemoClip.h"

namespace orvo::test {

inline void WriteDemoClipRaw(const std::string& path, int width, int height, int fps, int frames) {
  orvohost::DemoClip clip(width, height, fps, static_cast<double>(frames) / fps);
  std::ofstream raw(path, std::ios::binary);
  orvohost::Image frame;
  while (clip.Next(&frame)) {
    const orvohost::Image straight = orvohost::ToStraight(frame);
    raw.write(reinterpret_cast<const char*>(straight.rgba.data()),
              static_cast<std::streamsize>(straight.rgba.size()));
  }
}

}  // namespace orvo::test
