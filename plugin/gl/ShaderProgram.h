// A linked GL program with compile and link diagnostics, shared between
// instances through the program cache, and a cache of uniform locations.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace orvo::gl {

struct ProgramCacheEntry;

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();  // releases only what it may without a context: call Release() in tear-down
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Geometry and fragment texts may be null or empty (absent).
  bool Compile(const char* vertex, const char* geometry, const char* fragment);
  bool Compile(const std::string& vertex, const std::string& fragment) {
    return Compile(vertex.c_str(), nullptr, fragment.c_str());
  }
  void Release();

  // Compile in two halves: StartCompile issues the compiles and the link
  // without reading any status, so that where the driver compiles in
  // parallel (GL_KHR/ARB_parallel_shader_compile) the work runs while the
  // caller goes on; CompileDone tells without waiting whether it is over
  // (always true elsewhere); FinishCompile reads the status (waiting if
  // needed) and records the program, with Compile's result. A program taken
  // from the cache is finished at once.
  bool StartCompile(const char* vertex, const char* geometry, const char* fragment);
  bool CompileDone() const;
  bool FinishCompile();
  bool Pending() const { return pending_; }

  bool IsReady() const { return program_ != 0 && !pending_; }
  // Whether the program has been drawn with in this context (by any holder),
  // so that drawing with it now compiles nothing; MarkDrawn records a draw.
  bool Drawn() const;
  // The program cache's key of these texts, and whether the current context
  // holds that program drawn already (by any instance), so that compiling it
  // here links and compiles nothing.
  static std::string Key(const char* vertex, const char* geometry, const char* fragment);
  static bool DrawnInContext(const std::string& key);
  void MarkDrawn();
  std::uint32_t Name() const { return program_; }

  // Each sets the uniform on the program current at the call.
  void SetFloat(const char* name, float x);
  void SetFloat2(const char* name, float x, float y);
  void SetFloat3(const char* name, float x, float y, float z);
  void SetFloat4(const char* name, float x, float y, float z, float w);
  void SetInt(const char* name, int x);
  std::int32_t UniformLocation(const char* name);

 private:
  std::uint32_t vertexShader_ = 0;
  std::uint32_t geometryShader_ = 0;
  std::uint32_t fragmentShader_ = 0;
  std::uint32_t program_ = 0;
  ProgramCacheEntry* cacheEntry_ = nullptr;
  bool pending_ = false;  // started, not finished
  void* pendingContext_ = nullptr;
  std::string pendingKey_;
  std::unordered_map<std::string, std::int32_t> locations_;
};

}  // namespace orvo::gl
