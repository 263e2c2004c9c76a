// Evaluates GLSL expressions on the real GL context: each expression becomes
// one pixel of a GL_RGBA32F target, computed by a fragment program that holds
// the safe-math library, the rewritten common library and the KALO helpers,
// then read back as floats.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace orvo::test {

using Float4 = std::array<float, 4>;

// A small GL_RGBA32F texture (linear filtering, clamped), rows bottom first.
class FloatTexture {
 public:
  FloatTexture(int width, int height, const std::vector<float>& rgba);
  ~FloatTexture();  // needs the test context current
  FloatTexture(const FloatTexture&) = delete;
  FloatTexture& operator=(const FloatTexture&) = delete;
  unsigned Name() const { return name_; }

 private:
  unsigned name_ = 0;
};

class GlslEvaluator {
 public:
  // extraCode: test declarations and functions placed after the library and
  // helpers; it passes through the rewrite like them.
  explicit GlslEvaluator(std::string extraCode = "");

  void SetFloat(const std::string& name, float x) {
    floats_[name] = {x, 0, 0, 0};
    floatSizes_[name] = 1;
  }
  void SetVec2(const std::string& name, float x, float y) {
    floats_[name] = {x, y, 0, 0};
    floatSizes_[name] = 2;
  }
  void SetInt(const std::string& name, int x) { ints_[name] = x; }
  // Binds the texture to the sampler for every later Evaluate.
  void SetTexture(const std::string& sampler, const FloatTexture& texture);

  // Each expression (float, vec2, vec3 or vec4, missing components 0) is
  // evaluated at its own pixel; the results come back in order. Fails the
  // calling test and returns NaNs when the program does not build.
  std::vector<Float4> Evaluate(const std::vector<std::string>& expressions);

  std::string FragmentText(const std::vector<std::string>& expressions) const;

 private:
  std::string extraCode_;
  std::map<std::string, Float4> floats_;
  std::map<std::string, int> floatSizes_;
  std::map<std::string, int> ints_;
  std::map<std::string, unsigned> textures_;
};

// One row of a table of expression checks.
struct EvalCase {
  std::string name;
  std::string expression;
  Float4 expected;
  float tolerance = 1e-5f;
};

// Evaluates every row in one program and reports each row that is off by
// more than its tolerance in any component, with expected and actual values.
void ExpectCases(GlslEvaluator& evaluator, const std::vector<EvalCase>& cases);

}  // namespace orvo::test
