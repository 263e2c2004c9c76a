// The input's audio carried into a video output: packets copied when the
// container takes the codec, otherwise decoded and re-encoded (AAC for MP4
// and MOV), in both cases trimmed to the rendered range.
#pragma once

#include <memory>
#include <string>

struct AVFormatContext;

namespace orvohost {

class AudioTrack {
 public:
  // Adds an audio stream to `muxer` (before its header is written) for the
  // first audio stream of `inputPath` from `startSeconds` on; null when the
  // input has none. Throws HostError when no encoder fits the container.
  static std::unique_ptr<AudioTrack> Open(const std::string& inputPath, double startSeconds,
                                          AVFormatContext* muxer);
  virtual ~AudioTrack() = default;
  // Writes the audio up to `seconds` of output time.
  virtual void WriteUntil(double seconds) = 0;
  // Writes the rest up to `seconds` (the rendered length) and flushes.
  virtual void Finish(double seconds) = 0;
  virtual bool Copies() const = 0;
};

}  // namespace orvohost
