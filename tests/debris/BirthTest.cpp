// Births at moving silhouette edges: where and how often pieces are born, the
// one-frame spawned flag, and the atlas tiles that capture them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DebrisTestSupport.h"
#include "support/GLTestContext.h"

namespace orvo::debris::test {
namespace {

constexpr int kW = 96, kH = 24;  // analysis fields of 480 x 120

class Births : public orvo::test::GLTest {};

// Subtracting the floor keeps the result from 0 up even for negative input: -0.25 gives 0.75.
float Fract(float x) { return x - std::floor(x); }
// The pieces' hash, in float as the shader computes it.
float Hash(float a, float b) {
  float px = Fract(a * 123.34f), py = Fract(b * 456.21f);
  const float d = px * (px + 45.32f) + py * (py + 45.32f);
  px += d;
  py += d;
  return Fract(px * py);
}

// Cuts one 32 x 32 RGBA tile out of the 384 x 256 atlas so that tiles can be compared whole. Tiles
// lie 12 to a row: piece 13 has column 1 and row 1, so its tile starts at pixel (32, 32).
std::vector<std::uint8_t> Tile(const std::vector<std::uint8_t>& atlas, int piece) {
  std::vector<std::uint8_t> tile;
  const int tx = (piece % 12) * 32, ty = (piece / 12) * 32;
  for (int y = ty; y < ty + 32; ++y)
    for (int x = tx; x < tx + 32; ++x)
      for (int c = 0; c < 4; ++c)
        tile.push_back(atlas[(static_cast<std::size_t>(y) * 384 + x) * 4 + c]);
  return tile;
}

// Steps one frame at a time until three frames with births have been examined, giving up after
// about 60. Each examined frame is compared with the state and the atlas of the frame just before
// it.
TEST_F(Births, AMovingEdgeBearsPiecesThatCaptureOnlyTheirOwnTiles) {
  DebrisRig rig(kW, kH, kSolid, 1.0f);
  ASSERT_TRUE(rig.Ok());
  // The size limits below are taken from this preset, so it has to be the one that kSolid selects.
  const MaterialPreset& solid = kMaterialPresets[1];
  int frames = 0, checkedFrames = 0;
  Pieces before = Pieces(kPieceCount);
  while (frames < 60 && checkedFrames < 3) {
    rig.Moving(1);
    ++frames;
    const Pieces now = rig.ReadPieces();
    std::vector<int> born;
    for (int i = 0; i < kPieceCount; ++i)
      if (now[i].Spawned() == 1.0f) born.push_back(i);
    if (born.empty()) {
      // Every way round the loop must refresh this state, since the check that only dead pieces
      // are born needs the life from exactly one frame earlier.
      before = now;
      continue;
    }
    ++checkedFrames;
    // Both atlases are read before the next Moving call, while they still belong to this frame and
    // the one before.
    const auto atlas = orvo::test::ReadPixelsRGBA<std::uint8_t>(rig.System().Atlas().Framebuffer(), 384, 256);
    const auto previous =
        orvo::test::ReadPixelsRGBA<std::uint8_t>(rig.System().PreviousAtlas().Framebuffer(), 384, 256);
    bool anyTileChanged = false;
    for (int i = 0; i < kPieceCount; ++i) {
      const bool wasBorn = now[i].Spawned() == 1.0f;
      if (!wasBorn) {
        ASSERT_EQ(Tile(atlas, i), Tile(previous, i)) << "tile " << i << " must be a copy";
        continue;
      }
      SCOPED_TRACE(i);
      EXPECT_LE(before[i].Life(), 0.0f) << "only dead pieces are born";
      EXPECT_EQ(now[i].Life(), 1.0f);
      EXPECT_GE(now[i].s2[3], 0.6f);
      EXPECT_LE(now[i].s2[3], 1.4f);
      // The factors 0.999 and 1.001 widen the size range by a thousandth, so that float rounding
      // at its ends does not fail the test.
      EXPECT_GE(now[i].s2[0], 0.4f * solid.mSizeMin * 0.999f);
      EXPECT_LE(now[i].s2[0], 2.0f * solid.mSizeMax * 1.001f);
      EXPECT_EQ(now[i].s3[0], 0.0f);
      EXPECT_EQ(now[i].s1[2], 0.0f);
      // Born on the figure, where the effect's image is opaque.
      const int px = static_cast<int>(now[i].s0[0] * kW), py = static_cast<int>(now[i].s0[1] * kH);
      // Moving updates figureX before it draws, so this rebuilds the very picture the births came
      // from.
      const Image figure = Figure(kW, kH, rig.figureX);
      bool nearFigure = false;
      // The search covers two pixels to each side, cut off at the picture's borders, because a
      // birth at the silhouette may round to a pixel just outside it.
      for (int y = std::max(0, py - 2); y <= std::min(kH - 1, py + 2); ++y)
        for (int x = std::max(0, px - 2); x <= std::min(kW - 1, px + 2); ++x)
          nearFigure = nearFigure || figure.At(x, y)[3] > 0;
      EXPECT_TRUE(nearFigure) << now[i].s0[0] << "," << now[i].s0[1];
      // One changed tile is enough, as a newly captured patch could equal what the tile held
      // before.
      anyTileChanged = anyTileChanged || Tile(atlas, i) != Tile(previous, i);
    }
    EXPECT_TRUE(anyTileChanged) << "the born pieces captured their patches";
    // One frame later the flag is down again.
    rig.Moving(1);
    ++frames;
    const Pieces next = rig.ReadPieces();
    for (int i : born) EXPECT_EQ(next[i].Spawned(), 0.0f) << i;
    before = next;
  }
  EXPECT_EQ(checkedFrames, 3) << "births within " << frames << " frames";
}

TEST_F(Births, AStillSceneBearsNothingOnceTheHistoryFades) {
  for (const float material : {kSolid, kWater}) {
    SCOPED_TRACE(material);
    DebrisRig rig(kW, kH, material, 1.0f);
    ASSERT_TRUE(rig.Ok());
    // The moving frames fill the history with edges and the 40 still ones let it fade; only the 20
    // frames after that are checked.
    rig.Moving(20);
    rig.Still(40);
    for (int f = 0; f < 20; ++f) {
      rig.Still(1);
      for (const Piece& p : rig.ReadPieces()) ASSERT_EQ(p.Spawned(), 0.0f) << "frame " << f;
    }
  }
}

TEST_F(Births, TheChanceToTryIsCapped) {
  struct Case {
    const char* name;
    float material, amount, chance;
  } const cases[] = {
      {"default Debris with mSpawn 1", kFragment, 0.35f, 0.21f},
      {"Debris 1 with mSpawn 3 caps at 0.95", kSandDust, 1.0f, 0.95f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DebrisRig rig(kW, kH, c.material, c.amount);
    ASSERT_TRUE(rig.Ok());
    int bornBelow = 0;
    for (int f = 0; f < 45; ++f) {
      rig.Moving(1);
      // The seed is taken after the frame has run and before the next, so that it belongs to the
      // births read below. Hash then repeats each piece's draw from its index and this seed.
      const float seed = SimulationSeed(rig.System().FrameCounter());
      const Pieces now = rig.ReadPieces();
      for (int i = 0; i < kPieceCount; ++i) {
        if (now[i].Spawned() != 1.0f) continue;
        const float h = Hash(static_cast<float>(i), seed);
        // With a chance of 0.21, draws between about 0.20 and 0.22 are left out.
        if (std::fabs(h - c.chance) < 0.01f) continue;  // float rounding at the threshold
        // The check runs one way: a born piece must have drawn below the chance, but a low draw
        // without a birth is no failure.
        EXPECT_LT(h, c.chance) << "piece " << i << " frame " << f;
        ++bornBelow;
      }
    }
    // Without a minimum number of births the loop could pass having checked nothing.
    EXPECT_GT(bornBelow, 5);
  }
}

}  // namespace
}  // namespace orvo::debris::test
