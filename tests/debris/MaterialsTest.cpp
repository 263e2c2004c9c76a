// The ten materials on a moving figure, the preset choice, and bad input:
// nothing that is not finite ever reaches the state rows or the output.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "DebrisTestSupport.h"
#include "debris/DebrisParams.h"
#include "debris/MaterialPresets.h"

namespace orvo::debris::test {
namespace {

using orvo::test::MaxDifference;
constexpr int kW = 96, kH = 24;  // analysis fields of 480 x 120
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A row is the rounded option value minus 2, since the table starts at Fragment: 2.5 rounds to 3,
// Solid, which is row 1, while 2.49 rounds to 2 and row 0. Auto, negative and non-finite values
// take the row passed as second argument, and 1e30 ends at the last row, 9.
TEST(Presets, MaterialChoosesItsRow) {
  struct Case {
    const char* name;
    float value;
    int row;
  } const cases[] = {
      {"Auto is the effect's row", 1.0f, 6},
      {"Fragment", 2.0f, 0},
      {"Digital", 11.0f, 9},
      {"rounds half away from zero", 2.5f, 1},
      {"just below a half", 2.49f, 0},
      {"far above the options", 1e30f, 9},
      {"negative counts as Auto", -7.0f, 6},
      {"NaN counts as its default", kNaN, 6},
      {"infinity is not finite either", kInf, 6},
  };
  for (const auto& c : cases) EXPECT_EQ(PresetRowFor(c.value, 6), c.row) << c.name;
  EXPECT_EQ(PresetRowFor(1.0f, 42), 9) << "the default row is clamped";
  EXPECT_EQ(kMaterialPresets[6].mCollide, 0.0f) << "Light never collides";
  EXPECT_EQ(kMaterialPresets[9].mShape, 8);
}

// Non-finite values become defaults, but finite ones outside a control's range pass, up to a limit
// of 1e6 either way. Material has no such limit: 1e30 passes here, and PresetRowFor brings it to a
// row.
TEST(Presets, ParametersAreSanitised) {
  struct Case {
    const char* name;
    DebrisParams raw, expect;
  } const cases[] = {
      {"in range passes", {3, 0.5f, 0.25f, 0.75f, 1.5f}, {3, 0.5f, 0.25f, 0.75f, 1.5f}},
      {"NaN is the default", {kNaN, kNaN, kNaN, kNaN, kNaN}, {0, 0.35f, 1, 1, 1}},
      {"infinities are the default", {kInf, -kInf, kInf, -kInf, kInf}, {0, 0.35f, 1, 1, 1}},
      {"outside the ranges passes", {3, 1.5f, 2, -0.5f, 2.5f}, {3, 1.5f, 2, -0.5f, 2.5f}},
      {"huge values are limited", {1e30f, 1e30f, -1e30f, 1e30f, 1e30f}, {1e30f, 1e6f, -1e6f, 1e6f, 1e6f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DebrisParams p = SanitiseDebrisParams(c.raw);
    // A NaN that slipped through would fail these comparisons, because it equals nothing, not even
    // itself.
    EXPECT_EQ(p.material, c.expect.material);
    EXPECT_EQ(p.amount, c.expect.amount);
    EXPECT_EQ(p.collide, c.expect.collide);
    EXPECT_EQ(p.ground, c.expect.ground);
    EXPECT_EQ(p.inertia, c.expect.inertia);
  }
  EXPECT_FLOAT_EQ(SimulationSeed(1), 1.61803f);
  EXPECT_FLOAT_EQ(SimulationSeed(9973), 1.0f);
}

class Materials : public orvo::test::GLTest {};

TEST_F(Materials, EachRendersValidAndDifferently) {
  // The baseline without debris. The rigs start from the same time, figure position and direction,
  // so after 30 frames a difference comes from the pieces and not from the motion.
  DebrisRig plainRig(kW, kH, kNone, 0.0f);
  ASSERT_TRUE(plainRig.Ok());
  plainRig.Moving(30);
  const Image plain = plainRig.Output();
  std::vector<Image> outputs;
  // The order must follow the Material enum from kFragment on, because names and outputs are both
  // indexed by option minus kFragment.
  const char* names[] = {"Fragment", "Solid", "Leaf Paper", "Water",     "Viscous",
                         "Gas Fire", "Light", "Sparks",     "Sand Dust", "Digital"};
  for (int m = kFragment; m <= kDigital; ++m) {
    SCOPED_TRACE(names[m - kFragment]);
    DebrisRig rig(kW, kH, static_cast<float>(m), 1.0f);
    ASSERT_TRUE(rig.Ok());
    rig.Moving(30);
    outputs.push_back(rig.Output());
    EXPECT_TRUE(ValidPremultiplied(outputs.back()));
    EXPECT_GT(MaxDifference(outputs.back(), plain), 8) << "its pieces show";
  }
  // Each pair is compared once, 45 for ten materials; two materials that wrongly shared a preset
  // row would show up here as a near-zero difference.
  for (std::size_t a = 0; a < outputs.size(); ++a)
    for (std::size_t b = a + 1; b < outputs.size(); ++b)
      EXPECT_GT(MaxDifference(outputs[a], outputs[b]), 2) << names[a] << " vs " << names[b];
}

// Looks at the state itself, since a bad value in a piece that is not drawn would leave the
// picture unharmed.
bool RowsFinite(DebrisRig& rig) {
  for (const Piece& p : rig.ReadPieces())
    for (const auto* row : {&p.s0, &p.s1, &p.s2, &p.s3})
      for (float v : *row)
        if (!std::isfinite(v)) return false;
  return true;
}

TEST_F(Materials, BadParametersNeverReachTheRowsOrTheOutput) {
  struct Case {
    const char* name;
    const char* param;
    float value;
  } const cases[] = {
      {"Debris NaN", "Debris", kNaN},       {"Debris +inf", "Debris", kInf},
      {"Debris huge", "Debris", 1e30f},     {"Collide NaN", "Collide", kNaN},
      {"Collide -inf", "Collide", -kInf},   {"Collide huge", "Collide", 1e30f},
      {"Ground NaN", "Ground", kNaN},       {"Ground -huge", "Ground", -1e30f},
      {"Inertia +inf", "Inertia", kInf},    {"Inertia huge", "Inertia", 1e30f},
      {"Inertia -huge", "Inertia", -1e30f}, {"Material huge", "Material", 1e30f},
      {"Material NaN", "Material", kNaN},   {"Material -inf", "Material", -kInf},
  };
  // A new rig per case keeps bad state left by one value from failing the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DebrisRig rig(kW, kH, kSparks, 1.0f);
    ASSERT_TRUE(rig.Ok());
    rig.Moving(6);
    rig.Set(c.param, c.value);
    for (int f = 0; f < 6; ++f) {
      rig.Moving(1);
      ASSERT_TRUE(ValidPremultiplied(rig.Output())) << "frame " << f;
    }
    if (rig.System().ProgramsReady()) {
      EXPECT_TRUE(RowsFinite(rig));
    }
  }
}

TEST_F(Materials, HostTimeThatStallsOrJumpsKeepsEverythingFinite) {
  struct Case {
    const char* name;
    double step;
  } const cases[] = {
      {"stalls", 0.0},
      {"runs backwards", -0.5},
      {"jumps forwards", 1000.0},
      {"tiny", 1e-9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DebrisRig rig(kW, kH, kGasFire, 1.0f);
    ASSERT_TRUE(rig.Ok());
    rig.Moving(15);
    // The change comes after 15 normal frames, at host time 10.25. Ten steps of -0.5 s then lead
    // back to 5.25, ten of 1000 s to 10010.25, and a step of 1e-9 would turn a plain division by
    // it into a factor of a billion.
    rig.step = c.step;
    for (int f = 0; f < 10; ++f) {
      rig.Moving(1);
      ASSERT_TRUE(ValidPremultiplied(rig.Output()));
    }
    EXPECT_TRUE(RowsFinite(rig));
    EXPECT_TRUE(std::isfinite(rig.System().Clock()));
  }
}

}  // namespace
}  // namespace orvo::debris::test
