// The simulation on the 96-texel rows: pieces written with known values are
// stepped by the real program and compared with the closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "DebrisTestSupport.h"

namespace orvo::debris::test {
namespace {

// Wide and low: the analysis fields are then 480 x 80, which keeps the frames cheap.
constexpr int kW = 96, kH = 16;

// A rig with rows made and an empty picture: no mask, no births, no body.
class Simulation : public orvo::test::GLTest {
 protected:
  // Returns the rig even when it is not Ok, since ASSERT macros cannot be used in a function that
  // returns a value; callers must assert Ok() themselves. The two empty frames come before
  // WritePieces, which needs current rows to write into.
  std::unique_ptr<DebrisRig> Make(float material, double step = 1.0 / 60.0) {
    auto rig = std::make_unique<DebrisRig>(kW, kH, material, 1.0f);
    if (!rig->Ok()) return rig;
    rig->step = step;
    rig->Frame(Empty());
    rig->Frame(Empty());
    return rig;
  }
  static Image Empty() { return Image::Filled(kW, kH, 0, 0, 0, 0); }
};

// Rows as the tests use them: s0 is position and velocity, s1 starts with life and gravity, s2
// holds the size first and a factor on the lifetime last, and s3 ends with tilt and spin. Life 1
// is a fresh piece; a default Piece has life 0 and is dead.
Piece Dropped(float x, float y, float vx, float vy, float grav, float size) {
  Piece p;
  p.s0 = {x, y, vx, vy};
  p.s1 = {1.0f, grav, 0.0f, 0.0f};
  p.s2 = {size, 10.0f, 0.0f, 1.0f};
  p.s3 = {0.0f, 0.0f, 0.0f, 0.0f};
  return p;
}

struct Drag {
  float tau, k;
  std::array<float, 2> vel;  // velocity after drag and gravity
};
// The expected velocity, computed apart from the shader. Larger pieces keep their speed longer:
// tau grows with size relative to the preset's middle size, so that middle size gives mTau itself
// and three times it is held at 2.8 mTau.
Drag DragStep(const MaterialPreset& m, const Piece& p, float dt) {
  const float sizeMid = (m.mSizeMin + m.mSizeMax) / 2.0f;
  Drag d;
  d.tau = m.mTau * std::clamp(p.s2[0] / sizeMid, 0.35f, 2.8f);
  d.k = std::exp(-dt / d.tau);
  const float gy = -p.s1[1] * d.tau;
  // The exact solution over dt: sideways speed decays to 0 and vertical speed to the terminal
  // velocity gy = -gravity * tau. From rest with gravity 4.9, a step of 1/60 s gives slightly less
  // than 4.9 / 60 = 0.082 downwards.
  d.vel = {p.s0[2] * d.k, gy + (p.s0[3] - gy) * d.k};
  return d;
}

TEST_F(Simulation, FreeFlightFollowsTheClosedFormAtAnyFrameRate) {
  const MaterialPreset& solid = kMaterialPresets[1];
  const float size = (solid.mSizeMin + solid.mSizeMax) / 2.0f;  // tau = mTau
  const float t = 0.5f, tau = solid.mTau, grav = 4.9f;
  // High enough to stay clear of the floor: gravity takes at most 4.9 * 0.25 / 2 = 0.61 from the
  // start at 0.9.
  const float u[2] = {0.2f, 0.5f}, p0[2] = {0.5f, 0.9f};
  const float e = 1.0f - std::exp(-t / tau);
  const float x = p0[0] + u[0] * tau * e;
  const float y = p0[1] - grav * tau * t + (u[1] + grav * tau) * tau * e;
  const float vy = -grav * tau + (u[1] + grav * tau) * (1.0f - e);
  for (const int fps : {60, 30}) {
    SCOPED_TRACE(fps);
    auto rig = Make(kSolid, 1.0 / fps);
    ASSERT_TRUE(rig->Ok());
    Pieces pieces(kPieceCount);
    pieces[17] = Dropped(p0[0], p0[1], u[0], u[1], grav, size);
    rig->WritePieces(pieces);
    // Adding 0.5 rounds the frame count, so a product just under a whole number does not lose a
    // frame: 30 frames at 60 fps, 15 at 30.
    for (int k = 0; k < static_cast<int>(t * fps + 0.5f); ++k) rig->Frame(Empty());
    const Piece p = rig->ReadPieces()[17];
    EXPECT_NEAR(p.s0[0], x, 2e-4f);
    EXPECT_NEAR(p.s0[1], y, 2e-4f);
    EXPECT_NEAR(p.s0[2], u[0] * (1.0f - e), 2e-4f);
    EXPECT_NEAR(p.s0[3], vy, 2e-4f);
    EXPECT_NEAR(p.Life(), 1.0f - t / solid.mLife, 1e-4f);
    EXPECT_EQ(p.Spawned(), 0.0f);
  }
}

TEST_F(Simulation, FloorWallsAndFrameEdges) {
  const MaterialPreset& solid = kMaterialPresets[1];
  const float size = 0.02f, fy = 0.03f + size / 2.0f;
  struct Case {
    const char* name;
    float collide, ground;
    Piece piece;
    // What the step must give, from the drag step d.
    std::function<void(const Piece&, const Drag&, float dt)> check;
  };
  const Case cases[] = {
      {"lands and bounces with the floor's restitution", 1.0f, 1.0f,
       Dropped(0.5f, 0.02f, 0.3f, -1.0f, 4.9f, size),
       [&](const Piece& p, const Drag& d, float dt) {
         EXPECT_FLOAT_EQ(p.s0[1], fy);
         EXPECT_NEAR(p.s0[3], -d.vel[1] * solid.mRest, 1e-5f);
         // Sliding loses 0.7 * mFric at the impact, then decays at a rate of 6 * mFric over the
         // step.
         EXPECT_NEAR(p.s0[2], d.vel[0] * (1 - solid.mFric * 0.7f) * std::exp(-dt * 6 * solid.mFric),
                     1e-5f);
       }},
      {"Collide 0.5 leaves the floor unscaled", 0.5f, 1.0f,
       Dropped(0.5f, 0.02f, 0.3f, -1.0f, 4.9f, size),
       [&](const Piece& p, const Drag& d, float) {
         // Same height and bounce as with Collide 1: for the floor Collide does not scale the
         // response, whereas against the body it does.
         EXPECT_FLOAT_EQ(p.s0[1], fy);
         EXPECT_NEAR(p.s0[3], -d.vel[1] * solid.mRest, 1e-5f);
       }},
      {"a slow landing stops bouncing at once", 1.0f, 1.0f,
       Dropped(0.5f, 0.02f, 0.0f, 0.0f, 4.9f, size),
       [&](const Piece& p, const Drag&, float) {
         EXPECT_FLOAT_EQ(p.s0[1], fy);
         // One step from rest gives about 0.08 of speed, too little for a bounce, so the result is
         // exactly 0 and not a small rebound.
         EXPECT_EQ(p.s0[3], 0.0f);
       }},
      {"Ground 0 falls through the bottom", 1.0f, 0.0f,
       Dropped(0.5f, 0.02f, 0.0f, -1.0f, 4.9f, size),
       [&](const Piece& p, const Drag& d, float) {
         EXPECT_LT(p.s0[1], 0.02f);
         EXPECT_NEAR(p.s0[3], d.vel[1], 1e-5f);
       }},
      {"the side wall reflects", 1.0f, 1.0f, Dropped(0.002f, 0.5f, -0.5f, 0.0f, 4.9f, size),
       [&](const Piece& p, const Drag& d, float) {
         EXPECT_EQ(p.s0[0], 0.0f);
         EXPECT_NEAR(p.s0[2], -d.vel[0] * solid.mRest, 1e-5f);
       }},
      {"Collide 0: no floor, no wall", 0.0f, 1.0f, Dropped(0.002f, 0.02f, -0.5f, -1.0f, 4.9f, size),
       [&](const Piece& p, const Drag& d, float) {
         EXPECT_LT(p.s0[0], 0.0f);
         EXPECT_LT(p.s0[1], 0.02f);
         EXPECT_NEAR(p.s0[2], d.vel[0], 1e-5f);
       }},
      {"leaving the frame kills", 0.0f, 1.0f, Dropped(0.5f, -0.195f, 0.0f, -2.0f, 4.9f, size),
       [&](const Piece& p, const Drag&, float) { EXPECT_EQ(p.Life(), 0.0f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rig = Make(kSolid);
    ASSERT_TRUE(rig->Ok());
    rig->Set("Collide", c.collide);
    rig->Set("Ground", c.ground);
    Pieces pieces(kPieceCount);
    pieces[40] = c.piece;
    rig->WritePieces(pieces);
    rig->Frame(Empty());
    const float dt = rig->Rig().Effect().Fields()->FrameDt();
    c.check(rig->ReadPieces()[40], DragStep(solid, c.piece, dt), dt);
  }
}

TEST_F(Simulation, SettledPiecesLieFlatOnTheFloorLine) {
  auto rig = Make(kSolid);
  ASSERT_TRUE(rig->Ok());
  Pieces pieces(kPieceCount);
  const float sizes[] = {0.01f, 0.03f, 0.05f};
  for (int k = 0; k < 3; ++k) {
    pieces[k] = Dropped(0.2f + 0.3f * k, 0.3f, 0.1f, 0.0f, 4.9f, sizes[k]);
    pieces[k].s1[0] = 1.0f;
    pieces[k].s2[3] = 1.4f;  // lives 3 s
    pieces[k].s3[3] = 2.0f;  // tumbling
  }
  rig->WritePieces(pieces);
  // 90 frames are 1.5 s, half the lifetime, so the pieces have time to settle and are still alive.
  for (int f = 0; f < 90; ++f) rig->Frame(Empty());
  const Pieces after = rig->ReadPieces();
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_GT(after[k].Life(), 0.0f);
    EXPECT_FLOAT_EQ(after[k].s0[1], 0.03f + sizes[k] / 2.0f);
    EXPECT_EQ(after[k].s0[3], 0.0f);
    EXPECT_NEAR(after[k].s0[2], 0.0f, 1e-3f) << "slid to rest";
    const float tilt = after[k].s3[2];
    // Flat means a multiple of pi, either way up: 3.10 is 0.04 from pi and passes, while 1.57 is a
    // quarter turn and fails.
    EXPECT_NEAR(tilt, std::round(tilt / 3.14159f) * 3.14159f, 0.05f) << "flat";
  }
}

TEST_F(Simulation, CollideScalesRestitutionAndFrictionAgainstTheBody) {
  // The body fills the left half; its surface faces right.
  Image body = Image::Filled(kW, kH, 0, 0, 0, 0);
  body.FillRect(0, 0, kW / 2, kH, 200, 200, 200, 255);
  const MaterialPreset& solid = kMaterialPresets[1];
  for (const float collide : {1.0f, 0.5f}) {
    SCOPED_TRACE(collide);
    DebrisRig rig(kW, kH, kSolid, 0.001f);  // no births; debris switched on below
    ASSERT_TRUE(rig.Ok());
    rig.Set("Collide", collide);
    for (int f = 0; f < 20; ++f) rig.Frame(body);
    rig.Set("Debris", 1e-3f + 1e-4f);  // on, with a birth chance of almost nothing
    rig.Frame(body);
    Pieces pieces(kPieceCount);
    // Just inside the body, whose edge is at 0.5, and moving further in. Gravity 0 leaves drag as
    // the sole change before the collision.
    Piece p = Dropped(0.47f, 0.6f, -0.6f, 0.3f, 0.0f, 0.021f);
    p.s1[0] = 0.5f;  // old enough to collide
    pieces[5] = p;
    rig.WritePieces(pieces);
    rig.Frame(body);
    const float dt = rig.Rig().Effect().Fields()->FrameDt();
    const Drag d = DragStep(solid, p, dt);
    const Piece after = rig.ReadPieces()[5];
    const float r = solid.mRest * collide, fr = solid.mFric * collide;
    // The surface faces along x, so restitution turns vx round and friction slows vy; Collide 0.5
    // halves both coefficients.
    EXPECT_NEAR(after.s0[2], -r * d.vel[0], 2e-3f);
    EXPECT_NEAR(after.s0[3], (1.0f - fr) * d.vel[1], 2e-3f);
  }
}

TEST_F(Simulation, NonFiniteStateIsADeadPiece) {
  auto rig = Make(kSolid);
  ASSERT_TRUE(rig->Ok());
  const float nan = std::nanf(""), inf = INFINITY;
  Pieces pieces(kPieceCount);
  pieces[0] = Dropped(nan, 0.5f, 0.0f, 0.0f, 4.9f, 0.02f);
  pieces[1] = Dropped(0.5f, 0.5f, inf, 0.0f, 4.9f, 0.02f);
  pieces[2] = Dropped(0.5f, 0.5f, 0.0f, 0.0f, -inf, 0.02f);
  pieces[3] = Dropped(0.5f, 0.5f, 0.0f, 0.0f, 4.9f, nan);
  pieces[4] = Dropped(0.5f, 0.5f, 0.0f, 0.0f, 4.9f, 0.02f);
  // Finite, as a float reaches about 3.4e38, yet it must count as dead like the others.
  pieces[4].s3 = {0.0f, 1e38f, 0.0f, 0.0f};
  pieces[5] = Dropped(0.5f, 0.5f, 0.0f, 0.0f, 4.9f, 0.02f);
  pieces[5].s2[3] = nan;  // lifeS
  rig->WritePieces(pieces);
  for (int f = 0; f < 3; ++f) rig->Frame(Empty());
  const Pieces after = rig->ReadPieces();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // A life of 0 is not enough: the dead piece's four rows must be finite as well.
    EXPECT_EQ(after[i].Life(), 0.0f);
    for (float v : after[i].s0) EXPECT_TRUE(std::isfinite(v));
    for (float v : after[i].s1) EXPECT_TRUE(std::isfinite(v));
    for (float v : after[i].s2) EXPECT_TRUE(std::isfinite(v));
    for (float v : after[i].s3) EXPECT_TRUE(std::isfinite(v));
  }
}

}  // namespace
}  // namespace orvo::debris::test
