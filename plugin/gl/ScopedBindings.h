// Bindings that hold for a scope and restore what the pipeline promises on
// exit, also on early return.
#pragma once

#include "gl/GL.h"
#include "gl/InputTexture.h"

namespace orvo::gl {

class ScopedTextureBinding {
 public:
  ScopedTextureBinding(GLenum target, GLuint texture) : target_(target) {
    glBindTexture(target_, texture);
  }
  ~ScopedTextureBinding() { glBindTexture(target_, 0); }
  ScopedTextureBinding(const ScopedTextureBinding&) = delete;
  ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

 private:
  GLenum target_;
};

class Scoped2DTextureBinding : public ScopedTextureBinding {
 public:
  explicit Scoped2DTextureBinding(GLuint texture) : ScopedTextureBinding(GL_TEXTURE_2D, texture) {}
};

class ScopedBufferBinding {
 public:
  ScopedBufferBinding(GLenum target, GLuint buffer) : target_(target) {
    glBindBuffer(target_, buffer);
  }
  ~ScopedBufferBinding() { glBindBuffer(target_, 0); }
  ScopedBufferBinding(const ScopedBufferBinding&) = delete;
  ScopedBufferBinding& operator=(const ScopedBufferBinding&) = delete;

 private:
  GLenum target_;
};

class ScopedVBOBinding : public ScopedBufferBinding {
 public:
  explicit ScopedVBOBinding(GLuint b) : ScopedBufferBinding(GL_ARRAY_BUFFER, b) {}
};
class ScopedIBOBinding : public ScopedBufferBinding {
 public:
  explicit ScopedIBOBinding(GLuint b) : ScopedBufferBinding(GL_ELEMENT_ARRAY_BUFFER, b) {}
};
class ScopedUBOBinding : public ScopedBufferBinding {
 public:
  explicit ScopedUBOBinding(GLuint b) : ScopedBufferBinding(GL_UNIFORM_BUFFER, b) {}
};

// While a frame runs, the framebuffer bindings as the plugin set them: the
// frame reads the host's once at its start, and the scoped bindings below
// then know what to put back without asking GL (each question is a round
// trip on threaded drivers). Outside a frame they ask. One record for the
// process: frames run one at a time under the dispatch's process-wide lock
// (and a thread-local one would make the library need the dynamic loader's
// TLS entry point).
class FramebufferTracking {
 public:
  static void Begin(GLuint draw, GLuint read) { State() = Bindings{true, draw, read}; }
  static void End() { State() = Bindings{}; }

  struct Bindings {
    bool known = false;
    GLuint draw = 0;
    GLuint read = 0;
  };
  static Bindings& State() {
    static Bindings bindings;
    return bindings;
  }
};

// Binds a framebuffer to GL_FRAMEBUFFER; when asked, remembers the draw and
// read bindings and puts both back on exit.
class ScopedFBOBinding {
 public:
  enum Restore { RestorePrevious, KeepNew };
  ScopedFBOBinding(GLuint framebuffer, Restore restore) : restore_(restore == RestorePrevious) {
    FramebufferTracking::Bindings& tracked = FramebufferTracking::State();
    if (restore_ && tracked.known) {
      previousDraw_ = static_cast<GLint>(tracked.draw);
      previousRead_ = static_cast<GLint>(tracked.read);
    } else if (restore_) {
      glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousDraw_);
      glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (tracked.known) tracked.draw = tracked.read = framebuffer;
  }
  ~ScopedFBOBinding() {
    if (!restore_) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead_));
    FramebufferTracking::Bindings& tracked = FramebufferTracking::State();
    if (tracked.known) {
      tracked.draw = static_cast<GLuint>(previousDraw_);
      tracked.read = static_cast<GLuint>(previousRead_);
    }
  }
  ScopedFBOBinding(const ScopedFBOBinding&) = delete;
  ScopedFBOBinding& operator=(const ScopedFBOBinding&) = delete;

 private:
  bool restore_;
  GLint previousDraw_ = 0;
  GLint previousRead_ = 0;
};

class ScopedRenderbufferBinding {
 public:
  explicit ScopedRenderbufferBinding(GLuint rb) { glBindRenderbuffer(GL_RENDERBUFFER, rb); }
  ~ScopedRenderbufferBinding() { glBindRenderbuffer(GL_RENDERBUFFER, 0); }
  ScopedRenderbufferBinding(const ScopedRenderbufferBinding&) = delete;
  ScopedRenderbufferBinding& operator=(const ScopedRenderbufferBinding&) = delete;
};

class ScopedSamplerActivation {
 public:
  explicit ScopedSamplerActivation(GLuint unit) { glActiveTexture(GL_TEXTURE0 + unit); }
  ~ScopedSamplerActivation() { glActiveTexture(GL_TEXTURE0); }
  ScopedSamplerActivation(const ScopedSamplerActivation&) = delete;
  ScopedSamplerActivation& operator=(const ScopedSamplerActivation&) = delete;
};

class ScopedShaderBinding {
 public:
  explicit ScopedShaderBinding(GLuint program) { glUseProgram(program); }
  ~ScopedShaderBinding() { glUseProgram(0); }
  ScopedShaderBinding(const ScopedShaderBinding&) = delete;
  ScopedShaderBinding& operator=(const ScopedShaderBinding&) = delete;
};

class ScopedVAOBinding {
 public:
  explicit ScopedVAOBinding(GLuint vao) { glBindVertexArray(vao); }
  ~ScopedVAOBinding() { glBindVertexArray(0); }
  ScopedVAOBinding(const ScopedVAOBinding&) = delete;
  ScopedVAOBinding& operator=(const ScopedVAOBinding&) = delete;
};

// Binds a texture to a unit for a scope: activates the unit, binds, and on
// exit unbinds that unit and leaves GL_TEXTURE0 active.
// The host's input is read through the plugin's sampler (gl/InputTexture.h)
// on whichever unit it is bound.
class ScopedUnitTexture {
 public:
  ScopedUnitTexture(GLuint unit, GLuint texture)
      : unit_(unit), sampler_(ScopedInputSampler::SamplerFor(texture)) {
    glActiveTexture(GL_TEXTURE0 + unit_);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (sampler_) glBindSampler(unit_, sampler_);
  }
  ~ScopedUnitTexture() {
    glActiveTexture(GL_TEXTURE0 + unit_);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (sampler_) glBindSampler(unit_, 0);
    glActiveTexture(GL_TEXTURE0);
  }
  ScopedUnitTexture(const ScopedUnitTexture&) = delete;
  ScopedUnitTexture& operator=(const ScopedUnitTexture&) = delete;

 private:
  GLuint unit_;
  GLuint sampler_;
};

}  // namespace orvo::gl
