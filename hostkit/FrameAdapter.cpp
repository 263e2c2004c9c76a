/*
 * Carries one frame from the host through a plugin and back, with up to two conversion draws
 * around the plugin's own. Create must succeed before Process does anything; it builds one program
 * for each direction, or none when the host already keeps the plugin's convention. Process brings
 * the instance and the frame images to the input's size, draws the input into pluginInput_, lets
 * the instance render into pluginOutput_ and draws that into the host's texture through
 * hostOutput_. Without conversions the instance reads the host's texture and renders into
 * hostOutput_ directly.
 */
#include "FrameAdapter.h"

#include <GL/glew.h>

#include "hostkit_texts.h"

namespace hostkit {
namespace {

// The numbers are written into the fragment shader's text as ALPHA_STEP, so renumbering them
// changes what the shader is told.
enum class AlphaStep { Keep = 0, Premultiply = 1, Unpremultiply = 2 };

// On success the caller owns the shader name; on failure it is already deleted and 0 comes back,
// with at most 1023 characters of the log in *error.
GLuint CompileStage(GLenum stage, const std::string& text, std::string* error) {
  const GLuint shader = glCreateShader(stage);
  const char* source = text.c_str();
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char log[1024] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  if (error) *error = std::string("a frame conversion shader does not compile: ") + log;
  glDeleteShader(shader);
  return 0;
}

GLProgram LinkConversion(bool flipRows, AlphaStep step, std::string* error) {
  // GLSL wants #version ahead of everything else, so it is put here together with the defines, in
  // front of the shared body. A flipping, premultiplying program gets "#define FLIP_ROWS 1" and
  // "#define ALPHA_STEP 1".
  const std::string defines = std::string("#version 410 core\n#define FLIP_ROWS ") +
                              (flipRows ? "1" : "0") + "\n#define ALPHA_STEP " +
                              std::to_string(static_cast<int>(step)) + "\n";
  const GLuint vertex = CompileStage(GL_VERTEX_SHADER, glsl::kConversionVertex, error);
  // A failed vertex stage skips this one, so *error keeps the first message.
  const GLuint fragment =
      vertex ? CompileStage(GL_FRAGMENT_SHADER, defines + glsl::kFrameConvert, error) : 0;
  if (!fragment) {
    if (vertex) glDeleteShader(vertex);
    return {};
  }
  GLProgram program(glCreateProgram());
  glAttachShader(program.Get(), vertex);
  glAttachShader(program.Get(), fragment);
  glLinkProgram(program.Get());
  // Once detached, the shaders really go when deleted; still attached, they would live as long as
  // the program.
  glDetachShader(program.Get(), vertex);
  glDetachShader(program.Get(), fragment);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program.Get(), GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) *error = "a frame conversion program does not link";
    return {};
  }
  // The sampler uniform starts at 0 after linking: texture unit 0.
  return program;
}

}  // namespace

bool FrameAdapter::Create(std::string* error) {
  Release();
  if (!PassesThrough()) {
    // Flipping rows undoes itself, so both directions share this flag. The alpha step does not:
    // straight alpha is premultiplied on the way in and unpremultiplied on the way out. Top-down
    // premultiplied frames get FLIP_ROWS 1 and ALPHA_STEP 0 both ways.
    const bool flip = convention_.rows == RowOrder::TopDown;
    const bool straight = convention_.alpha == HostAlpha::Straight;
    toPlugin_ = LinkConversion(flip, straight ? AlphaStep::Premultiply : AlphaStep::Keep, error);
    // Left empty when the first program failed, so the single test on toHost_ below covers both.
    toHost_ = toPlugin_ ? LinkConversion(flip, straight ? AlphaStep::Unpremultiply : AlphaStep::Keep,
                                         error)
                        : GLProgram();
    if (!toHost_) {
      Release();
      return false;
    }
    // A core profile draws nothing without a vertex array bound, even one with no attributes.
    vertexArray_ = MakeVertexArray();
  }
  created_ = true;
  return true;
}

void FrameAdapter::Release() {
  created_ = false;
  toPlugin_.Release();
  toHost_.Release();
  vertexArray_.Release();
  pluginInput_.Release();
  pluginOutput_.Release();
  hostOutput_.Release();
  width_ = height_ = 0;
  pluginInputTexture_ = 0;
}

// The size is recorded only after everything was made. A failure leaves it at 0 by 0, so the next
// call tries again instead of returning early.
bool FrameAdapter::FitImages(int width, int height) {
  if (!created_) return false;
  if (width_ == width && height_ == height) return true;
  pluginInput_.Release();
  pluginOutput_.Release();
  width_ = height_ = 0;
  // An error an earlier call left is not this allocation's failure.
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!PassesThrough() &&
      (!pluginInput_.Create(width, height) || !pluginOutput_.Create(width, height))) {
    pluginInput_.Release();
    pluginOutput_.Release();
    return false;
  }
  // The framebuffer name does not depend on the size, so it outlives size changes and goes only in
  // Release.
  if (!hostOutput_) {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    hostOutput_ = GLFramebuffer(name);
  }
  width_ = width;
  height_ = height;
  return true;
}

void FrameAdapter::Draw(const GLProgram& program, unsigned source, unsigned framebuffer,
                        int width, int height) const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  // A plugin may leave any of these on: scissor, depth, stencil or culling could drop pixels,
  // blending or sRGB encoding would alter values, and rasterizer discard would drop the whole
  // draw.
  for (GLenum off : {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST,
                     GL_FRAMEBUFFER_SRGB, GL_RASTERIZER_DISCARD})
    glDisable(off);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUseProgram(program.Get());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  glBindSampler(0, 0);  // the texture's own filtering, whatever the plugin left bound
  glBindVertexArray(vertexArray_.Get());
  // No vertex buffer is set up: the vertex shader has to place the three corners itself.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

// `draw` may leave another framebuffer bound, so hostOutput_ is bound again before its texture is
// detached. When the attachment is incomplete, `draw` is not called.
template <typename DrawInto>
bool FrameAdapter::IntoHostOutput(unsigned texture, DrawInto draw) {
  glBindFramebuffer(GL_FRAMEBUFFER, hostOutput_.Get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) draw();
  // The host's texture stays attached to nothing of ours between frames.
  glBindFramebuffer(GL_FRAMEBUFFER, hostOutput_.Get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

FrameReport FrameAdapter::Process(Instance& instance, const HostImage& input,
                                  const HostImage& output, const FrameOptions& options) {
  FrameReport failed;
  if (!Ready() || input.width <= 0 || input.height <= 0 || output.width != input.width ||
      output.height != input.height)
    return failed;
  if ((instance.Width() != input.width || instance.Height() != input.height) &&
      !instance.Resize(input.width, input.height))
    return failed;
  if (!FitImages(input.width, input.height)) return failed;

  FFGLTextureStruct record{};
  // Equal picture and hardware sizes tell the plugin that the texture has no padding.
  record.Width = record.HardwareWidth = static_cast<FFUInt32>(input.width);
  record.Height = record.HardwareHeight = static_cast<FFUInt32>(input.height);
  if (toPlugin_) {
    Draw(toPlugin_, input.texture, pluginInput_.Framebuffer(), input.width, input.height);
    record.Handle = pluginInput_.Texture();
  } else {
    record.Handle = input.texture;
  }
  pluginInputTexture_ = record.Handle;

  FrameReport report;
  if (PassesThrough()) {
    const bool drawn = IntoHostOutput(output.texture, [&] {
      report = instance.ProcessFrame(&record, hostOutput_.Get(), output.width, output.height,
                                     options);
    });
    // Here the plugin did not run at all. On the converting path below it has already drawn by the
    // time the host's texture is found incomplete, and only the result is overwritten.
    if (!drawn) report.result = FF_FAIL;
    // What Process promises after a frame, as a conversion's draw leaves it.
    glUseProgram(0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return report;
  }
  report = instance.ProcessFrame(&record, pluginOutput_, options);
  const bool drawn = IntoHostOutput(output.texture, [&] {
    Draw(toHost_, pluginOutput_.Texture(), hostOutput_.Get(), output.width, output.height);
  });
  if (!drawn) report.result = FF_FAIL;
  return report;
}

}  // namespace hostkit
