// Small clips made with FFmpeg's libraries for the orvo-host tests, and
// probes of what the program wrote.
#pragma once

#include <string>

namespace orvo::test {

struct ClipPlan {
  int width = 64;
  int height = 36;
  int frames = 30;
  int fps = 30;
  std::string videoCodec = "mpeg4";
  std::string audioCodec;  // empty: no audio track
  int sampleRate = 48000;
  double toneHz = 440.0;    // a stereo sine at half amplitude
  bool indexFirst = false;  // MP4/MOV index at the front, so a truncated file still opens
};

// Writes the clip; fails the calling test (ADD_FAILURE) on any FFmpeg error.
void MakeClip(const std::string& path, const ClipPlan& plan);

// A damaged input: the clip written with its index at the front and then cut
// to 40 % of its size, so that it opens and stops decoding before its end.
// False when the whole clip did not read back all plan.frames before the cut.
bool MakeTruncatedClip(const std::string& path, ClipPlan plan);

struct AudioProbe {
  bool present = false;
  std::string codec;
  int sampleRate = 0;
  int channels = 0;
  double seconds = 0.0;  // decoded samples / rate
  double rms = 0.0;      // of all decoded samples, full scale 1
  double toneHz = 0.0;   // from zero crossings of the first channel
};

// Decodes the whole first audio stream.
AudioProbe ProbeAudio(const std::string& path);

struct VideoProbe {
  std::string codec;         // FFmpeg's codec name
  std::string pixelFormat;   // of the stream
  std::string container;     // the demuxer's name
  bool alphaTagged = false;  // VP9 in WebM: alpha_mode=1 on the stream
  std::string tag;           // the stream's four-character code ("hvc1"), empty when none
};
VideoProbe ProbeVideo(const std::string& path);

// Frames orvo-host's own reader decodes from the file.
long CountFrames(const std::string& path);

}  // namespace orvo::test
