// The common library and the KALO helpers evaluated on the GL context, with
// small textures standing in for the input, the fields and the memories.
#include <gtest/gtest.h>

#include <limits>

#include "GlslEvaluator.h"
#include "support/GLTestContext.h"

namespace orvo::test {
namespace {

// Tests GLSL helper functions by value: each test sets uniforms and textures on a GlslEvaluator
// and hands it expressions, mostly as ExpectCases rows holding the four expected components.
// Settings stay on the evaluator between calls, so inside a test the order of sets and checks
// matters, and later rows run with everything set before them. Components that a float, vec2 or
// vec3 result lacks are expected as 0. Textures are locals that must live until the last
// evaluation reading them.
class CommonLibraryTest : public GLTest {};

// A 2 x 2 premultiplied input, rows bottom first: an opaque colour, a fully
// transparent pixel, a half-covered orange and opaque white.
std::vector<float> TestCard() {
  // With two texels across and up, the centres lie at 0.25 and 0.75. Sampling there gives a texel
  // unmixed despite linear filtering: (0.25, 0.25) is the colour, (0.75, 0.25) the transparent
  // pixel, (0.25, 0.75) the orange and (0.75, 0.75) white.
  return {0.2f, 0.4f,  0.6f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
          0.5f, 0.25f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f};
}

TEST_F(CommonLibraryTest, OutputRulesAndColourHelpers) {
  // hudOver changes its colour and alpha arguments in place, so it can't stand as an expression by
  // itself. The wrapper returns both as one vec4.
  GlslEvaluator evaluator(
      "uniform float testNaN; uniform float testInf;\n"
      "vec4 hudOverResult(vec3 col, float alpha, vec4 hud)\n"
      "{ hudOver(col, alpha, hud); return vec4(col, alpha); }\n");
  // NaN and infinity come in as uniforms because GLSL has no literals for them.
  evaluator.SetFloat("testNaN", std::numeric_limits<float>::quiet_NaN());
  evaluator.SetFloat("testInf", std::numeric_limits<float>::infinity());
  // Four stops spread evenly over 0 to 1 put green at 1/3 and blue at 2/3, so 0.5 is halfway
  // between them: (0, 0.5, 0.5).
  const std::string stops =
      "vec3(1.0, 0.0, 0.0), vec3(0.0, 1.0, 0.0), vec3(0.0, 0.0, 1.0), vec3(1.0)";
  // The hudOver row takes a straight colour and a premultiplied overlay. Coverage becomes 0.5 +
  // 0.5 * (1 - 0.5) = 0.75, the premultiplied sum is (0.25, 0.5, 0), and dividing by 0.75 gives
  // (1/3, 2/3, 0). With coverage 0 there is nothing to divide by, so the next row expects the
  // colour back. The "over" row stays premultiplied: red is 0.2 + 0.4 * (1 - 0.5) = 0.4.
  ExpectCases(
      evaluator,
      {
          {"safePM of NaN", "safePM(vec4(0.5, testNaN, 0.0, 1.0))", {0, 0, 0, 0}},
          {"safePM of infinity", "safePM(vec4(0.5, 0.0, 0.0, testInf))", {0, 0, 0, 0}},
          {"safePM caps rgb at alpha",
           "safePM(vec4(0.9, 0.2, 0.1, 0.5))",
           {0.5f, 0.2f, 0.1f, 0.5f}},
          {"safePM clamps first", "safePM(vec4(1.4, -0.2, 0.3, 2.0))", {1, 0, 0.3f, 1}},
          {"outPM clamps colour and coverage",
           "outPM(vec3(2.0, 0.5, -1.0), 0.5)",
           {0.5f, 0.25f, 0, 0.5f}},
          {"over",
           "over(vec4(0.2, 0.1, 0.0, 0.5), vec4(0.4, 0.4, 0.4, 1.0))",
           {0.4f, 0.3f, 0.2f, 1}},
          {"hex", "hex(0xFF8000)", {1, 128.0f / 255.0f, 0, 0}},
          {"grad4 at 1 is the last stop", "grad4(1.0, " + stops + ")", {1, 1, 1, 0}},
          {"grad4 below 0 is the first stop", "grad4(-3.0, " + stops + ")", {1, 0, 0, 0}},
          {"grad4 between the middle stops", "grad4(0.5, " + stops + ")", {0, 0.5f, 0.5f, 0}},
          {"rot2 turns counter-clockwise", "rot2(PI * 0.5) * vec2(1.0, 0.0)", {0, 1, 0, 0}},
          {"hudOver blends",
           "hudOverResult(vec3(1.0, 0.0, 0.0), 0.5, vec4(0.0, 0.5, 0.0, 0.5))",
           {1.0f / 3.0f, 2.0f / 3.0f, 0, 0.75f}},
          {"hudOver onto nothing keeps the colour",
           "hudOverResult(vec3(0.2, 0.3, 0.4), 0.0, vec4(0.0))",
           {0.2f, 0.3f, 0.4f, 0}},
          {"rgb2hsv of black", "rgb2hsv(vec3(0.0))", {0, 0, 0, 0}},
          {"rgb2hsv of red", "rgb2hsv(vec3(1.0, 0.0, 0.0))", {0, 1, 1, 0}},
          {"hsv2rgb without saturation is grey",
           "hsv2rgb(vec3(0.37, 0.0, 0.6))",
           {0.6f, 0.6f, 0.6f, 0}},
          {"hsv2rgb round trip",
           "hsv2rgb(rgb2hsv(vec3(0.2, 0.7, 0.4)))",
           {0.2f, 0.7f, 0.4f, 0},
           1e-4f},
      });
}

TEST_F(CommonLibraryTest, NoiseStaysInRange) {
  // Minimum and maximum over a 24 x 24 grid of points spread over many cells.
  GlslEvaluator evaluator(
      "vec2 fbm2Range()\n"
      "{\n"
      "\tfloat lo = 1e9; float hi = -1e9;\n"
      "\tfor (int y = 0; y < 24; y++) for (int x = 0; x < 24; x++) {\n"
      "\t\tfloat v = fbm2(vec2(float(x), float(y)) * 1.37 - 9.0);\n"
      "\t\tlo = min(lo, v); hi = max(hi, v);\n"
      "\t}\n"
      "\treturn vec2(lo, hi);\n"
      "}\n"
      "vec2 snoiseRange()\n"
      "{\n"
      "\tfloat lo = 1e9; float hi = -1e9;\n"
      "\tfor (int y = 0; y < 24; y++) for (int x = 0; x < 24; x++) {\n"
      "\t\tfloat v = snoise(vec3(float(x) * 0.61, float(y) * 0.43, float(x + y) * 0.29));\n"
      "\t\tlo = min(lo, v); hi = max(hi, v);\n"
      "\t}\n"
      "\treturn vec2(lo, hi);\n"
      "}\n");
  // Each result holds the minimum in its first component and the maximum in its second, so 576
  // samples come back as one pixel.
  const std::vector<Float4> results = evaluator.Evaluate({"fbm2Range()", "snoiseRange()"});
  EXPECT_GE(results[0][0], 0.0f);
  EXPECT_LE(results[0][1], 1.0f);
  // The range checks alone would accept a constant function, so the spread between minimum and
  // maximum is checked as well.
  EXPECT_GT(results[0][1] - results[0][0], 0.3f) << "fbm2 hardly varies";
  // The bounds leave 0.05 beyond -1 and 1, so a slight overshoot of the noise's nominal range is
  // accepted.
  EXPECT_GE(results[1][0], -1.05f);
  EXPECT_LE(results[1][1], 1.05f);
  EXPECT_GT(results[1][1] - results[1][0], 0.8f) << "snoise hardly varies";
}

TEST_F(CommonLibraryTest, InputAccessAndMask) {
  FloatTexture input(2, 2, TestCard());
  GlslEvaluator evaluator;
  evaluator.SetTexture("inputTexture", input);
  // Scope and Mask_Source are not set yet and so have GL's default of 0, which is the Full Frame
  // case here. The un-premultiplied orange is (0.5, 0.25, 0) / 0.5 = (1, 0.5, 0), while the
  // transparent pixel must give 0 instead of a division by its zero alpha.
  ExpectCases(
      evaluator,
      {
          {"srcPM below and left repeats the corner",
           "srcPM(vec2(-3.0, -1.0))",
           {0.2f, 0.4f, 0.6f, 1}},
          {"srcPM above and right repeats the corner", "srcPM(vec2(5.0, 7.0))", {1, 1, 1, 1}},
          {"srcRGB of a transparent pixel", "srcRGB(vec2(0.75, 0.25))", {0, 0, 0, 0}},
          {"srcRGB un-premultiplies", "srcRGB(vec2(0.25, 0.75))", {1, 0.5f, 0, 0}},
          {"blurR with r 0 is the pixel", "blurR(vec2(0.25, 0.75), 0.0)", {1, 0.5f, 0, 0}},
          {"maskAt at Full Frame ignores alpha", "maskAt(vec2(0.75, 0.25))", {1, 0, 0, 0}},
      });

  // From here the mask follows coverage: the same transparent pixel that counted as 1 above now
  // counts as 0.
  evaluator.SetFloat("Scope", 1.0f);
  ExpectCases(evaluator,
              {
                  {"maskAt from alpha, transparent", "maskAt(vec2(0.75, 0.25))", {0, 0, 0, 0}},
                  {"maskAt from alpha, half", "maskAt(vec2(0.25, 0.75))", {0.5f, 0, 0, 0}},
              });

  // Scope stays at 1 from the step above. The orange passes the 0.5 key only as a straight colour:
  // (1, 0.5, 0) has a luma near 0.57 with Rec. 709 weights, its premultiplied form half of that.
  // The lower left colour, near 0.37, stays below the key.
  evaluator.SetFloat("Mask_Source", 1.0f);
  evaluator.SetFloat("Luma_Key", 0.5f);
  ExpectCases(evaluator,
              {
                  {"luma key above the key", "maskAt(vec2(0.25, 0.75))", {1, 0, 0, 0}},
                  {"luma key below the key", "maskAt(vec2(0.25, 0.25))", {0, 0, 0, 0}},
                  {"luma key of a transparent pixel", "maskAt(vec2(0.75, 0.25))", {0, 0, 0, 0}},
              });

  // Only the lower left quarter of the texture holds the image.
  evaluator.SetVec2("maxUV", 0.5f, 0.5f);
  // The first lookup becomes 0.5 * 0.5 = 0.25, the centre of the lower left texel. In the second,
  // 3.0 is clamped to 1 and then scaled to 0.5, where all four texels mix equally: red is (0.2 + 0
  // + 0.5 + 1) / 4 = 0.425. Scaling before the clamp would give 1.5, clamped to 1, and read plain
  // white.
  ExpectCases(evaluator,
              {
                  {"maxUV scales the lookup", "srcPM(vec2(0.5, 0.5))", {0.2f, 0.4f, 0.6f, 1}},
                  {"maxUV applies after the clamp",
                   "srcPM(vec2(3.0, 3.0))",
                   {0.425f, 0.4125f, 0.4f, 0.625f}},
              });
}

TEST_F(CommonLibraryTest, AspectAndPixelSize) {
  GlslEvaluator evaluator;
  evaluator.SetVec2("resolution", 1920.0f, 1080.0f);
  // toP stretches x by the aspect and leaves y alone, so 0.5 * 1920 / 1080 = 0.8888889; toUV is
  // checked as its inverse on the same point.
  ExpectCases(evaluator, {
                             {"ASPECT of 1920 x 1080", "ASPECT()", {1920.0f / 1080.0f, 0, 0, 0}},
                             {"PX", "PX()", {1.0f / 1080.0f, 0, 0, 0}},
                             {"toP and toUV",
                              "vec4(toP(vec2(0.5, 0.25)), toUV(vec2(0.8888889, 0.25)))",
                              {0.8888889f, 0.25f, 0.5f, 0.25f}},
                         });
  // A height of 0 must act like a height of 1, giving 64 / 1 and 1 / 1 rather than a division by
  // zero.
  evaluator.SetVec2("resolution", 64.0f, 0.0f);
  ExpectCases(evaluator, {
                             {"ASPECT with height 0", "ASPECT()", {64, 0, 0, 0}},
                             {"PX with height 0", "PX()", {1, 0, 0, 0}},
                         });
}

TEST_F(CommonLibraryTest, VolumeLightKeepsAFlatFieldUnchanged) {
  // 2 x 2 texels of four channels need 16 floats. All are 1, so no channel has a slope anywhere.
  FloatTexture flatField(2, 2, std::vector<float>(16, 1.0f));
  std::vector<float> empty(16, 0.0f);
  FloatTexture emptyField(2, 2, empty);
  GlslEvaluator evaluator;
  evaluator.SetTexture("maskField", flatField);
  // Without a slope the lighting has to leave the colour as it was, whatever the amount. The
  // premultiplied row is the first row's colour at half coverage, and its alpha must come through
  // too.
  ExpectCases(evaluator,
              {
                  {"flat field, full amount",
                   "vol3D(vec3(0.3, 0.6, 0.9), vec2(0.5), 1.0)",
                   {0.3f, 0.6f, 0.9f, 0}},
                  {"flat field, half amount",
                   "vol3D(vec3(0.8, 0.1, 0.4), vec2(0.2, 0.7), 0.5)",
                   {0.8f, 0.1f, 0.4f, 0}},
                  {"premultiplied form",
                   "vol3DPM(vec4(0.15, 0.3, 0.45, 0.5), vec2(0.5), 1.0)",
                   {0.15f, 0.3f, 0.45f, 0.5f}},
                  {"flat field has no gradient", "fieldGrad(vec2(0.5), 2)", {0, 0, 0, 0}},
              });
  // Setting the same sampler again replaces its texture. This field is just as flat but 0
  // throughout, which is the case outside the figure.
  evaluator.SetTexture("maskField", emptyField);
  ExpectCases(evaluator, {
                             {"outside the performer",
                              "vol3D(vec3(0.3, 0.6, 0.9), vec2(0.5), 1.0)",
                              {0.3f, 0.6f, 0.9f, 0}},
                         });
}

// The relief's edges: no tube without width or away from the silhouette's
// band, no shadow when its strength is 0, and never more than 0.9 of it.
TEST_F(CommonLibraryTest, ReliefTubeAndShadowLimits) {
  FloatTexture fullField(2, 2, std::vector<float>(16, 1.0f));
  FloatTexture emptyField(2, 2, std::vector<float>(16, 0.0f));
  GlslEvaluator evaluator;
  evaluator.SetVec2("resolution", 16.0f, 9.0f);
  evaluator.SetVec2("fieldTexel", 1.0f / 480.0f, 1.0f / 270.0f);
  // The tail of each rimTube3 call, from the comma after the width to the closing bracket, so the
  // rows differ only in width and field.
  const std::string tube = ", vec3(0.2), vec3(0.8), vec3(1.0), 0.9, 0.35, 0.55)";
  evaluator.SetTexture("maskField", emptyField);
  // The field is 0 everywhere, so even the wide tube has no silhouette edge to follow. The
  // make3DPM row starts from a fully transparent effect, so anything in its result could come only
  // from the relief or shadow.
  ExpectCases(evaluator,
              {
                  {"tube of width 0.001", "rimTube3(vec2(0.5), 0.001" + tube, {0, 0, 0, 0}},
                  {"tube of width 0", "rimTube3(vec2(0.5), 0.0" + tube, {0, 0, 0, 0}},
                  {"tube far outside the silhouette's band",
                   "rimTube3(vec2(0.5), 1.0" + tube,
                   {0, 0, 0, 0}},
                  {"transparent effect, no shadow strength",
                   "make3DPM(vec4(0.0), vec2(0.5), 0.9, 0.0, 0.0)",
                   {0, 0, 0, 0}},
              });
  evaluator.SetTexture("maskField", fullField);
  // The field is now 1 everywhere, which again has no edge for the tube but lets the shadow reach
  // full strength. Black adds nothing to premultiplied rgb, so the shadow shows in alpha alone:
  // 0.9 at strength 1, and still 0.9 at strength 5.
  ExpectCases(evaluator,
              {
                  {"tube deep inside the body", "rimTube3(vec2(0.5), 1.0" + tube, {0, 0, 0, 0}},
                  {"no shadow at strength 0",
                   "make3DPM(vec4(0.0), vec2(0.5), 0.9, 0.0, 0.0)",
                   {0, 0, 0, 0}},
                  {"full shadow is 0.9 black",
                   "make3DPM(vec4(0.0), vec2(0.5), 0.9, 0.0, 1.0)",
                   {0, 0, 0, 0.9f}},
                  {"shadow never above 0.9",
                   "make3DPM(vec4(0.0), vec2(0.5), 0.9, 0.0, 5.0)",
                   {0, 0, 0, 0.9f}},
              });
}

TEST_F(CommonLibraryTest, FieldGradientPicksItsChannel) {
  // Two texels across: r falls from 1 to 0, b rises from 0 to 1, so between
  // the texel centres each changes by 2 per uv unit.
  FloatTexture ramp(2, 1, {1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f});
  GlslEvaluator evaluator;
  evaluator.SetTexture("maskField", ramp);
  // The second argument picks the channel: 0 is r, 1 is g, constant at 0.5, and 2 is b. Sampling
  // at 0.5 sits midway between the texel centres, on the linear part of the ramp, and the single
  // row gives no change in y. The wider tolerance leaves room for the limited precision of texture
  // filtering.
  ExpectCases(evaluator,
              {
                  {"wide blur rises to the right", "fieldGrad(vec2(0.5), 2)", {2, 0, 0, 0}, 0.02f},
                  {"mask falls to the right", "fieldGrad(vec2(0.5), 0)", {-2, 0, 0, 0}, 0.02f},
                  {"constant channel", "fieldGrad(vec2(0.5), 1)", {0, 0, 0, 0}, 0.02f},
              });
}

TEST_F(CommonLibraryTest, MemoryAndPhysicsAccessors) {
  // One opaque texel per echo, each in its own colour, so a result shows which sampler was read
  // wherever it is sampled.
  auto solid = [](float r, float g, float b) { return std::vector<float>{r, g, b, 1.0f}; };
  FloatTexture echo0(1, 1, solid(1, 0, 0));
  FloatTexture echo1(1, 1, solid(0, 1, 0));
  FloatTexture echo2(1, 1, solid(0, 0, 1));
  FloatTexture echo3(1, 1, solid(1, 1, 1));
  // 4 x 2 state texels, each holding its index x + 10 y.
  std::vector<float> cells;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Rows go in from the bottom, so the value names the cell: 13 is x = 3, y = 1.
      cells.insert(cells.end(), {static_cast<float>(x + 10 * y), 0.0f, 0.0f, 1.0f});
    }
  }
  FloatTexture state(4, 2, cells);
  FloatTexture physics(1, 1, {0.1f, -0.2f, 0.03f, 0.04f});

  GlslEvaluator evaluator;
  evaluator.SetTexture("echoTex0", echo0);
  evaluator.SetTexture("echoTex1", echo1);
  evaluator.SetTexture("echoTex2", echo2);
  evaluator.SetTexture("echoTex3", echo3);
  evaluator.SetTexture("stateTex", state);
  evaluator.SetTexture("physField", physics);
  evaluator.SetFloat("Inertia", 2.0f);
  // The evaluator's default resolution is 64 x 36, and this test leaves it unchanged.
  const float aspect = 64.0f / 36.0f;
  // stateCell turns uv into a whole cell: (0.3, 0.6) gives x = int(1.2) = 1 and y = int(1.2) = 1,
  // so 11, where a filtered read would mix neighbours. At (1.0, 1.0) the index (4, 2) is clamped
  // to (3, 1). The physics texel holds velocity in rg and inertia in ba. The forms ending in P
  // expect those values scaled, by 1.6 for velocity and 2 for inertia, with x also multiplied by
  // the aspect.
  ExpectCases(
      evaluator,
      {
          {"echoAt 0", "echoAt(0, vec2(0.5))", {1, 0, 0, 1}},
          {"echoAt 1", "echoAt(1, vec2(0.5))", {0, 1, 0, 1}},
          {"echoAt 2", "echoAt(2, vec2(0.5))", {0, 0, 1, 1}},
          {"echoAt 3", "echoAt(3, vec2(0.5))", {1, 1, 1, 1}},
          {"echoAt 5 reads the oldest", "echoAt(5, vec2(0.5))", {1, 1, 1, 1}},
          {"echoAt -1 reads the oldest", "echoAt(-1, vec2(0.5))", {1, 1, 1, 1}},
          {"stateCell at (1, 1) is the last texel", "stateCell(vec2(1.0, 1.0))", {13, 0, 0, 1}},
          {"stateCell at the origin", "stateCell(vec2(0.0))", {0, 0, 0, 1}},
          {"stateCell inside", "stateCell(vec2(0.3, 0.6))", {11, 0, 0, 1}},
          {"stateCell outside clamps the index", "stateCell(vec2(-0.5, 2.0))", {10, 0, 0, 1}},
          {"bodyVel", "bodyVel(vec2(0.5))", {0.1f, -0.2f, 0, 0}},
          {"inertiaD", "inertiaD(vec2(0.5))", {0.03f, 0.04f, 0, 0}},
          {"bodyVelP", "bodyVelP(vec2(0.5))", {0.16f * aspect, -0.32f, 0, 0}},
          {"inertiaP", "inertiaP(vec2(0.5))", {0.06f * aspect, 0.08f, 0, 0}},
      });
}

}  // namespace
}  // namespace orvo::test
