// orvo-host output codecs and audio: each codec probed in its container with
// alpha where it can carry it, rate control that changes the size, and the
// input's audio copied or re-encoded and trimmed to the rendered range.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "HostProcess.h"
#include "media/Image.h"
#include "MediaMaker.h"
#include "media/MediaReader.h"

namespace {

using orvo::test::ExpectHostAnswer;
using orvo::test::RunHost;

// The smallest alpha value over all frames of the file: 0 once a single pixel is fully
// transparent, 255 when every pixel is opaque or no frame could be read.
int MinAlpha(const std::string& path) {
  auto source = orvohost::OpenMedia(path, 0.0);
  orvohost::Image frame;
  int minAlpha = 255;
  // Alpha is the fourth byte of each RGBA pixel, so the inner loop reads indices 3, 7, 11 and so
  // on.
  while (source->Next(&frame))
    for (std::size_t i = 3; i < frame.rgba.size(); i += 4)
      minAlpha = std::min<int>(minAlpha, frame.rgba[i]);
  return minAlpha;
}

TEST(Codecs, EachCodecIsWrittenWithAlphaWhereItCanCarryIt) {
  const std::string folder = orvo::test::ScratchFolder("codecs");
  struct Case {
    const char* codec;  // empty: the extension's default
    const char* file;
    const char* probed;
    // Whether full transparency must survive encoding and decoding. The VP9 rows are judged by the
    // container's tag instead.
    bool alpha;
  };
  const Case cases[] = {
      {"h264", "h264.mp4", "h264", false},      {"hevc", "hevc.mp4", "hevc", false},
      {"prores", "prores.mov", "prores", true}, {"ffv1", "ffv1.mkv", "ffv1", true},
      {"vp9", "vp9.webm", "vp9", true},         {"qtrle", "qtrle.mov", "qtrle", true},
      {"png", "png.mov", "png", true},          {"", "default.mkv", "ffv1", true},
      {"", "default.webm", "vp9", true},        {"", "default.mov", "png", true},
      {"hevc", "hevc.mov", "hevc", false},
  };
  for (const Case& c : cases) {
    const std::string output = folder + "/" + c.file;
    // With an empty codec the option is left out altogether, so the output's extension decides:
    // default.mkv must then probe as ffv1.
    const std::string codec = *c.codec ? std::string(" --codec ") + c.codec : "";
    const auto result =
        RunHost("render --demo --size 64x36 --frames 4 --quiet" + codec + " -o " + output);
    ASSERT_EQ(result.exitCode, 0) << c.file << ": " << result.output;
    const auto probe = orvo::test::ProbeVideo(output);
    EXPECT_EQ(probe.codec, c.probed) << c.file;
    // QuickTime and Apple devices play HEVC in MP4 and MOV only as 'hvc1'.
    if (std::string(c.probed) == "hevc") {
      EXPECT_EQ(probe.tag, "hvc1") << c.file;
    }
    // The demo figure stands on a transparent background.
    if (std::string(c.probed) == "vp9") {
      // WebM stores VP9 alpha beside the main picture, and FFmpeg's own vp9 decoder ignores it.
      // Decoded pixels could look opaque although the alpha was written, so the tag is tested.
      EXPECT_TRUE(probe.alphaTagged) << c.file;
    } else {
      // Compared in both directions: h264 and hevc must not come back with a fully transparent
      // pixel, and the other codecs must keep at least one at exactly 0.
      EXPECT_EQ(MinAlpha(output) == 0, c.alpha) << c.file << " " << probe.pixelFormat;
    }
  }
  const auto list = RunHost("codecs");
  ASSERT_EQ(list.exitCode, 0) << list.output;
  // The line break before and the space after match the name as the first whole word of a line, so
  // "png" inside a description does not count.
  for (const char* name : {"h264", "hevc", "prores", "ffv1", "vp9", "qtrle", "png"})
    EXPECT_NE(list.output.find(std::string("\n") + name + " "), std::string::npos) << list.output;
}

TEST(Codecs, RateControlChangesTheSizeAndWrongCombinationsAreRefused) {
  const std::string folder = orvo::test::ScratchFolder("codec-quality");
  const std::string render = "render --demo --size 96x54 --frames 6 --quiet ";
  // Renders the same six frames with the given options and returns the file's size in bytes. A
  // gtest ASSERT cannot be used in a lambda that returns a value, hence EXPECT; if no file was
  // written, file_size throws and the test fails.
  auto size = [&](const std::string& options, const std::string& name) {
    const auto result = RunHost(render + options + " -o " + folder + "/" + name);
    EXPECT_EQ(result.exitCode, 0) << options << ": " << result.output;
    return std::filesystem::file_size(folder + "/" + name);
  };
  // A lower crf means finer quality and so a larger file. The two calls may run in either order,
  // which is why each writes to its own file.
  EXPECT_GT(size("--crf 5", "fine.mp4"), size("--crf 45", "coarse.mp4"));
  EXPECT_GT(size("--quality best --codec vp9", "best.webm"),
            size("--quality low --codec vp9", "low.webm"));
  // ProRes takes --crf too, on a scale of its own, with the same direction: 1 must give more bytes
  // than 20.
  EXPECT_GT(size("--codec prores --crf 1", "fine.mov"),
            size("--codec prores --crf 20", "coarse.mov"));

  struct Case {
    const char* name;
    // The output belongs to the options because its extension picks the container, and with it the
    // codecs and crf range that apply.
    std::string options;
    std::string message;
  };
  const Case cases[] = {
      {"codec the container does not take", "--codec qtrle -o " + folder + "/x.mp4",
       "--codec qtrle cannot go into .mp4"},
      {"crf of a lossless codec", "--codec ffv1 --crf 10 -o " + folder + "/x.mkv", "lossless"},
      {"crf out of range", "--crf 60 -o " + folder + "/x.mp4", "--crf for h264 goes from 0 to 51"},
      {"unknown codec", "--codec theora -o " + folder + "/x.mkv", "unknown codec \"theora\""},
      {"unknown quality", "--quality ultra -o " + folder + "/x.mp4", "bad --quality \"ultra\""},
  };
  for (const Case& c : cases) {
    // These values parse correctly and are refused afterwards, so the exit code is 1 and not the 2
    // of a parse error.
    ExpectHostAnswer(c.name, render + c.options, 1, c.message);
  }
}

TEST(Audio, IsCopiedOrReencodedAndTrimmedToTheRenderedRange) {
  const std::string folder = orvo::test::ScratchFolder("audio");
  // Two seconds at 30 fps with a 440 Hz tone.
  orvo::test::ClipPlan aac;
  // Long enough for every range below: the latest one starts at 0.5 s and takes 30 frames, ending
  // at 1.5 s of 2 s.
  aac.frames = 60;
  aac.audioCodec = "aac";
  orvo::test::MakeClip(folder + "/aac.mov", aac);
  orvo::test::ClipPlan pcm = aac;
  pcm.audioCodec = "pcm_s16le";
  orvo::test::MakeClip(folder + "/pcm.mkv", pcm);

  struct Case {
    const char* name;
    std::string input, options, output;
    const char* codec;  // empty: no audio
    // The expected length is the number of rendered frames divided by 30: 45 frames give 1.5 s.
    // The AAC copy has the widest tolerance, 0.05 s, since a whole packet may stick out at both
    // ends, about 0.043 s together.
    double seconds, tolerance;
  };
  const Case cases[] = {
      // Copies keep whole packets of 1024 samples (21 ms at 48 kHz).
      {"AAC copied into MP4", "aac.mov", "--start 0.5 --frames 30", "copied.mp4", "aac", 1.0, 0.05},
      {"PCM re-encoded as AAC", "pcm.mkv", "--start 0.5 --frames 30", "encoded.mp4", "aac", 1.0,
       0.03},
      {"PCM copied into QuickTime", "pcm.mkv", "--frames 45", "copied.mov", "pcm_s16le", 1.5,
       0.025},
      {"PCM into WebM as Opus", "pcm.mkv", "--frames 15", "encoded.webm", "opus", 0.5, 0.03},
      {"no audio asked", "aac.mov", "--frames 10 --no-audio", "silent.mp4", "", 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const std::string output = folder + "/" + c.output;
    const auto result =
        RunHost("render " + folder + "/" + c.input + " --quiet " + c.options + " -o " + output);
    ASSERT_EQ(result.exitCode, 0) << c.name << ": " << result.output;
    const auto audio = orvo::test::ProbeAudio(output);
    EXPECT_EQ(audio.present, *c.codec != '\0') << c.name;
    // The row without audio ends here, so its zero length and tolerance are not compared.
    if (!audio.present) continue;
    EXPECT_EQ(audio.codec, c.codec) << c.name;
    EXPECT_NEAR(audio.seconds, c.seconds, c.tolerance) << c.name;
    // Catches samples labelled with the wrong rate: 48 kHz sound played as 44.1 kHz would drop the
    // tone to about 404 Hz.
    EXPECT_NEAR(audio.toneHz, 440.0, 10.0) << c.name;
    // A sine of amplitude 0.5 has an RMS of 0.5 / √2, about 0.354. If half of the range were
    // silent it would fall to 0.25, outside the tolerance, even with the length and pitch right.
    EXPECT_NEAR(audio.rms, 0.5 / std::sqrt(2.0), 0.05) << c.name;
  }
}

}  // namespace
