// The flip-and-alpha pass: compile, draw, release.
#include "ConversionPass.h"

#include <GL/glew.h>

#include "orvo_obs_filter_texts.h"

namespace orvo::obs {
namespace {

GLuint Compile(GLenum stage, const char* text, std::string* error) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char log[1024] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  *error = std::string("conversion shader: ") + log;
  glDeleteShader(shader);
  return 0;
}

}  // namespace

bool ConversionPass::Ready(std::string* error) {
  if (program_) return true;
  const GLuint vertex = Compile(GL_VERTEX_SHADER, glsl::kConversionVertex, error);
  const GLuint fragment = vertex ? Compile(GL_FRAGMENT_SHADER, glsl::kConversionFragment, error) : 0;
  if (!fragment) {
    if (vertex) glDeleteShader(vertex);
    return false;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    *error = "the conversion program does not link";
    glDeleteProgram(program);
    return false;
  }
  program_ = program;
  sourceLocation_ = glGetUniformLocation(program, "source");
  modeLocation_ = glGetUniformLocation(program, "mode");
  glGenVertexArrays(1, &vertexArray_);
  return true;
}

void ConversionPass::Draw(unsigned source, Mode mode) {
  glUseProgram(program_);
  glBindVertexArray(vertexArray_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  glBindSampler(0, 0);
  glUniform1i(sourceLocation_, 0);
  glUniform1i(modeLocation_, static_cast<int>(mode));
  for (GLenum off : {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST,
                     GL_FRAMEBUFFER_SRGB, GL_RASTERIZER_DISCARD})
    glDisable(off);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void ConversionPass::Release() {
  if (program_) glDeleteProgram(program_);
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  program_ = 0;
  vertexArray_ = 0;
}

}  // namespace orvo::obs
