// plugMain driven by fuzzer-made call sequences on a current headless GL 4.1
// core context, with a real input texture and host framebuffer. Besides the
// sanitizers' findings, a frame the plugin reports as drawn must hold valid
// premultiplied colour, and once the sequence has let go of its instances
// every GL object the plugin made must be gone: the driver's memory is out of
// the leak checker's sight.
//
// Two settings (ORVO_FUZZ_GL). "fast", the default: one instance, set up and
// played through its opening before the first input, stays alive for the run,
// so that an input's instances find every program linked and drawn, and
// viewport and texture extents are at most 64; an input then costs its own
// frames, not the driver's compiles, and thousands run a minute. "full":
// nothing is kept between inputs (each input pays for linking and compiling
// every program it draws) and extents go up to what GL makes, frames up to
// 2048 x 2048; far slower, it reaches the warm-up and the large-frame paths.
#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CallSequence.h"
#include "Environment.h"
#include "GLContext.h"
#include "support/GLNames.h"

extern "C" FFMixed plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);

namespace {

constexpr int kW = 32;
constexpr int kH = 18;

struct Host {
  std::unique_ptr<hostkit::GLContext> context;
  orvo::fuzz::HostSide side;
  orvo::test::GLNames names;  // the host's own objects, and the kept instance's
};

bool FullSetting() {
  const auto setting = orvo::EnvironmentValue("ORVO_FUZZ_GL");
  if (!setting || *setting == "fast") return false;
  if (*setting == "full") return true;
  std::fprintf(stderr, "ORVO_FUZZ_GL is \"%s\": give fast or full\n", setting->c_str());
  std::exit(2);
}

// An instance set up as a host would and played through its opening frames
// (the first frame, then the frames that draw ahead the other programs a
// move can need), kept for the run.
void KeepWarmInstance(const orvo::fuzz::HostSide& side) {
  FFGLViewportStruct viewport{0, 0, kW, kH};
  FFMixed in{};
  in.PointerValue = &viewport;
  const FFMixed instance = plugMain(FF_INSTANTIATE_GL, in, nullptr);
  if (!instance.PointerValue || instance.UIntValue == FF_FAIL) {
    std::fprintf(stderr, "the kept instance did not set up\n");
    std::abort();
  }
  FFGLTextureStruct texture{kW, kH, kW, kH, side.inputTexture};
  FFGLTextureStruct* inputs[] = {&texture};
  ProcessOpenGLStruct frame{1, inputs, side.framebuffer};
  for (int i = 0; i < 6; ++i) {
    double time = i / 30.0;
    FFMixed timeIn{};
    timeIn.PointerValue = &time;
    plugMain(FF_SET_TIME, timeIn, instance.PointerValue);
    FFMixed frameIn{};
    frameIn.PointerValue = &frame;
    glBindFramebuffer(GL_FRAMEBUFFER, side.framebuffer);
    glViewport(0, 0, kW, kH);
    if (plugMain(FF_PROCESS_OPENGL, frameIn, instance.PointerValue).UIntValue != FF_SUCCESS) {
      std::fprintf(stderr, "the kept instance did not draw\n");
      std::abort();
    }
  }
}

void CheckOutput() {
  std::vector<float> rgba(kW * kH * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  GLint framebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, kW, kH, GL_RGBA, GL_FLOAT, rgba.data());
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const float a = rgba[i + 3];
    for (int c = 0; c < 4; ++c) {
      const float v = rgba[i + c];
      const bool valid = std::isfinite(v) && v >= 0.0f && v <= 1.0f && (c == 3 || v <= a);
      if (!valid) {
        std::fprintf(stderr, "invalid output pixel %zu channel %d: %g (alpha %g)\n", i / 4, c,
                     static_cast<double>(v), static_cast<double>(a));
        std::abort();
      }
    }
  }
}

Host& TheHost() {
  static Host host = [] {
    Host h;
    std::string error;
    h.context = hostkit::GLContext::Create(&error);
    if (!h.context || !hostkit::LoadHostGL(&error)) {
      std::fprintf(stderr, "no GL context: %s\n", error.c_str());
      std::abort();
    }
    std::vector<unsigned char> card(kW * kH * 4);
    for (int i = 0; i < kW * kH; ++i) {
      const unsigned char a = static_cast<unsigned char>(i % 3 ? 255 : 90);
      card[i * 4 + 0] = static_cast<unsigned char>((i * 7) % (a + 1));
      card[i * 4 + 1] = static_cast<unsigned char>((i * 3) % (a + 1));
      card[i * 4 + 2] = static_cast<unsigned char>(a / 2);
      card[i * 4 + 3] = a;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, card.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    GLuint colour = 0, framebuffer = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, kW, kH, 0, GL_RGBA, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    h.side.hasContext = true;
    h.side.inputTexture = texture;
    h.side.framebuffer = framebuffer;
    h.side.checkOutput = CheckOutput;
    if (!FullSetting()) {
      h.side.maxExtent = 64;
      KeepWarmInstance(h.side);
    }
    h.names = orvo::test::GLNames::Live();
    return h;
  }();
  return host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Host& host = TheHost();
  glBindFramebuffer(GL_FRAMEBUFFER, host.side.framebuffer);
  glViewport(0, 0, kW, kH);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  orvo::fuzz::RunCallSequence(data, size, host.side);
  while (glGetError() != GL_NO_ERROR) {
  }
  const std::vector<std::string> left = orvo::test::GLNames::Live().DifferencesFrom(host.names);
  if (!left.empty()) {
    for (const std::string& line : left)
      std::fprintf(stderr, "GL objects left behind: %s\n", line.c_str());
    std::abort();
  }
  return 0;
}
