// FFmpeg encoding and muxing for MediaWriter.h.
#include "media/MediaWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "media/AudioTrack.h"
#include "media/Codecs.h"
#include "HostError.h"
#include "output/Interrupt.h"
#include "output/OutputFile.h"
#include "output/OutputName.h"

namespace orvohost {

std::string AvErrorText(int code);

namespace {

[[noreturn]] void OutOfMemory(const char* what) {
  throw HostError(std::string("out of memory for ") + what);
}

// A codec context can be opened only once, so the settings are kept apart from it: TryEncoder
// builds a fresh context from them for the real size and for each size that SizeLimitNote tries.
struct EncoderSetup {
  const AVCodec* codec;
  AVPixelFormat format;
  AVRational timeBase;
  bool globalHeader;
  std::function<void(AVCodecContext*)> configure;
};

// An open encoder at this size, or null with the reason in `rc`.
AVCodecContext* TryEncoder(const EncoderSetup& setup, int width, int height, int* rc) {
  AVCodecContext* encoder = avcodec_alloc_context3(setup.codec);
  if (!encoder) OutOfMemory("the encoder");
  encoder->width = width;
  encoder->height = height;
  encoder->pix_fmt = setup.format;
  encoder->time_base = setup.timeBase;
  // One tick of the time base is one frame, so the frame rate is its inverse: a time base of 1/30
  // gives 30/1.
  encoder->framerate = av_inv_q(setup.timeBase);
  // Containers such as MP4 keep the codec's parameters in their own header, so the encoder must
  // hand them over as extradata instead of repeating them in the stream.
  if (setup.globalHeader) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // This has to come before avcodec_open2, which reads the private options and the rate control.
  if (setup.configure) setup.configure(encoder);
  *rc = avcodec_open2(encoder, setup.codec, nullptr);
  // avcodec_free_context also sets the pointer to null, so the return below yields null after a
  // failure.
  if (*rc < 0) avcodec_free_context(&encoder);
  return encoder;
}

// FFmpeg states no size limits, so the largest size of the same shape that
// the encoder opens is found by trying (on the error path only); "" when the
// size is not the reason.
std::string SizeLimitNote(const EncoderSetup& setup, int width, int height) {
  const int side = std::max(width, height);
  // Scales one edge so that the longer one becomes `longest`: for 20000x10000 and 15000 it gives
  // 15000 and 7500. Clearing the lowest bit keeps sizes even for formats with subsampled chroma,
  // and the floor of 2 keeps a very thin shape from reaching zero.
  const auto scaled = [&](int longest, int value) {
    return std::max(2, static_cast<int>(static_cast<long>(value) * longest / side) & ~1);
  };
  // Binary search on the longer edge, which relies on smaller sizes opening whenever a larger one
  // does. The full size has already failed, so the search ends at side - 1. With side = 20000 the
  // first try is (16 + 19999) / 2 = 10007; if that opens, the next is (10008 + 19999) / 2 = 15003.
  int good = 0, low = 16, high = side - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    int rc = 0;
    AVCodecContext* encoder = TryEncoder(setup, scaled(mid, width), scaled(mid, height), &rc);
    if (encoder) {
      avcodec_free_context(&encoder);
      good = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  // No smaller size opened either, or the image has no edge above 16 and nothing was tried, so the
  // size cannot be blamed.
  if (good == 0) return {};
  return "; it takes this shape up to " + std::to_string(scaled(good, width)) + "x" +
         std::to_string(scaled(good, height)) + ": give a smaller --size";
}

// Returns an open encoder that the caller must free, and never null. The search for a size limit
// runs only while the error message is being built, so a successful open costs a single try.
AVCodecContext* OpenEncoder(const AVCodec* codec, int width, int height, AVPixelFormat format,
                            AVRational timeBase, bool globalHeader,
                            const std::function<void(AVCodecContext*)>& configure = {}) {
  const EncoderSetup setup{codec, format, timeBase, globalHeader, configure};
  int rc = 0;
  AVCodecContext* encoder = TryEncoder(setup, width, height, &rc);
  if (!encoder)
    throw HostError(std::string("cannot open the ") + codec->name + " encoder at " +
                    std::to_string(width) + "x" + std::to_string(height) + ": " + AvErrorText(rc) +
                    SizeLimitNote(setup, width, height));
  return encoder;
}

// Converts RGBA8 images to the encoder's pixel format at the encoder's size.
class Converter {
 public:
  ~Converter() {
    sws_freeContext(scaler_);
    av_frame_free(&frame_);
  }
  // The returned frame stays owned by the converter and is overwritten by the next call, so
  // callers must not free it. Its size and format are taken from the encoder on the first call,
  // which ties a converter to one encoder.
  AVFrame* Convert(const Image& rgba, const AVCodecContext* encoder) {
    if (!frame_) {
      frame_ = av_frame_alloc();
      if (!frame_) OutOfMemory("a video frame");
      frame_->format = encoder->pix_fmt;
      frame_->width = encoder->width;
      frame_->height = encoder->height;
      const int rc = av_frame_get_buffer(frame_, 0);
      if (rc < 0) throw HostError("cannot allocate a video frame: " + AvErrorText(rc));
    }
    // The encoder may still hold a reference to the previous picture, for lookahead or reordering.
    // In that case this call gives the frame a new buffer; writing into the old one would change a
    // picture still waiting to be encoded.
    int rc = av_frame_make_writable(frame_);
    if (rc < 0) throw HostError("cannot allocate a video frame: " + AvErrorText(rc));
    // Keeps the scaler while sizes and formats stay the same, otherwise frees it and returns
    // another, so the result must be stored back in scaler_.
    scaler_ = sws_getCachedContext(scaler_, rgba.width, rgba.height, AV_PIX_FMT_RGBA,
                                   encoder->width, encoder->height, encoder->pix_fmt, SWS_BICUBIC,
                                   nullptr, nullptr, nullptr);
    if (!scaler_)
      throw HostError("cannot convert " + std::to_string(rgba.width) + "x" +
                      std::to_string(rgba.height) + " RGBA to " +
                      av_get_pix_fmt_name(encoder->pix_fmt) + " at " +
                      std::to_string(encoder->width) + "x" + std::to_string(encoder->height));
    const uint8_t* planes[4] = {rgba.rgba.data(), nullptr, nullptr, nullptr};
    // Rows are tightly packed at 4 bytes per pixel: a width of 1920 gives a stride of 7680.
    const int strides[4] = {rgba.width * 4, 0, 0, 0};
    rc = sws_scale(scaler_, planes, strides, 0, rgba.height, frame_->data, frame_->linesize);
    if (rc <= 0) throw HostError("converting a frame for the encoder failed: " + AvErrorText(rc));
    return frame_;
  }

 private:
  SwsContext* scaler_ = nullptr;
  AVFrame* frame_ = nullptr;
};

// Encodes one image in memory with an encoder of its own. Draining ends an encoder's life, so it
// is not kept for the next image.
std::vector<uint8_t> EncodePngBytes(const Image& straight) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
  if (!codec) throw HostError("FFmpeg offers no PNG encoder");
  AVCodecContext* encoder =
      OpenEncoder(codec, straight.width, straight.height, AV_PIX_FMT_RGBA, AVRational{1, 1}, false);
  Converter converter;
  std::vector<uint8_t> bytes;
  AVPacket* packet = av_packet_alloc();
  // A failed packet allocation travels on in `rc`: it skips the encoding steps, passes through the
  // common cleanup and is reported by the final check.
  int rc = packet ? 0 : AVERROR(ENOMEM);
  try {
    AVFrame* frame = converter.Convert(straight, encoder);
    frame->pts = 0;
    if (rc >= 0) rc = avcodec_send_frame(encoder, frame);
    // A null frame starts the drain, after which the encoder returns its remaining packets and
    // then AVERROR_EOF.
    if (rc >= 0) rc = avcodec_send_frame(encoder, nullptr);
    while (rc >= 0 && (rc = avcodec_receive_packet(encoder, packet)) == 0) {
      bytes.insert(bytes.end(), packet->data, packet->data + packet->size);
      av_packet_unref(packet);
    }
  } catch (...) {
    // The packet and the encoder are raw pointers, so an exception from Convert or from growing
    // `bytes` would leak them without this cleanup.
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    throw;
  }
  av_packet_free(&packet);
  avcodec_free_context(&encoder);
  // A complete drain ends in AVERROR_EOF, so any other code left by the loop, or by a step before
  // it, is a failure.
  if (rc != AVERROR_EOF) throw HostError("encoding a PNG image failed: " + AvErrorText(rc));
  return bytes;
}

// With a background the result is composited over it; without one, the alpha is kept and the
// premultiplication is undone, since the output formats store straight alpha.
Image Prepare(const Image& premultiplied, const std::optional<Colour>& background) {
  if (background) return OverBackground(premultiplied, *background);
  return ToStraight(premultiplied);
}

// One image (the last frame, encoded once at the end) or a numbered sequence.
class PngSink : public FrameSink {
 public:
  PngSink(const std::string& path, const OutputSettings& settings)
      : path_(path), name_(path), settings_(settings) {
    CheckWritable(NameFor(0));  // fail before rendering
  }
  void Write(const Image& premultiplied) override {
    if (!name_.IsSequence()) {
      // Each frame replaces the one before, so a single-image output pays for PNG encoding once,
      // in Finish(), however many frames are rendered.
      last_ = premultiplied;
      haveLast_ = true;
      return;
    }
    // The index is read before the new entry is added, so the first frame gets number 0, the name
    // already checked in the constructor.
    files_.push_back(std::make_unique<OutputFile>(NameFor(files_.size())));
    Store(*files_.back(), premultiplied);
  }
  void Finish() override {
    if (haveLast_) {
      files_.push_back(std::make_unique<OutputFile>(path_));
      Store(*files_.back(), last_);
    }
    if (files_.empty()) throw HostError("no frame was rendered into " + path_);
    // Commits start only after the last image has been written, so a failure while encoding or
    // writing leaves the whole sequence uncommitted.
    for (auto& file : files_) file->Commit();
  }

 private:
  std::string NameFor(std::size_t index) const { return name_.For(static_cast<long>(index)); }
  void Store(OutputFile& file, const Image& premultiplied) {
    const auto bytes = EncodePngBytes(Prepare(premultiplied, settings_.background));
    WriteAt(file, bytes);
  }
  static void WriteAt(OutputFile& file, const std::vector<uint8_t>& bytes) {
    std::FILE* out = std::fopen(file.WritePath().c_str(), "wb");
    if (!out) ThrowWriteError(file.Path(), errno);
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Saved at once because fclose may change errno. fclose is checked too, since buffered bytes
    // may reach the disk only there and a full disk would show up that late.
    const int error = errno;
    if (std::fclose(out) != 0 || !ok) ThrowWriteError(file.Path(), ok ? errno : error);
  }
  std::string path_;
  OutputName name_;
  OutputSettings settings_;
  std::vector<std::unique_ptr<OutputFile>> files_;  // removed unless committed
  Image last_;
  bool haveLast_ = false;
};

// Renders and discards (-f null), for timing.
class NullSink : public FrameSink {
 public:
  void Write(const Image&) override { ++frames_; }
  void Finish() override {
    if (frames_ == 0) throw HostError("no frame was rendered");
  }

 private:
  long frames_ = 0;
};

// Sets the codec's speed and rate control: `value` is a crf or a qscale.
void ConfigureQuality(AVCodecContext* encoder, const CodecChoice& choice, int value) {
  const std::string name = encoder->codec->name;
  if (name == "libx264" || name == "libx265")
    av_opt_set(encoder->priv_data, "preset", "veryfast", 0);
  if (name == "libx265") av_opt_set(encoder->priv_data, "x265-params", "log-level=error", 0);
  if (name == "libvpx-vp9") {
    av_opt_set(encoder->priv_data, "deadline", "realtime", 0);
    av_opt_set_int(encoder->priv_data, "cpu-used", 8, 0);
    // A bit rate of zero lets the crf alone decide the quality; with a rate set, libvpx would
    // treat it as a cap.
    encoder->bit_rate = 0;
  }
  if (name == "prores_ks") av_opt_set(encoder->priv_data, "profile", "4444", 0);
  // A codec with neither option, such as a lossless one, ignores `value`.
  if (std::string(choice.qualityOption) == "crf") {
    av_opt_set_int(encoder->priv_data, "crf", value, 0);
  } else if (std::string(choice.qualityOption) == "qscale") {
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    // global_quality is in lambda units, not qscale steps: FF_QP2LAMBDA is 118, so a qscale of 5
    // becomes 590.
    encoder->global_quality = value * FF_QP2LAMBDA;
  }
}

// Encodes and muxes one video. The constructor opens everything and writes the header, Write()
// sends frames in order, and Finish() drains the encoder, writes the trailer and commits the file.
// Release() frees it all from any state, including a constructor that failed halfway.
class VideoSink : public FrameSink {
 public:
  VideoSink(const std::string& path, const char* container, const CodecChoice& codec,
            const OutputSettings& settings)
      : path_(path), toStdout_(path == "-"), background_(settings.background) {
    // Without an alpha channel the transparent parts need some colour, so Prepare is always given
    // a background for such codecs.
    if (codec.alphaFormat == AV_PIX_FMT_NONE && !background_) background_ = Colour{0, 0, 0, 255};
    try {
      Open(container, codec, settings);
    } catch (...) {
      // The destructor does not run for an object whose constructor throws, so what Open() had
      // acquired is freed here.
      Release();
      throw;
    }
  }

  ~VideoSink() override { Release(); }

  void Write(const Image& premultiplied) override {
    AVFrame* frame = converter_.Convert(Prepare(premultiplied, background_), encoder_);
    frame->pts = nextPts_++;
    Send(frame);
    // nextPts_ already counts this frame, so audio is written up to the frame's end: at 30 fps,
    // 1/30 s after the first frame and 1 s after the thirtieth.
    if (audio_) audio_->WriteUntil(nextPts_ * av_q2d(encoder_->time_base));
  }

  void Finish() override {
    if (nextPts_ == 0) throw HostError("no frame was rendered into " + path_);
    // Order matters here: the delayed video packets and the rest of the audio must reach the muxer
    // before the trailer, and the trailer must be written before the output is closed.
    Send(nullptr);
    if (audio_) audio_->Finish(nextPts_ * av_q2d(encoder_->time_base));
    int rc = av_write_trailer(muxer_);
    if (rc >= 0) rc = CloseOutput();
    if (rc < 0) throw HostError("cannot write output " + path_ + ": " + AvErrorText(rc));
    // Reached only when the trailer and the closing flush both succeeded, so a file cut short by a
    // full disk is not committed.
    if (output_) output_->Commit();
  }

 private:
  void Open(const char* container, const CodecChoice& choice, const OutputSettings& settings) {
    std::string url = "-";
    if (!toStdout_) {
      output_ = std::make_unique<OutputFile>(path_);
      url = output_->WritePath();
    }
    // The container is named outright, so the format does not depend on how the write path happens
    // to end.
    avformat_alloc_output_context2(&muxer_, nullptr, container, url.c_str());
    if (!muxer_) throw HostError(std::string("FFmpeg offers no ") + container + " muxer");
    const AVCodec* codec = FindEncoder(choice);
    if (!codec)
      throw HostError(std::string("this FFmpeg offers no encoder for ") + choice.name +
                      "; see orvo-host codecs");
    // Only 1 means the container can store this codec; 0 and the negative "unknown" answer are
    // both refused.
    if (avformat_query_codec(muxer_->oformat, codec->id, FF_COMPLIANCE_NORMAL) != 1)
      throw HostError(std::string("--codec ") + choice.name + " cannot go into " +
                      Extension(path_) + "; see orvo-host codecs");
    // An explicit background drops the alpha channel even for a codec that could store it, and the
    // opaque format is used.
    const bool alpha = choice.alphaFormat != AV_PIX_FMT_NONE && !settings.background;
    const AVPixelFormat format = alpha ? choice.alphaFormat : choice.opaqueFormat;
    int width = settings.width, height = settings.height;
    const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(format);
    // The descriptor gives chroma subsampling as powers of two: yuv420p has 1 in both directions,
    // so 641x361 becomes 642x362, and Converter scales each image to that size.
    if (layout->log2_chroma_w > 0 || layout->log2_chroma_h > 0) {
      // Subsampled chroma needs even sizes; an odd edge is rounded up by rescaling.
      width += width % 2;
      height += height % 2;
      if (width != settings.width || height != settings.height)
        std::fprintf(stderr,
                     "orvo-host: note: %s stores even sizes only; %dx%d is written as %dx%d\n",
                     choice.name, settings.width, settings.height, width, height);
    }
    // The codec's default gives way to the named quality, and an explicit crf overrides both.
    int quality = choice.qualityDefault;
    if (!settings.quality.empty()) quality = QualityValue(choice, settings.quality);
    if (settings.crf >= 0) {
      if (choice.qualityOption[0] == '\0')
        throw HostError(std::string("--crf does not apply to ") + choice.name +
                        ", which is lossless");
      // Lower values mean better quality, so qualityBest is the lower bound and qualityWorst the
      // upper one.
      if (settings.crf < choice.qualityBest || settings.crf > choice.qualityWorst)
        throw HostError("--crf for " + std::string(choice.name) + " goes from " +
                        std::to_string(choice.qualityBest) + " to " +
                        std::to_string(choice.qualityWorst));
      quality = settings.crf;
    }
    // Turns the rate into a fraction with terms up to 100000: 29.97 becomes 2997/100, and the
    // encoder's time base is then 100/2997.
    AVRational rate = av_d2q(settings.fps, 100000);
    encoder_ =
        OpenEncoder(codec, width, height, format, av_inv_q(rate),
                    (muxer_->oformat->flags & AVFMT_GLOBALHEADER) != 0,
                    [&](AVCodecContext* encoder) { ConfigureQuality(encoder, choice, quality); });
    stream_ = avformat_new_stream(muxer_, nullptr);
    if (!stream_) OutOfMemory("the video stream");
    // Must follow the opening of the encoder, which fills in the extradata copied here, and must
    // precede the codec tag below, which this copy would overwrite.
    const int copied = avcodec_parameters_from_context(stream_->codecpar, encoder_);
    if (copied < 0) throw HostError("cannot set up the video stream: " + AvErrorText(copied));
    // QuickTime and Apple devices play HEVC only when tagged 'hvc1' (parameter
    // sets in the sample description), not FFmpeg's default 'hev1'.
    const std::string muxerName = muxer_->oformat->name;
    if (codec->id == AV_CODEC_ID_HEVC && (muxerName == "mp4" || muxerName == "mov"))
      stream_->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    // Only a wish: avformat_write_header may choose another time base, which is why Send()
    // rescales every packet.
    stream_->time_base = encoder_->time_base;
    stream_->avg_frame_rate = rate;
    // Matroska and WebM carry VP9 alpha beside the main picture, and this tag tells players to
    // look for it.
    if (alpha && std::string(codec->name) == "libvpx-vp9")
      av_dict_set(&stream_->metadata, "alpha_mode", "1", 0);
    // The audio gets the muxer before the header is written, because streams cannot be added to
    // these containers afterwards.
    if (!settings.audioFrom.empty())
      audio_ = AudioTrack::Open(settings.audioFrom, settings.audioStart, muxer_);
    AVDictionary* options = nullptr;
    if (toStdout_) {
      // The video gets standard output to itself; anything else printed
      // there (a plugin's diagnostics) goes to standard error.
      std::fflush(stdout);
      // The real standard output must be duplicated before descriptor 1 is pointed at standard
      // error, or it would be lost. FFmpeg then writes to the duplicate by number.
      stdoutFd_ = dup(1);
      dup2(2, 1);
      url = "pipe:" + std::to_string(stdoutFd_);
    }
    // A FIFO blocks until it is read: Ctrl-C gives up that wait, but not the
    // writes after it, which finish the file (--keep-partial) or the stream.
    const AVIOInterruptCB interrupt{WhileOpening, this};
    int rc = avio_open2(&muxer_->pb, url.c_str(), AVIO_FLAG_WRITE, &interrupt, nullptr);
    opening_ = false;
    if (rc < 0) throw HostError("cannot write output " + path_ + ": " + AvErrorText(rc));
    opened_ = true;
    // MP4 and QuickTime cannot seek back to write their index into a pipe.
    if (!(muxer_->pb->seekable & AVIO_SEEKABLE_NORMAL) &&
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0) < 0)
      OutOfMemory("the muxer's options");
    rc = avformat_write_header(muxer_, &options);
    // avformat_write_header leaves the options it did not use in the dictionary, such as movflags
    // for a Matroska output, so it is freed on success and failure alike.
    av_dict_free(&options);
    if (rc < 0) throw HostError("cannot write output " + path_ + ": " + AvErrorText(rc));
    packet_ = av_packet_alloc();
    if (!packet_) OutOfMemory("a video packet");
  }

  // Closes the file (or pipe); the status of the last writes it flushed.
  int CloseOutput() {
    // Both Finish() and Release() come here; opened_ and stdoutFd_ make the second call do
    // nothing.
    int rc = 0;
    if (opened_) {
      // Closing flushes the bytes still buffered, so it must come before the descriptor beneath it
      // is closed.
      rc = avio_closep(&muxer_->pb);
      opened_ = false;
    }
    if (stdoutFd_ >= 0) {
      close(stdoutFd_);
      stdoutFd_ = -1;
    }
    return rc;
  }

  // Works on a partly opened sink, since the FFmpeg free functions used here accept null. The
  // output is closed before its OutputFile goes, and stream_ needs no freeing because it belongs
  // to the muxer.
  void Release() {
    audio_.reset();
    CloseOutput();
    output_.reset();  // removes the temporary file unless committed
    av_packet_free(&packet_);
    avcodec_free_context(&encoder_);
    avformat_free_context(muxer_);
    muxer_ = nullptr;
  }

  // Sends one frame, or null to drain, and writes out every packet that is ready. An encoder with
  // lookahead may return none for the first frames and several later.
  void Send(AVFrame* frame) {
    int rc = avcodec_send_frame(encoder_, frame);
    if (rc < 0) throw HostError("encoding " + path_ + " failed: " + AvErrorText(rc));
    while ((rc = avcodec_receive_packet(encoder_, packet_)) == 0) {
      // From frame ticks to the muxer's units: at 30 fps with a stream time base of 1/1000, frame
      // 3 moves from 3 to 100.
      av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      // Takes over the packet's data and leaves packet_ blank for the next round. The muxer may
      // hold packets back to put audio and video in time order.
      rc = av_interleaved_write_frame(muxer_, packet_);
      if (rc < 0) throw HostError("cannot write output " + path_ + ": " + AvErrorText(rc));
    }
    // AVERROR(EAGAIN) means the encoder wants another frame and AVERROR_EOF that the drain is
    // complete; both are normal ends of the loop.
    if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF)
      throw HostError("encoding " + path_ + " failed: " + AvErrorText(rc));
  }

  // FFmpeg polls this during blocking I/O and gives up when it returns nonzero. Once opening_ is
  // false it returns 0, so a pending interrupt no longer stops writes.
  static int WhileOpening(void* sink) {
    return static_cast<VideoSink*>(sink)->opening_.load() && PendingInterrupt() != 0;
  }

  std::string path_;
  std::unique_ptr<OutputFile> output_;  // null for standard output
  std::atomic<bool> opening_{true};
  bool toStdout_;
  int stdoutFd_ = -1;
  // Empty after construction only when the output keeps its alpha channel.
  std::optional<Colour> background_;
  AVFormatContext* muxer_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVStream* stream_ = nullptr;
  AVPacket* packet_ = nullptr;
  Converter converter_;
  std::unique_ptr<AudioTrack> audio_;
  // The next frame's timestamp in encoder ticks, and so also the number of frames written.
  int64_t nextPts_ = 0;
  bool opened_ = false;
};

}  // namespace

std::string Extension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  // A dot inside a directory name is no extension: "out.v2/clip" gives an empty string.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// Picks the sink: "null" wins over any path, a container given with -f replaces the path's
// extension, and only then does the extension decide. So clip.png with -f mp4 becomes a video.
std::unique_ptr<FrameSink> CreateFrameSink(const std::string& path,
                                           const OutputSettings& settings) {
  av_log_set_level(AV_LOG_FATAL);  // failures reach the user as one HostError line
  std::string ext = Extension(path);
  if (settings.format == "null") {
    ext.clear();
  } else if (!settings.format.empty()) {
    if (!ContainerFor(settings.format))
      throw HostError("unknown -f format \"" + settings.format +
                      "\": use mp4, mov, mkv, webm, nut or null");
    // From here on `ext` only selects the default codec. NUT borrows the choice made for .mkv,
    // while the container below is still looked up from settings.format.
    ext = settings.format == "nut" ? ".mkv" : std::string(".") + settings.format;
    if (ext == ".matroska") ext = ".mkv";
  } else if (path == "-") {
    throw HostError("writing to standard output needs -f FORMAT: mp4, mov, mkv, webm or nut");
  }
  if (settings.format == "null") return std::make_unique<NullSink>();
  if (ext == ".png") {
    if (!settings.codec.empty() && settings.codec != "png")
      throw HostError("a .png output is written as PNG; --codec " + settings.codec +
                      " needs a video file");
    return std::make_unique<PngSink>(path, settings);
  }
  const char* container = ContainerFor(settings.format.empty() ? ext : settings.format);
  if (!container)
    throw HostError("cannot tell the output format of " + path +
                    ": use .mp4, .mov, .mkv, .webm or .png, or give -f FORMAT "
                    "(-f null renders and writes nothing)");
  const CodecChoice& codec = settings.codec.empty() ? DefaultCodec(ext) : FindCodec(settings.codec);
  return std::make_unique<VideoSink>(path, container, codec, settings);
}

void WritePng(const std::string& path, const Image& straight) {
  WriteWholeFile(path, EncodePngBytes(straight));
}

std::optional<Colour> ParseColour(const std::string& text) {
  struct Named {
    const char* name;
    Colour colour;
  };
  static const Named kNames[] = {{"black", {0, 0, 0, 255}},      {"white", {255, 255, 255, 255}},
                                 {"grey", {128, 128, 128, 255}}, {"gray", {128, 128, 128, 255}},
                                 {"green", {0, 255, 0, 255}},    {"blue", {0, 0, 255, 255}}};
  for (const auto& named : kNames)
    if (text == named.name) return named.colour;
  // The '#' is dropped only from a text of 7 characters; "#12345" has 6, keeps it and is then
  // refused as not being hex.
  std::string hex = text.size() == 7 && text[0] == '#' ? text.substr(1) : text;
  if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return std::nullopt;
  // The check above leaves exactly six hex digits, so stoul can neither throw nor overflow.
  const unsigned long value = std::stoul(hex, nullptr, 16);
  // The casts keep the low byte of each shift: for 3366CC, the shift by 8 gives 0x3366 and the
  // cast leaves 0x66 for green.
  return Colour{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                static_cast<uint8_t>(value), 255};
}

}  // namespace orvohost
