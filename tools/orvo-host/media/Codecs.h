// The video codecs orvo-host writes, with the FFmpeg encoders, pixel formats
// and containers each one uses, and the default for each output extension.
#pragma once

#include <string>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVCodec;

namespace orvohost {

struct CodecChoice {
  const char* name;  // as given to --codec
  const char* description;
  std::vector<const char*> encoders;  // FFmpeg encoder names, best first
  AVPixelFormat alphaFormat;          // AV_PIX_FMT_NONE: no alpha, composited over a background
  AVPixelFormat opaqueFormat;
  // The codec's own rate control for --crf and --quality ("crf", "qscale" or empty: lossless).
  const char* qualityOption;
  int qualityDefault, qualityBest, qualityWorst;  // crf or qscale values
};

const std::vector<CodecChoice>& AllCodecs();
// Throws HostError naming the choices for an unknown name.
const CodecChoice& FindCodec(const std::string& name);
// The codec for an output extension (".mp4" -> h264); throws for an unknown one.
const CodecChoice& DefaultCodec(const std::string& extension);
// FFmpeg's muxer for an extension or a -f format name, or null.
const char* ContainerFor(const std::string& extensionOrFormat);
// The first of the codec's encoders this FFmpeg offers, or null.
const AVCodec* FindEncoder(const CodecChoice& codec);
// The codec's rate-control value for --quality low, medium, high or best.
int QualityValue(const CodecChoice& codec, const std::string& quality);

}  // namespace orvohost
