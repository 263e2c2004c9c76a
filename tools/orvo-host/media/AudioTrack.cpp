// Audio copying and re-encoding for AudioTrack.h.
#include "media/AudioTrack.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <cmath>

#include "HostError.h"

namespace orvohost {

std::string AvErrorText(int code);

namespace {

// The input side shared by both ways: demuxing the audio stream from the start.
class AudioInput {
 public:
  // The video was opened from the same file already, so a failure here is
  // one of the audio's own.
  AudioInput(const std::string& path, double startSeconds) : start_(startSeconds) {
    // The destructor does not run when a constructor throws, so whatever Open had acquired is
    // released here. Both calls accept pointers that are still null.
    try {
      Open(path, startSeconds);
    } catch (...) {
      av_packet_free(&packet_);
      avformat_close_input(&format_);
      throw;
    }
  }
  void Open(const std::string& path, double startSeconds) {
    int rc = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
    if (rc >= 0) rc = avformat_find_stream_info(format_, nullptr);
    if (rc < 0) throw HostError("cannot read the audio of " + path + ": " + AvErrorText(rc));
    index_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A file without audio is not an error: index_ stays negative and packet_ stays null. Callers
    // must ask Found before they use Stream, Next or TimeOf.
    if (index_ < 0) return;
    if (startSeconds > 0.0) {
      // With stream -1 the target is in AV_TIME_BASE units, so 2.5 s becomes 2500000. The backward
      // flag lands at or before the start, so no wanted sound is skipped; each kind of track then
      // drops the surplus in its own way.
      rc = av_seek_frame(format_, -1, static_cast<int64_t>(startSeconds * AV_TIME_BASE),
                         AVSEEK_FLAG_BACKWARD);
      if (rc < 0)
        throw HostError("cannot seek the audio of " + path + " to --start: " + AvErrorText(rc) +
                        "; give --no-audio");
    }
    packet_ = av_packet_alloc();
    if (!packet_) throw HostError("out of memory for the audio");
  }
  ~AudioInput() {
    av_packet_free(&packet_);
    avformat_close_input(&format_);
  }
  bool Found() const { return index_ >= 0; }
  AVStream* Stream() const { return format_->streams[index_]; }
  double Start() const { return start_; }
  // The next audio packet, or null at the end; valid until the next call.
  AVPacket* Next() {
    // One packet is reused for the whole track, and this call ends the life of the previous
    // result. Callers may change the packet in place but must not free it.
    av_packet_unref(packet_);
    while (av_read_frame(format_, packet_) >= 0) {
      if (packet_->stream_index == index_) return packet_;
      // Packets of other streams are released at once, as av_read_frame expects an empty packet.
      av_packet_unref(packet_);
    }
    return nullptr;
  }
  // Output time of a packet's start.
  double TimeOf(const AVPacket* packet) const {
    // The decoding time stands in when a packet has no presentation time. With a time base of
    // 1/48000, pts 144000 and a start of 2.5 s the result is 3.0 - 2.5 = 0.5 s; packets before the
    // start come out negative.
    const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    return pts * av_q2d(Stream()->time_base) - start_;
  }

 private:
  AVFormatContext* format_ = nullptr;
  AVPacket* packet_ = nullptr;
  int index_ = -1;
  double start_;
};

// The interleaving writer takes over the packet's reference and leaves the packet blank, so
// callers can use the same AVPacket again.
void WritePacket(AVFormatContext* muxer, AVPacket* packet) {
  const int rc = av_interleaved_write_frame(muxer, packet);
  if (rc < 0) throw HostError("cannot write the audio: " + AvErrorText(rc));
}

// Packets as they are, shifted to the output's time, whole packets only.
class CopiedAudio : public AudioTrack {
 public:
  CopiedAudio(std::unique_ptr<AudioInput> input, AVFormatContext* muxer)
      : input_(std::move(input)), muxer_(muxer) {
    // The stream is added at construction because a muxer needs all its streams before the header
    // is written.
    stream_ = avformat_new_stream(muxer, nullptr);
    if (!stream_ || avcodec_parameters_copy(stream_->codecpar, input_->Stream()->codecpar) < 0)
      throw HostError("out of memory for the audio stream");
    // A codec tag belongs to the input's container and may be invalid in the output's; 0 lets the
    // muxer choose its own.
    stream_->codecpar->codec_tag = 0;
    stream_->time_base = input_->Stream()->time_base;
  }
  bool Copies() const override { return true; }
  // Writes the packets that start before `seconds` and keeps the first later one in pending_ for
  // the next call. Up to 1.0 s, a packet at 0.98 s is written whole and one at 1.002 s waits.
  void WriteUntil(double seconds) override {
    while (true) {
      if (!pending_) pending_ = input_->Next();
      if (!pending_ || input_->TimeOf(pending_) >= seconds) return;
      // Packets from before the start are read and dropped. The small tolerance keeps a packet
      // that belongs at exactly 0 but comes out slightly negative through rounding.
      if (input_->TimeOf(pending_) >= -1e-6) {
        // The start in the input's ticks: 2.5 s at 1/48000 is 120000, so pts 144000 becomes 24000,
        // which is 0.5 s of output.
        const int64_t shift = av_rescale_q(static_cast<int64_t>(input_->Start() * AV_TIME_BASE),
                                           AV_TIME_BASE_Q, input_->Stream()->time_base);
        if (pending_->pts != AV_NOPTS_VALUE) pending_->pts -= shift;
        if (pending_->dts != AV_NOPTS_VALUE) pending_->dts -= shift;
        // The muxer may replace the stream's time base when it writes the header, so the times are
        // converted even though both bases started out equal.
        av_packet_rescale_ts(pending_, input_->Stream()->time_base, stream_->time_base);
        pending_->stream_index = stream_->index;
        // The byte position refers to the input file and means nothing in the output.
        pending_->pos = -1;
        WritePacket(muxer_, pending_);
      }
      // The packet belongs to input_, so it is only forgotten here, not freed.
      pending_ = nullptr;
    }
  }
  // Nothing is buffered beyond the pending packet, so there is no encoder to flush.
  void Finish(double seconds) override { WriteUntil(seconds); }

 private:
  std::unique_ptr<AudioInput> input_;
  AVFormatContext* muxer_;
  AVStream* stream_ = nullptr;
  AVPacket* pending_ = nullptr;
};

// Decoded, resampled into the encoder's format and re-encoded, to the sample.
class EncodedAudio : public AudioTrack {
 public:
  EncodedAudio(std::unique_ptr<AudioInput> input, AVFormatContext* muxer, const AVCodec* codec)
      : input_(std::move(input)), muxer_(muxer) {
    try {
      Open(codec);
    } catch (...) {
      // Frees whatever Open had made before it threw.
      Release();
      throw;
    }
  }
  ~EncodedAudio() override { Release(); }
  bool Copies() const override { return false; }

  // Fills the FIFO from packets that start before `seconds`, then encodes whole frames only. For
  // 1.0 s at 48000 Hz and 1024 samples a frame, 46 frames (47104 samples) go out and the other 896
  // wait for the next call.
  void WriteUntil(double seconds) override {
    Decode(seconds);
    Encode(static_cast<int64_t>(std::llround(seconds * encoder_->sample_rate)), false);
  }

  // Must be the last call on the track: the closing Send(nullptr) flushes the encoder, which takes
  // no frames afterwards.
  void Finish(double seconds) override {
    Decode(seconds);
    // Decode may have stopped at `seconds` with input left over. The null packet then brings out
    // the frames the decoder still holds back, and it is sent only once.
    if (!drained_) {
      avcodec_send_packet(decoder_, nullptr);
      Receive();
      drained_ = true;
    }
    Encode(static_cast<int64_t>(std::llround(seconds * encoder_->sample_rate)), true);
    Send(nullptr);
  }

 private:
  void Open(const AVCodec* codec) {
    const AVCodecParameters* in = input_->Stream()->codecpar;
    const AVCodec* decoderCodec = avcodec_find_decoder(in->codec_id);
    if (!decoderCodec) throw HostError("the input's audio codec has no decoder here");
    decoder_ = avcodec_alloc_context3(decoderCodec);
    if (!decoder_ || avcodec_parameters_to_context(decoder_, in) < 0)
      throw HostError("out of memory for the audio decoder");
    // Gives the decoder the unit of the packet times; Receive relies on it for the timestamp of
    // the first frame.
    decoder_->pkt_timebase = input_->Stream()->time_base;
    if (avcodec_open2(decoder_, decoderCodec, nullptr) < 0)
      throw HostError("cannot decode the input's audio");

    encoder_ = avcodec_alloc_context3(codec);
    if (!encoder_) throw HostError("out of memory for the audio encoder");
    encoder_->sample_rate = decoder_->sample_rate;
    // The list ends with 0. The input's own rate is taken if it is listed, otherwise the first
    // entry, and the resampler makes up the difference.
    if (codec->supported_samplerates) {
      int best = codec->supported_samplerates[0];
      for (const int* rate = codec->supported_samplerates; *rate; ++rate)
        if (*rate == decoder_->sample_rate) best = *rate;
      encoder_->sample_rate = best;
    }
    encoder_->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    // Clamped to one or two channels: mono stays mono, and a 6-channel input is mixed down to
    // stereo.
    av_channel_layout_default(&encoder_->ch_layout,
                              std::min(2, std::max(1, decoder_->ch_layout.nb_channels)));
    encoder_->time_base = AVRational{1, encoder_->sample_rate};
    encoder_->bit_rate = 192000;
    // Has to be set before the encoder is opened. Containers with a global header store the
    // codec's setup data there, not in the packets.
    if (muxer_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(encoder_, codec, nullptr);
    if (rc < 0) throw HostError(std::string("cannot open the ") + codec->name + " audio encoder");
    // Added after the encoder is open, because only then are its parameters complete enough to
    // copy.
    stream_ = avformat_new_stream(muxer_, nullptr);
    if (!stream_ || avcodec_parameters_from_context(stream_->codecpar, encoder_) < 0)
      throw HostError("out of memory for the audio stream");
    stream_->time_base = encoder_->time_base;

    // 4096 samples is only the starting size; writing to the FIFO enlarges it as needed.
    fifo_ = av_audio_fifo_alloc(encoder_->sample_fmt, encoder_->ch_layout.nb_channels, 4096);
    decoded_ = av_frame_alloc();
    converted_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!fifo_ || !decoded_ || !converted_ || !packet_)
      throw HostError("out of memory for the audio");
  }

  // Works on a half-built object too. The FFmpeg calls that take a pointer's address set it to
  // null; the FIFO is passed by value and so is cleared by hand. pending_ is left alone because
  // input_ owns it.
  void Release() {
    av_packet_free(&packet_);
    av_frame_free(&converted_);
    av_frame_free(&decoded_);
    if (fifo_) av_audio_fifo_free(fifo_);
    fifo_ = nullptr;
    swr_free(&resampler_);
    avcodec_free_context(&encoder_);
    avcodec_free_context(&decoder_);
  }

  // Set up from the first decoded frame; a layout without channel names is
  // taken as the usual one for its channel count.
  void OpenResampler(const AVFrame* frame) {
    AVChannelLayout in{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
      av_channel_layout_default(&in, frame->ch_layout.nb_channels);
    else
      av_channel_layout_copy(&in, &frame->ch_layout);
    const int rc = swr_alloc_set_opts2(
        &resampler_, &encoder_->ch_layout, encoder_->sample_fmt, encoder_->sample_rate, &in,
        static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    // The resampler has its own copy of the layout by now, so this one can go on success and
    // failure alike.
    av_channel_layout_uninit(&in);
    if (rc < 0 || swr_init(resampler_) < 0) throw HostError("cannot resample the input's audio");
  }

  // Reads and decodes packets that start before `seconds`.
  void Decode(double seconds) {
    while (!drained_) {
      if (!pending_) pending_ = input_->Next();
      if (!pending_) {
        avcodec_send_packet(decoder_, nullptr);
        Receive();
        drained_ = true;
        return;
      }
      if (input_->TimeOf(pending_) >= seconds) return;
      // Receive empties the decoder after each packet, so there is room for the next. A packet the
      // decoder refuses is passed over without an error.
      if (avcodec_send_packet(decoder_, pending_) >= 0) Receive();
      pending_ = nullptr;
    }
  }

  void Receive() {
    while (avcodec_receive_frame(decoder_, decoded_) == 0) {
      if (!resampler_) OpenResampler(decoded_);
      av_frame_unref(converted_);
      converted_->sample_rate = encoder_->sample_rate;
      converted_->format = encoder_->sample_fmt;
      // An upper bound that includes samples still held in the resampler; the real count replaces
      // it after the conversion. 1024 samples from 44100 to 48000 Hz give about 1115.
      converted_->nb_samples = swr_get_out_samples(resampler_, decoded_->nb_samples);
      if (av_channel_layout_copy(&converted_->ch_layout, &encoder_->ch_layout) < 0 ||
          converted_->nb_samples < 0 || av_frame_get_buffer(converted_, 0) < 0)
        throw HostError("out of memory for the audio");
      const int made =
          swr_convert(resampler_, converted_->extended_data, converted_->nb_samples,
                      const_cast<const uint8_t**>(decoded_->extended_data), decoded_->nb_samples);
      if (made < 0) throw HostError("cannot resample the input's audio");
      converted_->nb_samples = made;
      int offset = 0;
      if (!started_) {
        // The seek lands at or before the start: drop the samples before it.
        started_ = true;
        // Only the first frame is measured, since the rest follow on. A frame at 2.49 s with a
        // start of 2.5 s gives 480 samples to skip at 48000 Hz; a frame after the start gives 0.
        const int64_t pts = decoded_->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE) {
          const double early = input_->Start() - pts * av_q2d(input_->Stream()->time_base);
          skip_ = std::max<int64_t>(0, std::llround(early * encoder_->sample_rate));
        }
      }
      if (skip_ > 0) {
        // The skip can span frames: of 1500 samples, a frame of 1024 is dropped whole and 476 go
        // from the next.
        offset = static_cast<int>(std::min<int64_t>(skip_, converted_->nb_samples));
        skip_ -= offset;
      }
      const int count = converted_->nb_samples - offset;
      if (count <= 0) continue;
      void* planes[AV_NUM_DATA_POINTERS];
      const int bytes = av_get_bytes_per_sample(encoder_->sample_fmt);
      const bool planar = av_sample_fmt_is_planar(encoder_->sample_fmt);
      const int channels = encoder_->ch_layout.nb_channels;
      // Planar audio has one pointer per channel; packed audio has one in all, with the channels
      // interleaved, so its step covers every channel. Skipping 480 stereo float samples moves
      // 1920 bytes per plane or 3840 bytes packed.
      for (int p = 0; p < (planar ? channels : 1); ++p)
        planes[p] = converted_->extended_data[p] + offset * bytes * (planar ? 1 : channels);
      if (av_audio_fifo_write(fifo_, planes, count) < count)
        throw HostError("out of memory for the audio");
    }
  }

  // Encodes buffered samples up to output sample `limit`; the tail too when last.
  void Encode(int64_t limit, bool last) {
    // A frame size of 0 means that the encoder takes any length.
    const int frameSize = encoder_->frame_size > 0 ? encoder_->frame_size : 1024;
    while (true) {
      const int64_t wanted = std::min<int64_t>(frameSize, limit - encoded_);
      const int available = av_audio_fifo_size(fifo_);
      if (wanted <= 0 || available == 0) return;
      // Until the last call only full frames are sent, because encoders with a fixed frame size
      // accept a short one only at the end. When last is set, the short frame either reaches the
      // limit or empties the FIFO, so no other follows it.
      if (available < wanted && !last) return;
      if (wanted < frameSize && !last) return;
      const int count = static_cast<int>(std::min<int64_t>(wanted, available));
      AVFrame* frame = av_frame_alloc();
      if (!frame) throw HostError("out of memory for the audio");
      frame->nb_samples = count;
      frame->format = encoder_->sample_fmt;
      frame->sample_rate = encoder_->sample_rate;
      // The encoder's time base is one sample, so the running count is the timestamp and starts at
      // 0 with the output.
      frame->pts = encoded_;
      encoded_ += count;
      try {
        if (av_channel_layout_copy(&frame->ch_layout, &encoder_->ch_layout) < 0 ||
            av_frame_get_buffer(frame, 0) < 0 ||
            av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame->extended_data), count) <
                count)
          throw HostError("out of memory for the audio");
        Send(frame);
      } catch (...) {
        av_frame_free(&frame);
        throw;
      }
      av_frame_free(&frame);
    }
  }

  void Send(AVFrame* frame) {
    int rc = avcodec_send_frame(encoder_, frame);
    if (rc < 0) throw HostError("encoding the audio failed: " + AvErrorText(rc));
    // One frame may yield no packet or several. EAGAIN means the encoder wants more input and EOF
    // that the flush is complete; both end the loop normally.
    while ((rc = avcodec_receive_packet(encoder_, packet_)) == 0) {
      av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      WritePacket(muxer_, packet_);
    }
    if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF)
      throw HostError("encoding the audio failed: " + AvErrorText(rc));
  }

  std::unique_ptr<AudioInput> input_;
  AVFormatContext* muxer_;
  AVStream* stream_ = nullptr;
  AVCodecContext* decoder_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  AVFrame* decoded_ = nullptr;
  AVFrame* converted_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVPacket* pending_ = nullptr;
  int64_t encoded_ = 0;  // samples sent to the encoder
  // Samples still to drop before the start, counted at the encoder's rate.
  int64_t skip_ = 0;
  bool started_ = false;
  bool drained_ = false;
};

// Tries the container's own default codec first, then the fixed list in order. Only a definite yes
// (1) from the query counts, as a negative answer means unknown.
const AVCodec* EncoderFor(const AVOutputFormat* container) {
  for (const AVCodecID id : {container->audio_codec, AV_CODEC_ID_AAC, AV_CODEC_ID_OPUS,
                             AV_CODEC_ID_VORBIS, AV_CODEC_ID_FLAC}) {
    if (id == AV_CODEC_ID_NONE || avformat_query_codec(container, id, FF_COMPLIANCE_NORMAL) != 1)
      continue;
    const AVCodec* codec = avcodec_find_encoder(id);
    if (codec && !(codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL)) return codec;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<AudioTrack> AudioTrack::Open(const std::string& inputPath, double startSeconds,
                                             AVFormatContext* muxer) {
  auto input = std::make_unique<AudioInput>(inputPath, startSeconds);
  // Null tells the caller that the input has no audio; the muxer has not been touched at this
  // point.
  if (!input->Found()) return nullptr;
  const AVCodecID id = input->Stream()->codecpar->codec_id;
  // Copying comes first because it loses no quality and needs neither a decoder nor an encoder.
  if (avformat_query_codec(muxer->oformat, id, FF_COMPLIANCE_NORMAL) == 1)
    return std::make_unique<CopiedAudio>(std::move(input), muxer);
  const AVCodec* codec = EncoderFor(muxer->oformat);
  if (!codec)
    throw HostError(std::string("no audio encoder fits the ") + muxer->oformat->name +
                    " container; give --no-audio");
  return std::make_unique<EncodedAudio>(std::move(input), muxer, codec);
}

}  // namespace orvohost
