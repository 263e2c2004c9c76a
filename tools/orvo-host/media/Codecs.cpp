// The codec table for Codecs.h.
#include "media/Codecs.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "HostError.h"

namespace orvohost {

// Keeps one table of encoder settings and answers lookups over it. A codec name, or an output
// extension mapped to a name, leads to a table entry, which the encoder search and the quality
// conversion then take as input. The table is static and const, so the references handed out stay
// valid until the program exits. Unknown codecs, extensions and quality words throw HostError,
// while a container or encoder that is not found comes back as null.
const std::vector<CodecChoice>& AllCodecs() {
  static const std::vector<CodecChoice> kCodecs = {
      {"h264",
       "H.264, over a background",
       {"libx264", "h264"},
       AV_PIX_FMT_NONE,
       AV_PIX_FMT_YUV420P,
       "crf",
       18,
       0,
       51},
      {"hevc",
       "HEVC (H.265), over a background",
       {"libx265", "hevc"},
       AV_PIX_FMT_NONE,
       AV_PIX_FMT_YUV420P,
       "crf",
       22,
       0,
       51},
      {"prores",
       "ProRes 4444 with alpha",
       {"prores_ks"},
       AV_PIX_FMT_YUVA444P10LE,
       AV_PIX_FMT_YUV444P10LE,
       "qscale",
       4,
       1,
       31},
      {"ffv1",
       "FFV1, lossless with alpha",
       {"ffv1"},
       AV_PIX_FMT_BGRA,
       AV_PIX_FMT_BGRA,
       "",
       0,
       0,
       0},
      {"vp9",
       "VP9 with alpha (WebM)",
       {"libvpx-vp9"},
       AV_PIX_FMT_YUVA420P,
       AV_PIX_FMT_YUV420P,
       "crf",
       30,
       0,
       63},
      {"qtrle",
       "QuickTime Animation, lossless with alpha",
       {"qtrle"},
       AV_PIX_FMT_ARGB,
       AV_PIX_FMT_ARGB,
       "",
       0,
       0,
       0},
      {"png", "PNG, lossless with alpha", {"png"}, AV_PIX_FMT_RGBA, AV_PIX_FMT_RGBA, "", 0, 0, 0},
  };
  return kCodecs;
}

const CodecChoice& FindCodec(const std::string& name) {
  std::string names;
  for (const auto& codec : AllCodecs()) {
    if (name == codec.name) return codec;
    // Collected during the search, so a failed lookup already holds the full list for its message:
    // "h264, hevc, prores" and so on.
    names += std::string(names.empty() ? "" : ", ") + codec.name;
  }
  throw HostError("unknown codec \"" + name + "\"; use one of " + names);
}

const CodecChoice& DefaultCodec(const std::string& extension) {
  // The match is exact, with the dot and in lower case: "mp4" or ".MP4" falls through to the
  // throw.
  if (extension == ".mp4") return FindCodec("h264");
  if (extension == ".mov") return FindCodec("png");
  if (extension == ".mkv") return FindCodec("ffv1");
  if (extension == ".webm") return FindCodec("vp9");
  throw HostError("no video codec for \"" + extension + "\"");
}

const char* ContainerFor(const std::string& name) {
  if (name == ".mp4" || name == "mp4") return "mp4";
  if (name == ".mov" || name == "mov") return "mov";
  if (name == ".mkv" || name == "mkv" || name == "matroska") return "matroska";
  if (name == ".webm" || name == "webm") return "webm";
  // Accepted only without a dot, so ".nut" gives null.
  if (name == "nut") return "nut";
  return nullptr;
}

const AVCodec* FindEncoder(const CodecChoice& codec) {
  for (const char* name : codec.encoders)
    if (const AVCodec* encoder = avcodec_find_encoder_by_name(name)) return encoder;
  return nullptr;
}

int QualityValue(const CodecChoice& codec, const std::string& quality) {
  const int best = codec.qualityBest, worst = codec.qualityWorst, normal = codec.qualityDefault;
  if (quality == "best") return best;
  if (quality == "high") return normal;
  // A higher value means lower quality, so these steps move from the default towards the worst.
  // Integer division rounds the step down: for h264 (18, worst 51) medium is 18 + 5 = 23 and low
  // is 18 + 11 = 29. Lossless entries hold only zeros and give 0 for each valid word.
  if (quality == "medium") return normal + (worst - normal) / 6;
  if (quality == "low") return normal + (worst - normal) / 3;
  throw HostError("bad --quality \"" + quality + "\": use low, medium, high or best");
}

}  // namespace orvohost
