// What the frei0r module adds to a frame, on its own GL worker thread as the
// module runs it: the hand-off of a job to the thread, a frame of its frame
// path (upload, the two conversions, read-back) around a plugin that draws
// nothing, and the transfers alone, straight from and to the host's memory or
// through pixel buffer objects.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "EffectPlugin.h"
#include "FrameImages.h"
#include "GLObjects.h"
#include "GLWorker.h"
#include "Instance.h"

namespace {

using orvo::frei0r::FrameImages;
using orvo::frei0r::GLWorker;

// The values index the `jobs` table in MeasureFrei0r, so both must keep the same order: ReadDirect
// is 4 and picks the fifth entry, the plain glReadPixels.
enum class Work { HandOff, Conversions, UploadDirect, UploadBuffer, ReadDirect, ReadBuffer };

void MeasureFrei0r(benchmark::State& state, Work work) {
  // Set before the worker starts, so that they are in the environment when GL comes up there; the
  // 0 keeps a value that is already set.
  setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 0);
  setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 0);
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
  std::string error;
  auto worker = GLWorker::Start(&error);
  if (!worker) {
    state.SkipWithError(error.c_str());
    return;
  }
#if defined(ORVO_EMPTY_PLUGIN_PATH)
  auto plugin = hostkit::EffectPlugin::Load(ORVO_EMPTY_PLUGIN_PATH, &error);
#else
  std::unique_ptr<hostkit::EffectPlugin> plugin;
  error = "built without the tests' plugin that draws nothing";
#endif
  // Only the Conversions row needs a plugin, so the hand-off and transfer rows still run without
  // one.
  if (!plugin && work == Work::Conversions) {
    state.SkipWithError(error.c_str());
    return;
  }
  // Declared on the benchmark's thread but filled and released in jobs on the worker, which has
  // the GL context. `ready` is read right after Run, so Run must not return before the job is
  // done.
  std::unique_ptr<hostkit::Instance> instance;
  FrameImages images;
  hostkit::GLTexture upload, download;
  hostkit::GLFramebuffer downloadFramebuffer;
  GLuint buffer = 0;
  bool ready = false;
  worker->Run([&] {
    if (work == Work::Conversions) {
      instance = hostkit::Instance::Create(plugin->Library(), width, height, &error);
      ready = instance && images.Create(width, height, &error);
    } else {
      upload = hostkit::MakeRGBA8Texture(width, height);
      download = hostkit::MakeRGBA8Texture(width, height);
      downloadFramebuffer = hostkit::MakeFramebufferFor(download.Get());
      ready = upload && downloadFramebuffer;
    }
    // Made whether or not the rest succeeded, because the clean-up deletes it in either case.
    glGenBuffers(1, &buffer);
  });
  std::vector<std::uint32_t> in(bytes / 4, 0x80604020u), out(bytes / 4);
  // The lambdas capture by reference and evaluate nothing until called, so the Conversions entry
  // may name `instance` while it is null for the other rows.
  const std::function<void()> jobs[] = {
      [] {},
      [&] { images.Render(*instance, in.data(), out.data()); },
      [&] {
        glBindTexture(GL_TEXTURE_2D, upload.Get());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                        in.data());
        // glTexSubImage2D may return before the texture holds the pixels; the wait brings the
        // whole transfer into the measured time.
        glFinish();
      },
      [&] {
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
        // Fresh storage for each upload, so that the driver need not wait for a transfer still
        // using the previous contents.
        glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr,
                     GL_STREAM_DRAW);
        void* mapped = glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes),
                                        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        if (mapped) std::memcpy(mapped, in.data(), bytes);
        glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
        glBindTexture(GL_TEXTURE_2D, upload.Get());
        // With an unpack buffer bound, the last argument is an offset into it: null means its
        // first byte.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glFinish();
      },
      [&] {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, downloadFramebuffer.Get());
        // A read into client memory returns once the pixels are there, so no glFinish is needed.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
      },
      [&] {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, downloadFramebuffer.Get());
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr,
                     GL_STREAM_READ);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Mapping for reading waits until the glReadPixels above has filled the buffer, which
        // makes this job's time complete as well.
        const void* mapped =
            glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
        if (mapped) std::memcpy(out.data(), mapped, bytes);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
      }};
  const std::function<void()>& job = jobs[static_cast<int>(work)];
  if (ready) {
    for (int i = 0; i < 3; ++i) worker->Run(job);
    // Each iteration includes the hand-off to the thread, so the HandOff row is the share
    // contained in the other rows.
    for (auto _ : state) worker->Run(job);
  } else {
    state.SkipWithError(error.c_str());
  }
  // Runs after a failed set-up too, and on the worker because the objects belong to its context.
  // The instance goes here, before `plugin`, whose library it was created from, leaves scope.
  worker->Run([&] {
    glDeleteBuffers(1, &buffer);
    instance.reset();
    images.Release();
    downloadFramebuffer.Release();
    download.Release();
    upload.Release();
  });
}

// Real time, because the work happens on the worker and the CPU time of the calling thread would
// miss it. The last line has no semicolon; the place of use supplies it.
#define ORVO_FREI0R_ROW(name, work)                                                  \
  void name(benchmark::State& state) { MeasureFrei0r(state, work); }                \
  BENCHMARK(name)->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime()

ORVO_FREI0R_ROW(Frei0rHandOff, Work::HandOff);
ORVO_FREI0R_ROW(Frei0rConversions, Work::Conversions);
ORVO_FREI0R_ROW(Frei0rUploadDirect, Work::UploadDirect);
ORVO_FREI0R_ROW(Frei0rUploadBuffer, Work::UploadBuffer);
ORVO_FREI0R_ROW(Frei0rReadDirect, Work::ReadDirect);
ORVO_FREI0R_ROW(Frei0rReadBuffer, Work::ReadBuffer);

}  // namespace
