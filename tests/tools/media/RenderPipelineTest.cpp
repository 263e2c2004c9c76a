// orvo-host render decodes ahead of and encodes behind the GL thread: the
// files are those of --serial (one frame at a time) byte for byte, a damaged
// input or a failing output stops both the same way without a hung thread,
// and a signal ends a render that reads and writes pipes cleanly.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "HostProcess.h"
#include "media/Image.h"
#include "MediaMaker.h"
#include "media/MediaWriter.h"

namespace {

using orvo::test::CountFrames;
using orvo::test::FileExists;
using orvo::test::RunHost;

// A hung worker thread shows as a killed process instead of a stuck test.
const std::string kTimeout = "timeout -s KILL 300";

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

using orvo::test::RunShell;

std::string MakeCard(const std::string& path) {
  orvohost::Image card(48, 27, false);
  for (int y = 0; y < card.height; ++y)
    for (int x = 0; x < card.width; ++x) {
      std::uint8_t* p = card.At(x, y);
      p[0] = static_cast<std::uint8_t>(x * 5);
      p[1] = static_cast<std::uint8_t>(y * 9);
      p[2] = 200;
      p[3] = x < 30 ? 255 : 120;
    }
  orvohost::WritePng(path, card);
  return path;
}

// Every packet of every stream in file order: stream, timestamps, flags and
// data. Equal digests are the same frames, in the same order, at the same
// times, with the same audio, whatever identifiers the container made up.
std::string PacketDigest(const std::string& path) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return {};
  std::string digest;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(format, packet) >= 0) {
    const int64_t fields[] = {packet->stream_index, packet->pts,   packet->dts,
                              packet->duration,     packet->flags, packet->size};
    digest.append(reinterpret_cast<const char*>(fields), sizeof fields);
    digest.append(reinterpret_cast<const char*>(packet->data), packet->size);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&format);
  return digest;
}

enum class Compare { Bytes, Packets };

// Runs `arguments` twice, the second time with --serial, each writing to
// `outputPattern` with its "@" replaced by the run's name; then compares the
// `files` of both runs.
void ExpectSameOutput(const std::string& name, const std::string& arguments,
                      const std::string& outputPattern, const std::vector<std::string>& files,
                      Compare compare) {
  std::string outputs[2];
  for (int serial = 0; serial < 2; ++serial) {
    const char* run = serial ? "serial" : "threaded";
    std::string output = outputPattern;
    output.replace(output.find('@'), 1, run);
    std::string command = arguments;
    command.replace(command.find('@'), 1, output);
    if (serial) command.replace(command.find("render "), 7, "render --serial ");
    const auto result = RunHost(command, kTimeout);
    ASSERT_EQ(result.exitCode, 0) << name << " " << run << ": " << result.output;
    for (const std::string& file : files) {
      std::string path = file;
      path.replace(path.find('@'), 1, run);
      outputs[serial] += compare == Compare::Bytes ? ReadBytes(path) : PacketDigest(path);
    }
  }
  EXPECT_GT(outputs[0].size(), 0u) << name;
  EXPECT_EQ(outputs[0].size(), outputs[1].size()) << name;
  EXPECT_TRUE(outputs[0] == outputs[1])
      << name << ": the threaded output differs from the serial one";
}

TEST(RenderPipeline, ThreadedFilesAreByteForByteTheSerialOnes) {
  const std::string f = orvo::test::ScratchFolder("pipeline-same");
  // Two seconds of a moving clip with a tone, as a file and as a stream.
  orvo::test::ClipPlan plan;
  plan.width = 96;
  plan.height = 54;
  plan.frames = 60;
  plan.audioCodec = "pcm_s16le";
  orvo::test::MakeClip(f + "/clip.mkv", plan);
  ASSERT_EQ(RunHost("render --demo --size 80x45 --frames 20 --quiet -f nut -o - | cat > " + f +
                    "/demo.nut")
                .exitCode,
            0);
  struct Case {
    const char* name;
    std::string arguments;  // "@" is the output
    std::string output;     // "@" is the run's name
    std::vector<std::string> files;
    // Matroska writes random identifiers into every file.
    Compare compare = Compare::Bytes;
  };
  const std::string demo = "render --demo --size 96x54 --frames 12 --quiet -o @";
  const std::string clip = "render " + f + "/clip.mkv --quiet --start 0.4 --frames 30 -o @";
  const Case cases[] = {
      {"demo into H.264 MP4", demo, f + "/@.mp4", {f + "/@.mp4"}},
      {"demo into PNG QuickTime", demo, f + "/@.mov", {f + "/@.mov"}},
      {"demo into a PNG sequence",
       demo,
       f + "/@%02d.png",
       {f + "/@00.png", f + "/@05.png", f + "/@11.png"}},
      {"clip with audio re-encoded into MP4", clip, f + "/clip-@.mp4", {f + "/clip-@.mp4"}},
      {"clip with audio copied into FFV1 Matroska",
       clip,
       f + "/clip-@.mkv",
       {f + "/clip-@.mkv"},
       Compare::Packets},
      {"standard input to standard output",
       "render - --quiet -f nut -o - < " + f + "/demo.nut | cat > @",
       f + "/piped-@.nut",
       {f + "/piped-@.nut"}},
  };
  for (const Case& c : cases) ExpectSameOutput(c.name, c.arguments, c.output, c.files, c.compare);
}

TEST(RenderPipeline, DamagedInputStopsAtTheSameFrameThreadedOrSerial) {
  const std::string folder = orvo::test::ScratchFolder("pipeline-damaged");
  const std::string clip = folder + "/clip.mp4";
  orvo::test::ClipPlan plan;
  plan.frames = 90;
  ASSERT_TRUE(orvo::test::MakeTruncatedClip(clip, plan));

  std::string failures[2];
  for (int serial = 0; serial < 2; ++serial) {
    const std::string output = folder + (serial ? "/serial.mov" : "/threaded.mov");
    const auto result =
        RunHost("render " + clip + " --quiet -o " + output + (serial ? " --serial" : ""), kTimeout);
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("stopped at frame"), std::string::npos) << result.output;
    EXPECT_FALSE(FileExists(output));
    EXPECT_FALSE(FileExists(output + ".part"));
    failures[serial] = result.output;
  }
  EXPECT_EQ(failures[0], failures[1]);
  ExpectSameOutput("damaged input with --ignore-errors",
                   "render " + clip + " --quiet --ignore-errors -o @", folder + "/kept-@.mov",
                   {folder + "/kept-@.mov"}, Compare::Bytes);
}

TEST(RenderPipeline, FailingOutputStopsTheRenderWithTheReason) {
  const std::string folder = orvo::test::ScratchFolder("pipeline-full");
  const std::string card = MakeCard(folder + "/card.png");
  // A full disk: the writes fail a few frames in, long before the last frame.
  for (const char* mode : {"", " --serial"}) {
    // Standard error to the test, standard output to the full disk.
    const auto result =
        RunShell(kTimeout + " '" + ORVO_HOST_PATH + "' render " + card +
                 " --frames 1000000 --quiet -f nut -o -" + mode + " 2>&1 >/dev/full");
    EXPECT_EQ(result.exitCode, 1) << mode << ": " << result.output;
    EXPECT_NE(result.output.find("orvo-host: error: cannot write output -"), std::string::npos)
        << mode << ": " << result.output;
  }
}

// orvo-host with its standard input and output on pipes: the input is written
// and closed, the output collected until the program ends.
struct PipedHost {
  pid_t pid = -1;
  std::string output;
  std::thread reader;
};

void StartPiped(PipedHost& host, const std::string& arguments, const std::string& input,
                const std::string& logPath) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  host.pid = fork();
  if (host.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    const std::string command =
        "exec '" + std::string(ORVO_HOST_PATH) + "' " + arguments + " 2>'" + logPath + "'";
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  ASSERT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(in[1]);
  host.reader = std::thread([&host, fd = out[0]] {
    char buffer[65536];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) host.output.append(buffer, n);
    close(fd);
  });
}

// The exit code, or -1 when the program had to be killed after `seconds`.
int WaitOrKill(PipedHost& host, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(host.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(host.pid, SIGKILL);
      waitpid(host.pid, &status, 0);
      host.reader.join();
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  host.reader.join();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RenderPipeline, SignalEndsAPipedRenderCleanly) {
  const std::string folder = orvo::test::ScratchFolder("pipeline-signal");
  const std::string card = ReadBytes(MakeCard(folder + "/card.png"));
  struct Case {
    const char* name;
    int signal;
    int exitCode;
    bool keep;
  };
  for (const Case& c : {Case{"Ctrl-C", SIGINT, 130, false},
                        Case{"SIGTERM keeping the partial stream", SIGTERM, 143, true}}) {
    const std::string log = folder + "/" + std::to_string(c.signal) + ".log";
    PipedHost host;
    // A still from standard input repeats for as many frames as asked.
    StartPiped(
        host,
        std::string("render - --frames 1000000 -f nut -o - ") + (c.keep ? "--keep-partial" : ""),
        card, log);
    // Frames are being written once the first progress line is out.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (orvo::test::ReadText(log).find(" frames ") == std::string::npos &&
           std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(host.pid, c.signal);
    EXPECT_EQ(WaitOrKill(host, 60), c.exitCode) << c.name << ": " << orvo::test::ReadText(log);
    EXPECT_NE(orvo::test::ReadText(log).find("orvo-host: interrupted"), std::string::npos)
        << c.name;
    if (c.keep) {
      const std::string kept = folder + "/kept.nut";
      std::ofstream(kept, std::ios::binary) << host.output;
      EXPECT_GT(CountFrames(kept), 0) << c.name;
    }
  }
}

}  // namespace
