// Frames from a file: a video, a still image or an image sequence pattern
// (name%04d.png), decoded with FFmpeg into straight-alpha RGBA8 images.
#pragma once

#include <memory>
#include <string>

#include "media/Image.h"

namespace orvohost {

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual double Fps() const = 0;
  // Frames from the start position on; 0 when unknown.
  virtual long FrameCountHint() const = 0;
  // A still image gives the same picture for every frame.
  virtual bool IsStill() const = 0;
  // No transparent pixel in the first frame: an alpha channel keys no figure.
  virtual bool IsOpaque() const { return false; }
  // The next frame, or false at the end of the input.
  virtual bool Next(Image* frame) = 0;
  // A video file's frames carry times (a still, an image sequence and the
  // demo are shown one image per frame at whatever rate is asked).
  virtual bool HasTimestamps() const { return false; }
  // With timestamps: seconds of the frame Next() gave last, from the start
  // position (--start, else the first frame).
  virtual double FrameSeconds() const { return 0.0; }
};

// Opens and checks the input (throws HostError with a clear reason). Starts
// at `startSeconds` into a video.
std::unique_ptr<FrameSource> OpenMedia(const std::string& path, double startSeconds);

}  // namespace orvohost
