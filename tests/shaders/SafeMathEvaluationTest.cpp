// The guarded built-ins as the rewritten library and effects call them,
// evaluated on the GL context.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GlslEvaluator.h"
#include "support/GLTestContext.h"

namespace orvo::test {
namespace {

class SafeMathEvaluationTest : public GLTest {};

// All rows are evaluated in one program, and the components an expression lacks are compared with
// 0.
TEST_F(SafeMathEvaluationTest, GuardedCallsGiveDefinedResults) {
  // The arguments come from uniforms so that no compiler folds the calls away.
  GlslEvaluator evaluator("uniform float minusTwo; uniform float minusFour; uniform float zero;\n");
  // The names must match the declarations passed to the evaluator above. Adding zero to a literal
  // in an expression keeps its value but makes the argument depend on a uniform.
  evaluator.SetFloat("minusTwo", -2.0f);
  evaluator.SetFloat("minusFour", -4.0f);
  evaluator.SetFloat("zero", 0.0f);
  // Zero and negative arguments are expected to give the logarithm of 1e-30, about -69.08 here and
  // -99.66 in base 2. Floats of that size are nearly 1e-5 apart, so these rows use a tolerance of
  // 1e-3.
  const float logFloor = std::log(1e-30f);
  const float log2Floor = std::log2(1e-30f);
  // Equal edges act as a step that is already 1 at the edge. Reversed edges give a falling ramp:
  // from 1 to 0 at 0.25, t is 0.75 and 0.75 * 0.75 * (3 - 1.5) = 0.84375. A zero vec3 normalizes
  // to +z, but a zero vec2 or vec4 stays zero. A negative base gives 0 even for the power 2, not
  // 4. The vector rows check that each component is handled by itself.
  ExpectCases(
      evaluator,
      {
          {"equal edges, above", "smoothstep(0.5, 0.5, 0.7 + zero)", {1, 0, 0, 0}},
          {"equal edges, below", "smoothstep(0.5, 0.5, 0.3 + zero)", {0, 0, 0, 0}},
          {"equal edges, at the edge", "smoothstep(0.5, 0.5, 0.5 + zero)", {1, 0, 0, 0}},
          {"falling ramp", "smoothstep(1.0, 0.0, 0.25 + zero)", {0.84375f, 0, 0, 0}},
          {"float edges, vec3 x", "smoothstep(0.5, 0.5, vec3(0.3, 0.5, 0.7) + zero)", {0, 1, 1, 0}},
          {"vec2 edges each their own",
           "smoothstep(vec2(0.0, 1.0), vec2(1.0, 0.0), vec2(0.25) + zero)",
           {0.15625f, 0.84375f, 0, 0}},
          {"ordinary smoothstep", "smoothstep(0.0, 2.0, 1.0 + zero)", {0.5f, 0, 0, 0}},
          {"normalize zero vec3", "normalize(vec3(zero))", {0, 0, 1, 0}},
          {"normalize zero vec2", "normalize(vec2(zero))", {0, 0, 0, 0}},
          {"normalize zero vec4", "normalize(vec4(zero))", {0, 0, 0, 0}},
          {"normalize ordinary vec3", "normalize(vec3(3.0, zero, 4.0))", {0.6f, 0, 0.8f, 0}},
          {"pow of a negative base", "pow(minusTwo, 2.0)", {0, 0, 0, 0}},
          {"pow ordinary vec2", "pow(vec2(2.0, 9.0) + zero, vec2(3.0, 0.5))", {8, 3, 0, 0}, 1e-4f},
          {"sqrt of a negative", "sqrt(minusFour)", {0, 0, 0, 0}},
          {"sqrt vec4 mixed", "sqrt(vec4(minusFour, 4.0, 9.0, zero))", {0, 2, 3, 0}},
          {"atan of the origin", "atan(zero, zero)", {0, 0, 0, 0}},
          {"atan two arguments", "atan(1.0 + zero, -1.0)", {2.3561945f, 0, 0, 0}},
          {"atan one argument", "atan(1.0 + zero)", {0.7853982f, 0, 0, 0}},
          {"log of zero", "log(zero)", {logFloor, 0, 0, 0}, 1e-3f},
          {"log2 vec3", "log2(vec3(8.0, zero, minusTwo))", {3, log2Floor, log2Floor, 0}, 1e-3f},
          {"inversesqrt untouched", "inversesqrt(4.0 + zero)", {0.5f, 0, 0, 0}},
      });
}

}  // namespace
}  // namespace orvo::test
