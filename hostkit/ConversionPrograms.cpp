/*
 * Builds a program from the shared vertex stage and one of two fragment stages, chosen by the
 * direction of the alpha conversion. Each stage is compiled and checked on its own, then both are
 * linked and released, so that only the program is left for the caller. All of this needs a
 * current GL context with its entry points loaded.
 */
#include "ConversionPrograms.h"

#include <GL/glew.h>

#include "hostkit_texts.h"

namespace hostkit {
namespace {

GLuint CompileStage(GLenum stage, const char* text, std::string* error) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  // A log longer than 1023 characters is cut, and the zeroed buffer reads as empty text when the
  // driver writes nothing.
  char log[1024] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  if (error) *error = std::string("a frame conversion shader does not compile: ") + log;
  glDeleteShader(shader);
  return 0;
}

}  // namespace

unsigned LinkConversionProgram(AlphaConversion conversion, std::string* error) {
  const char* fragmentText =
      conversion == AlphaConversion::ToPremultiplied ? glsl::kPremultiplyFlip : glsl::kUnpremultiplyFlip;
  const GLuint vertex = CompileStage(GL_VERTEX_SHADER, glsl::kConversionVertex, error);
  if (!vertex) return 0;
  const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentText, error);
  if (!fragment) {
    glDeleteShader(vertex);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Deleting a shader that is still attached only marks it. Detaching first lets both go now,
  // whether or not the link succeeded.
  glDetachShader(program, vertex);
  glDetachShader(program, fragment);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) *error = "a frame conversion program does not link";
    glDeleteProgram(program);
    return 0;
  }
  // The sampler uniform starts at 0 after linking: texture unit 0.
  return program;
}

}  // namespace hostkit
