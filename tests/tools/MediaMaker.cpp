// Clip writing and probing for MediaMaker.h.
#include "MediaMaker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "media/MediaReader.h"

namespace orvo::test {

namespace {

// Encodes small synthetic clips with FFmpeg and measures finished files. MakeClip opens the
// encoders, writes the header, then alternates pictures and blocks of tone, passing each through
// Drain to the muxer, and flushes both encoders before the trailer. Pictures and tone are computed
// from the frame index and sample position, so the content is predictable. ProbeAudio decodes to
// measure the sound, ProbeVideo reads stream information alone, and CountFrames goes through the
// host's own reader, which MakeTruncatedClip uses to check a clip before cutting it.
AVCodecContext* OpenVideoEncoder(const ClipPlan& plan, bool globalHeader) {
  const AVCodec* codec = avcodec_find_encoder_by_name(plan.videoCodec.c_str());
  if (!codec) return nullptr;
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  encoder->width = plan.width;
  encoder->height = plan.height;
  encoder->pix_fmt = AV_PIX_FMT_YUV420P;
  encoder->time_base = AVRational{1, plan.fps};
  encoder->framerate = AVRational{plan.fps, 1};
  encoder->gop_size = 10;
  if (globalHeader) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(encoder, codec, nullptr) < 0) avcodec_free_context(&encoder);
  return encoder;
}

AVCodecContext* OpenAudioEncoder(const ClipPlan& plan, bool globalHeader) {
  const AVCodec* codec = avcodec_find_encoder_by_name(plan.audioCodec.c_str());
  if (!codec) return nullptr;
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  encoder->sample_rate = plan.sampleRate;
  // Takes the first format the encoder lists, since an encoder refuses formats it does not
  // support; FillTone then adapts to the float, 16-bit or 32-bit layout.
  encoder->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  av_channel_layout_default(&encoder->ch_layout, 2);
  encoder->time_base = AVRational{1, plan.sampleRate};
  encoder->bit_rate = 128000;
  if (globalHeader) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Freeing also sets the pointer to null, so a failed open returns null just as an unknown codec
  // does.
  if (avcodec_open2(encoder, codec, nullptr) < 0) avcodec_free_context(&encoder);
  return encoder;
}

// Draws a luma ramp that shifts with the index, so neighbouring frames differ, over flat chroma.
// Luma stays within 16 to 215: x = 10 in frame 2 gives 16 + (30 + 10) % 200 = 56. The chroma
// planes are half as wide and high, as 4:2:0 requires.
void FillPicture(AVFrame* frame, int index) {
  for (int y = 0; y < frame->height; ++y)
    for (int x = 0; x < frame->width; ++x)
      frame->data[0][y * frame->linesize[0] + x] =
          static_cast<uint8_t>(16 + (x * 3 + index * 5) % 200);
  for (int p = 1; p < 3; ++p)
    for (int y = 0; y < frame->height / 2; ++y)
      for (int x = 0; x < frame->width / 2; ++x)
        frame->data[p][y * frame->linesize[p] + x] = static_cast<uint8_t>(p == 1 ? 90 : 160);
}

// Computes the sine from the absolute sample position, so the phase runs on from one block to the
// next without a click.
void FillTone(AVFrame* frame, const ClipPlan& plan, int64_t firstSample) {
  const auto format = static_cast<AVSampleFormat>(frame->format);
  const bool planar = av_sample_fmt_is_planar(format);
  for (int i = 0; i < frame->nb_samples; ++i) {
    const double value =
        0.5 * std::sin(2.0 * M_PI * plan.toneHz * double(firstSample + i) / plan.sampleRate);
    for (int c = 0; c < 2; ++c) {
      const int plane = planar ? c : 0;
      // For sample 3 of the right channel, planar data uses slot 3 of plane 1, interleaved data
      // slot 3 * 2 + 1 = 7 of plane 0.
      const int slot = planar ? i : i * 2 + c;
      if (format == AV_SAMPLE_FMT_FLTP || format == AV_SAMPLE_FMT_FLT)
        reinterpret_cast<float*>(frame->data[plane])[slot] = static_cast<float>(value);
      else if (format == AV_SAMPLE_FMT_S16P || format == AV_SAMPLE_FMT_S16)
        reinterpret_cast<int16_t*>(frame->data[plane])[slot] = static_cast<int16_t>(value * 32767);
      else if (format == AV_SAMPLE_FMT_S32P || format == AV_SAMPLE_FMT_S32)
        reinterpret_cast<int32_t*>(frame->data[plane])[slot] =
            static_cast<int32_t>(value * 2147483647.0);
    }
  }
}

// Sends one frame and writes whatever packets are ready, which may be none while the encoder is
// buffering. A null frame starts the flush, after which the encoder takes no more frames.
bool Drain(AVFormatContext* muxer, AVCodecContext* encoder, AVStream* stream, AVFrame* frame) {
  if (avcodec_send_frame(encoder, frame) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  while (avcodec_receive_packet(encoder, packet) == 0) {
    // The muxer may have chosen a finer time base than the encoder's: with 1/30 and 1/15360, pts 3
    // becomes 3 * 512 = 1536.
    av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // The muxer takes over the packet's data and leaves the packet blank, so the loop can use it
    // again.
    av_interleaved_write_frame(muxer, packet);
  }
  av_packet_free(&packet);
  return true;
}

}  // namespace

void MakeClip(const std::string& path, const ClipPlan& plan) {
  AVFormatContext* muxer = nullptr;
  avformat_alloc_output_context2(&muxer, nullptr, nullptr, path.c_str());
  ASSERT_NE(muxer, nullptr) << path;
  // Formats with this flag keep codec headers in the file's header instead of in the packets, and
  // an encoder must know that before it is opened.
  const bool globalHeader = (muxer->oformat->flags & AVFMT_GLOBALHEADER) != 0;
  AVCodecContext* video = OpenVideoEncoder(plan, globalHeader);
  ASSERT_NE(video, nullptr) << plan.videoCodec;
  AVStream* videoStream = avformat_new_stream(muxer, nullptr);
  avcodec_parameters_from_context(videoStream->codecpar, video);
  // This is a request: writing the header may replace it, which is why Drain reads the stream's
  // value for each packet.
  videoStream->time_base = video->time_base;
  AVCodecContext* audio = nullptr;
  AVStream* audioStream = nullptr;
  if (!plan.audioCodec.empty()) {
    audio = OpenAudioEncoder(plan, globalHeader);
    ASSERT_NE(audio, nullptr) << plan.audioCodec;
    audioStream = avformat_new_stream(muxer, nullptr);
    avcodec_parameters_from_context(audioStream->codecpar, audio);
    audioStream->time_base = audio->time_base;
  }
  ASSERT_GE(avio_open(&muxer->pb, path.c_str(), AVIO_FLAG_WRITE), 0) << path;
  AVDictionary* options = nullptr;
  // Has the muxer move the index to the front when the trailer is written.
  if (plan.indexFirst) av_dict_set(&options, "movflags", "faststart", 0);
  ASSERT_GE(avformat_write_header(muxer, &options), 0) << path;
  av_dict_free(&options);

  AVFrame* picture = av_frame_alloc();
  picture->format = video->pix_fmt;
  picture->width = plan.width;
  picture->height = plan.height;
  av_frame_get_buffer(picture, 0);
  AVFrame* sound = av_frame_alloc();
  int64_t samplesWritten = 0;
  const int64_t totalSamples = int64_t(plan.frames) * plan.sampleRate / plan.fps;
  for (int i = 0; i < plan.frames; ++i) {
    // The encoder may still hold a reference to the last picture; this gives the frame a buffer of
    // its own before it is redrawn.
    av_frame_make_writable(picture);
    FillPicture(picture, i);
    picture->pts = i;
    ASSERT_TRUE(Drain(muxer, video, videoStream, picture));
    // Audio up to the end of this video frame, in the encoder's frame size.
    const int64_t until = int64_t(i + 1) * plan.sampleRate / plan.fps;
    while (audio && samplesWritten < until && samplesWritten < totalSamples) {
      // A frame size of 0 means the encoder accepts blocks of any length, as PCM does.
      const int size = audio->frame_size > 0 ? audio->frame_size : 1024;
      // Unreferencing also resets the frame's fields, so format, size, rate and layout are set
      // again for each block.
      av_frame_unref(sound);
      sound->format = audio->sample_fmt;
      sound->nb_samples = size;
      sound->sample_rate = audio->sample_rate;
      av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
      av_frame_get_buffer(sound, 0);
      FillTone(sound, plan, samplesWritten);
      sound->pts = samplesWritten;
      ASSERT_TRUE(Drain(muxer, audio, audioStream, sound));
      // The last block is not shortened, so the sound can run a little past the pictures: 48000
      // samples in blocks of 1024 take 47 blocks, 48128 samples.
      samplesWritten += size;
    }
  }
  // Encoders may hold back packets, so both are flushed before the trailer closes the file.
  Drain(muxer, video, videoStream, nullptr);
  if (audio) Drain(muxer, audio, audioStream, nullptr);
  av_write_trailer(muxer);
  avio_closep(&muxer->pb);
  av_frame_free(&picture);
  av_frame_free(&sound);
  avcodec_free_context(&video);
  avcodec_free_context(&audio);
  avformat_free_context(muxer);
}

// Leaves present false both when the file does not open and when it has no audio stream.
AudioProbe ProbeAudio(const std::string& path) {
  AudioProbe probe;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return probe;
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0) {
    avformat_close_input(&format);
    return probe;
  }
  const AVCodecParameters* parameters = format->streams[index]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(decoder, parameters);
  avcodec_open2(decoder, codec, nullptr);
  probe.present = true;
  probe.codec = codec->name;
  probe.sampleRate = parameters->sample_rate;
  probe.channels = parameters->ch_layout.nb_channels;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Starting from a positive value, a signal whose first loud sample is negative counts one
  // crossing at once.
  double sumSquares = 0.0, previous = 1.0;
  long samples = 0, crossings = 0;
  auto take = [&] {
    while (avcodec_receive_frame(decoder, frame) == 0) {
      const auto fmt = static_cast<AVSampleFormat>(frame->format);
      const bool planar = av_sample_fmt_is_planar(fmt);
      const int channels = frame->ch_layout.nb_channels;
      for (int i = 0; i < frame->nb_samples; ++i) {
        // Picks the first channel: planar data has it alone in plane 0, interleaved data has it at
        // each multiple of the channel count.
        const int slot = planar ? i : i * channels;
        double v = 0.0;
        if (fmt == AV_SAMPLE_FMT_FLTP || fmt == AV_SAMPLE_FMT_FLT)
          v = reinterpret_cast<const float*>(frame->data[0])[slot];
        else if (fmt == AV_SAMPLE_FMT_S16P || fmt == AV_SAMPLE_FMT_S16)
          v = reinterpret_cast<const int16_t*>(frame->data[0])[slot] / 32768.0;
        else if (fmt == AV_SAMPLE_FMT_S32P || fmt == AV_SAMPLE_FMT_S32)
          v = reinterpret_cast<const int32_t*>(frame->data[0])[slot] / 2147483648.0;
        sumSquares += v * v;
        // With hysteresis, so that coding noise near zero adds no crossings.
        if (std::abs(v) > 0.1 && (v > 0.0) != (previous > 0.0)) {
          ++crossings;
          // Updated at crossings only, so it keeps the sign of the last half wave while quiet
          // samples pass.
          previous = v;
        }
      }
      samples += frame->nb_samples;
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index) {
      avcodec_send_packet(decoder, packet);
      take();
    }
    av_packet_unref(packet);
  }
  // A null packet makes the decoder give up the frames it still holds, which the second take()
  // adds to the totals.
  avcodec_send_packet(decoder, nullptr);
  take();
  if (samples > 0 && probe.sampleRate > 0) {
    probe.seconds = double(samples) / probe.sampleRate;
    probe.rms = std::sqrt(sumSquares / samples);
    // A sine crosses zero twice a cycle, so 880 crossings in one second give 440 Hz. The guard
    // above keeps an empty stream from dividing by zero.
    probe.toneHz = crossings / 2.0 / probe.seconds;
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return probe;
}

VideoProbe ProbeVideo(const std::string& path) {
  VideoProbe probe;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return probe;
  avformat_find_stream_info(format, nullptr);
  probe.container = format->iformat->name;
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index >= 0) {
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    probe.codec = avcodec_get_name(parameters->codec_id);
    const char* pixel = av_get_pix_fmt_name(static_cast<AVPixelFormat>(parameters->format));
    probe.pixelFormat = pixel ? pixel : "";
    const AVDictionaryEntry* alpha =
        av_dict_get(format->streams[index]->metadata, "alpha_mode", nullptr, 0);
    probe.alphaTagged = alpha && std::string(alpha->value) == "1";
    // The tag holds its first character in the lowest byte, so "hvc1" is read from the low end
    // upwards. A zero tag leaves the text empty.
    for (int shift = 0; shift < 32 && parameters->codec_tag; shift += 8)
      probe.tag += static_cast<char>((parameters->codec_tag >> shift) & 0xff);
  }
  avformat_close_input(&format);
  return probe;
}

bool MakeTruncatedClip(const std::string& path, ClipPlan plan) {
  plan.indexFirst = true;
  MakeClip(path, plan);
  // Counting before the cut separates a clip that never read back whole from one damaged on
  // purpose.
  if (CountFrames(path) != plan.frames) return false;
  std::filesystem::resize_file(path, std::filesystem::file_size(path) * 4 / 10);
  return true;
}

long CountFrames(const std::string& path) {
  auto source = orvohost::OpenMedia(path, 0.0);
  orvohost::Image frame;
  long frames = 0;
  while (source->Next(&frame)) ++frames;
  return frames;
}

}  // namespace orvo::test
