/*
 * Builds a program in two halves: StartCompile takes it from the cache or issues the GL work, and
 * FinishCompile reads the results and hands the program to the cache. cacheEntry_ tells who owns
 * program_: when set, the name belongs to the cache and is given back through it; when null, this
 * object deletes the name itself. Failures past the text checks go through Release, which leaves
 * the object empty and ready for another build.
 */
#include "gl/ShaderProgram.h"

#include <algorithm>
#include <vector>

#include "gl/GL.h"
#include "gl/ShareToken.h"
#include "gl/ProgramCache.h"
#include "gl/Report.h"
#include "platform/Platform.h"

namespace orvo::gl {
namespace {

const char* StagePrefix(GLenum type) {
  switch (type) {
    case GL_VERTEX_SHADER: return "Vertex Shader error: ";
    case GL_GEOMETRY_SHADER: return "Geometry Shader error: ";
    default: return "Fragment Shader error: ";
  }
}

GLuint StartStage(GLenum type, const char* text) {
  GLuint shader = glCreateShader(type);
  if (!shader) return 0;
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}

// False, with the log reported, when the stage did not compile.
bool StageCompiled(GLenum type, GLuint shader) {
  // Zero means an absent geometry stage here, which counts as compiled; StartCompile has already
  // turned away a stage that was wanted but got no name.
  if (!shader) return true;
  GLint status = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status == GL_TRUE) return true;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The extra zero byte keeps the text terminated even when the reported length is 0.
  std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  ReportMessage(std::string(StagePrefix(type)) + log.data());
  return false;
}

// GL_KHR_parallel_shader_compile and GL_ARB_parallel_shader_compile share the
// completion query.
bool ParallelCompile() {
  return GLEW_KHR_parallel_shader_compile || GLEW_ARB_parallel_shader_compile;
}

bool Present(const char* text) { return text && text[0] != '\0'; }

}  // namespace

ShaderProgram::~ShaderProgram() = default;

bool ShaderProgram::Compile(const char* vertex, const char* geometry, const char* fragment) {
  return StartCompile(vertex, geometry, fragment) && FinishCompile();
}

bool ShaderProgram::StartCompile(const char* vertex, const char* geometry, const char* fragment) {
  // Checked before Release, so a call without a vertex or fragment text fails and leaves the
  // program held so far in place.
  if (!Present(vertex)) return false;
  if (!Present(fragment)) return false;  // no transform-feedback programs here
  Release();

  void* context = platform::CurrentGLContext();
  std::string key = ProgramCache::MakeKey(vertex, Present(geometry) ? geometry : "", fragment);
  // On a hit pending_ stays false, as Release left it, so CompileDone answers true and
  // FinishCompile only reports IsReady.
  if (ProgramCacheEntry* entry = ProgramCache::Acquire(context, key)) {
    cacheEntry_ = entry;
    program_ = entry->program;
    locations_.clear();
    return true;
  }

  // Every stage and the link are issued before any status is read, so that a
  // driver that compiles in parallel can work while the caller goes on.
  vertexShader_ = StartStage(GL_VERTEX_SHADER, vertex);
  if (Present(geometry)) geometryShader_ = StartStage(GL_GEOMETRY_SHADER, geometry);
  fragmentShader_ = StartStage(GL_FRAGMENT_SHADER, fragment);
  program_ = glCreateProgram();
  // One missing name ends the build, and Release deletes those that were made; the comma
  // expression then yields false.
  if (!vertexShader_ || !fragmentShader_ || (Present(geometry) && !geometryShader_) || !program_)
    return Release(), false;
  glAttachShader(program_, vertexShader_);
  if (geometryShader_) glAttachShader(program_, geometryShader_);
  glAttachShader(program_, fragmentShader_);
  glLinkProgram(program_);
  // Context and key are kept for FinishCompile, which files the program under the values that held
  // when the build began.
  pendingContext_ = context;
  pendingKey_ = std::move(key);
  pending_ = true;
  return true;
}

bool ShaderProgram::CompileDone() const {
  if (!pending_ || !ParallelCompile()) return true;
  // Starts as GL_TRUE so that a query that fails and writes nothing reads as done, and a polling
  // caller goes on to FinishCompile.
  GLint done = GL_TRUE;
  glGetProgramiv(program_, GL_COMPLETION_STATUS_ARB, &done);
  return done == GL_TRUE;
}

bool ShaderProgram::FinishCompile() {
  // With nothing pending this can be called again: true after a cache hit or a finished build,
  // false when there is no program.
  if (!pending_) return IsReady();
  pending_ = false;
  // Stops at the first stage that failed, so only that stage's log is reported.
  if (!StageCompiled(GL_VERTEX_SHADER, vertexShader_) ||
      !StageCompiled(GL_GEOMETRY_SHADER, geometryShader_) ||
      !StageCompiled(GL_FRAGMENT_SHADER, fragmentShader_))
    return Release(), false;
  GLint status = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &status);
  if (status != GL_TRUE) {
    // A long log is cut: the size passed, 1023, counts the terminator, which leaves at most 1022
    // characters.
    char log[1024] = {};
    glGetProgramInfoLog(program_, sizeof(log) - 1, nullptr, log);
    ReportMessage(std::string("Fragment Shader error: ") + log);
    return Release(), false;
  }
  // The linked program no longer needs its shader objects. Detaching comes first, because GL keeps
  // a deleted shader alive while it is attached.
  for (GLuint* stage : {&vertexShader_, &geometryShader_, &fragmentShader_}) {
    if (!*stage) continue;
    glDetachShader(program_, *stage);
    glDeleteShader(*stage);
    *stage = 0;
  }
  cacheEntry_ = ProgramCache::Insert(pendingContext_, pendingKey_, program_);
  pendingKey_.clear();
  // Drops locations looked up while the build was pending, since they were not asked of a linked
  // program.
  locations_.clear();
  return true;
}

void ShaderProgram::Release() {
  // Other instances may hold the same program, so it goes back to the cache, and zeroing program_
  // keeps the glDeleteProgram below away from it.
  if (cacheEntry_) {
    ProgramCache::Release(cacheEntry_);
    cacheEntry_ = nullptr;
    program_ = 0;
  }
  // Where deleting is not allowed, the names are still zeroed below, so they are forgotten and not
  // deleted later in a wrong context.
  const bool mayDelete = MayDeleteHere();
  for (GLuint* stage : {&vertexShader_, &fragmentShader_, &geometryShader_}) {
    if (*stage && mayDelete) glDeleteShader(*stage);
    *stage = 0;
  }
  if (program_ && mayDelete) glDeleteProgram(program_);  // a failed or unfinished build owns its program
  program_ = 0;
  pending_ = false;
  pendingKey_.clear();
  locations_.clear();
}

// The flag lives in the cache entry, so a draw marked by one holder shows for the others; without
// an entry the answer is false.
bool ShaderProgram::Drawn() const { return cacheEntry_ && cacheEntry_->drawn; }

std::string ShaderProgram::Key(const char* vertex, const char* geometry, const char* fragment) {
  // Null and empty texts give the same key, matching the key StartCompile makes for the same
  // texts.
  return ProgramCache::MakeKey(Present(vertex) ? vertex : "", Present(geometry) ? geometry : "",
                               Present(fragment) ? fragment : "");
}

bool ShaderProgram::DrawnInContext(const std::string& key) {
  return ProgramCache::DrawnIn(platform::CurrentGLContext(), key);
}

void ShaderProgram::MarkDrawn() {
  if (cacheEntry_) cacheEntry_->drawn = true;
}

std::int32_t ShaderProgram::UniformLocation(const char* name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  // A result of -1 is remembered too, so a uniform the program lacks costs one GL query until the
  // locations are cleared.
  const GLint location = program_ ? glGetUniformLocation(program_, name) : -1;
  locations_.emplace(name, location);
  return location;
}

void ShaderProgram::SetFloat(const char* name, float x) {
  // The location is this program's, but glUniform1f writes to the program in use, so this one must
  // be bound first. A name it lacks gives -1 and is skipped; the other setters work alike.
  const GLint loc = UniformLocation(name);
  if (loc >= 0) glUniform1f(loc, x);
}
void ShaderProgram::SetFloat2(const char* name, float x, float y) {
  const GLint loc = UniformLocation(name);
  if (loc >= 0) glUniform2f(loc, x, y);
}
void ShaderProgram::SetFloat3(const char* name, float x, float y, float z) {
  const GLint loc = UniformLocation(name);
  if (loc >= 0) glUniform3f(loc, x, y, z);
}
void ShaderProgram::SetFloat4(const char* name, float x, float y, float z, float w) {
  const GLint loc = UniformLocation(name);
  if (loc >= 0) glUniform4f(loc, x, y, z, w);
}
void ShaderProgram::SetInt(const char* name, int x) {
  const GLint loc = UniformLocation(name);
  // Sampler uniforms are set here as well, with the texture unit's index: 2 for GL_TEXTURE2.
  if (loc >= 0) glUniform1i(loc, x);
}

}  // namespace orvo::gl
