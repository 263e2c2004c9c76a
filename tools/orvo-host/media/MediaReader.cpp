// FFmpeg demuxing and decoding for MediaReader.h.
#include "media/MediaReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "HostError.h"
#include "output/Interrupt.h"

namespace orvohost {

std::string AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

namespace {

class MediaFile : public FrameSource {
 public:
  MediaFile(const std::string& path, double startSeconds) : path_(path) {
    try {
      Open(startSeconds);
    } catch (...) {
      Release();
      throw;
    }
  }

  ~MediaFile() override { Release(); }

  int Width() const override { return first_.width; }
  int Height() const override { return first_.height; }
  double Fps() const override { return fps_; }
  long FrameCountHint() const override { return still_ ? 1 : frameCount_; }
  bool IsStill() const override { return still_; }
  bool IsOpaque() const override { return opaque_; }
  bool HasTimestamps() const override { return !still_ && !sequence_; }
  double FrameSeconds() const override { return lastSeconds_ - origin_; }

  bool Next(Image* out) override {
    if (haveFirst_) {
      *out = first_;
      lastSeconds_ = firstSeconds_;
      if (!still_) {
        haveFirst_ = false;
        first_.rgba.shrink_to_fit();
      }
      return true;
    }
    return Decode(out);
  }

 private:
  void Open(double startSeconds) {
    const std::string& path = path_;
    // "-" is standard input, as FFmpeg's own tools have it.
    const std::string url = path == "-" ? StandardInputUrl() : path;
    format_ = avformat_alloc_context();
    if (!format_) throw HostError("out of memory for reading input " + path);
    // Ctrl-C ends a read that waits for more input (see StandardInputUrl).
    format_->interrupt_callback = AVIOInterruptCB{InterruptRequested, nullptr};
    int rc = avformat_open_input(&format_, url.c_str(), nullptr, nullptr);
    if (rc < 0) throw HostError("cannot read input " + path + ": " + AvErrorText(rc));
    // FFmpeg reads any text file as ANSI art; that is never a clip to render.
    if (std::string(format_->iformat->name) == "tty")
      throw HostError("input " + path + " is not a video or image");
    rc = avformat_find_stream_info(format_, nullptr);
    if (rc < 0) throw HostError("cannot read input " + path + ": " + AvErrorText(rc));
    streamIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (streamIndex_ < 0) throw HostError("input " + path + " holds no video or image");
    AVStream* stream = format_->streams[streamIndex_];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) throw HostError("input " + path + ": no decoder for its codec");
    decoder_ = avcodec_alloc_context3(codec);
    if (!decoder_) throw HostError("out of memory for decoding input " + path);
    rc = avcodec_parameters_to_context(decoder_, stream->codecpar);
    if (rc >= 0) rc = avcodec_open2(decoder_, codec, nullptr);
    if (rc < 0) throw HostError("cannot decode input " + path + ": " + AvErrorText(rc));
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_) throw HostError("out of memory for decoding input " + path);

    const AVRational rate = av_guess_frame_rate(format_, stream, nullptr);
    fps_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
    const std::string demuxer = format_->iformat->name;
    sequence_ = path.find('%') != std::string::npos && demuxer == "image2";
    still_ = path.find('%') == std::string::npos &&
             (demuxer == "image2" || demuxer.find("_pipe") != std::string::npos);
    if (stream->nb_frames > 0) {
      frameCount_ = static_cast<long>(stream->nb_frames);
    } else if (format_->duration > 0) {
      frameCount_ = std::lround(format_->duration / double(AV_TIME_BASE) * fps_);
    }
    const double duration = format_->duration > 0 ? format_->duration / double(AV_TIME_BASE) : 0.0;
    if (!still_ && duration > 0.0 && startSeconds >= duration) {
      char start[32], length[32];
      std::snprintf(start, sizeof start, "%g", startSeconds);
      std::snprintf(length, sizeof length, "%.2f", duration);
      throw HostError(std::string("--start ") + start + " is past the end of input " + path +
                      ", which lasts " + length + " s");
    }
    if (startSeconds > 0.0 && !still_) Seek(startSeconds);

    // The first frame is decoded while opening, so that an undecodable file
    // fails here and the size is known before any GL work.
    if (!Decode(&first_)) throw HostError("cannot decode any frame of input " + path);
    haveFirst_ = true;
    for (std::size_t i = 3; i < first_.rgba.size() && opaque_; i += 4)
      opaque_ = first_.rgba[i] == 255;
    firstSeconds_ = lastSeconds_;
    origin_ = startSeconds > 0.0 ? startSeconds : firstSeconds_;
  }

  // Standard input read through a descriptor of its own that does not block
  // (the shell's stays as it was): FFmpeg's reading loop then waits in short
  // steps and asks the interrupt callback between them, so Ctrl-C stops a
  // render whose input has paused.
  std::string StandardInputUrl() {
    struct stat info {};
    if (fstat(0, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
      ownStdin_ = open("/proc/self/fd/0", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (ownStdin_ >= 0) return "pipe:" + std::to_string(ownStdin_);
    }
    return "pipe:0";
  }

  void Release() {
    if (ownStdin_ >= 0) close(ownStdin_);
    ownStdin_ = -1;
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&decoder_);
    avformat_close_input(&format_);
  }

  void Seek(double seconds) {
    AVStream* stream = format_->streams[streamIndex_];
    const auto target = static_cast<int64_t>(seconds / av_q2d(stream->time_base));
    // Where the input cannot seek (a pipe), the frames before are decoded and
    // skipped instead.
    if (av_seek_frame(format_, streamIndex_, target, AVSEEK_FLAG_BACKWARD) >= 0)
      avcodec_flush_buffers(decoder_);
    skipBefore_ = seconds - 0.5 / fps_;
    if (frameCount_ > 0) frameCount_ = std::max(0L, frameCount_ - std::lround(seconds * fps_));
  }

  bool Decode(Image* out) {
    AVStream* stream = format_->streams[streamIndex_];
    while (true) {
      const int rc = avcodec_receive_frame(decoder_, frame_);
      if (rc == 0) {
        const int64_t pts = frame_->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE && pts * av_q2d(stream->time_base) < skipBefore_) continue;
        // A frame without a time follows the one before it.
        lastSeconds_ = pts != AV_NOPTS_VALUE ? pts * av_q2d(stream->time_base)
                                             : lastSeconds_ + (decoded_ > 0 ? 1.0 / fps_ : 0.0);
        Convert(out);
        ++decoded_;
        return true;
      }
      if (rc == AVERROR_EOF) return EndOfInput();
      if (rc != AVERROR(EAGAIN)) Damaged(AvErrorText(rc));
      if (draining_) return EndOfInput();
      const int read = av_read_frame(format_, packet_);
      if (read == AVERROR_EXIT && PendingInterrupt()) return false;  // Ctrl-C
      if (read < 0) {
        if (read != AVERROR_EOF) Damaged(AvErrorText(read));
        draining_ = true;
        avcodec_send_packet(decoder_, nullptr);
        continue;
      }
      if (packet_->stream_index == streamIndex_) {
        const int sent = avcodec_send_packet(decoder_, packet_);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
          av_packet_unref(packet_);
          Damaged(AvErrorText(sent));
        }
      }
      av_packet_unref(packet_);
    }
  }

  [[noreturn]] void Damaged(const std::string& reason) const {
    if (decoded_ == 0) throw HostError("cannot decode input " + path_ + ": " + reason);
    throw InputDamaged("input " + path_ + " is damaged: decoding stopped at frame " +
                       std::to_string(decoded_) + " (" + reason + ")");
  }

  // A container that promised more frames than it gave is truncated. One
  // frame of slack allows for rounding in a count taken from the duration.
  bool EndOfInput() {
    if (!still_ && frameCount_ > 0 && decoded_ + 1 < frameCount_)
      throw InputDamaged("input " + path_ + " ends early: decoding stopped at frame " +
                         std::to_string(decoded_) + " of " + std::to_string(frameCount_));
    return false;
  }

  void Convert(Image* out) {
    const int w = frame_->width, h = frame_->height;
    scaler_ = sws_getCachedContext(scaler_, w, h, static_cast<AVPixelFormat>(frame_->format), w, h,
                                   AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler_) throw HostError("input " + path_ + ": cannot convert its pixel format");
    *out = Image(w, h, false);
    uint8_t* planes[4] = {out->rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {w * 4, 0, 0, 0};
    const int rc = sws_scale(scaler_, frame_->data, frame_->linesize, 0, h, planes, strides);
    if (rc <= 0) throw HostError("input " + path_ + ": converting a frame failed");
  }

  std::string path_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* decoder_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int ownStdin_ = -1;  // a non-blocking descriptor of standard input
  int streamIndex_ = -1;
  double fps_ = 25.0;
  long frameCount_ = 0;
  long decoded_ = 0;  // frames decoded from the start position
  bool still_ = false;
  bool opaque_ = true;  // until a transparent pixel of the first frame says otherwise
  bool sequence_ = false;  // name%04d.png: one image per frame, no times
  bool draining_ = false;
  double lastSeconds_ = 0.0;  // of the frame last decoded, in the stream's time
  double firstSeconds_ = 0.0;
  double origin_ = 0.0;
  double skipBefore_ = -1e300;
  Image first_;
  bool haveFirst_ = false;
};

}  // namespace

std::unique_ptr<FrameSource> OpenMedia(const std::string& path, double startSeconds) {
  av_log_set_level(AV_LOG_FATAL);  // failures reach the user as one HostError line
  return std::make_unique<MediaFile>(path, startSeconds);
}

}  // namespace orvohost
