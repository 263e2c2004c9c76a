// orvo-host codecs: which of the video codecs this build's FFmpeg can write,
// with the encoder it would use, alpha, and the containers that take it.
#include <cstdio>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media/Codecs.h"
#include "commands/Commands.h"

namespace orvohost {

int RunCodecs() {
  std::printf("%-7s %-14s %-6s %-22s %s\n", "codec", "encoder", "alpha", "containers", "");
  for (const CodecChoice& codec : AllCodecs()) {
    const AVCodec* encoder = FindEncoder(codec);
    std::string containers;
    if (encoder)
      for (const char* extension : {".mp4", ".mov", ".mkv", ".webm"}) {
        const AVOutputFormat* format = av_guess_format(ContainerFor(extension), nullptr, nullptr);
        if (format && avformat_query_codec(format, encoder->id, FF_COMPLIANCE_NORMAL) == 1)
          containers += std::string(containers.empty() ? "" : " ") + extension;
      }
    std::printf("%-7s %-14s %-6s %-22s %s\n", codec.name, encoder ? encoder->name : "(missing)",
                codec.alphaFormat != AV_PIX_FMT_NONE ? "yes" : "no",
                encoder ? containers.c_str() : "-", codec.description);
  }
  return 0;
}

}  // namespace orvohost
