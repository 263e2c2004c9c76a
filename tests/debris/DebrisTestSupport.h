// Shared pieces of the debris tests: a moving figure on a transparent ground,
// a rig that renders it through a streak instance at a fixed host time step,
// and direct access to the 96 x 1 state rows.
#pragma once

#include <array>
#include <vector>

#include "debris/DebrisSystem.h"
#include "support/DirectRig.h"

namespace orvo::debris::test {

using orvo::test::Image;

// One piece's four state rows.
struct Piece {
  std::array<float, 4> s0{}, s1{}, s2{}, s3{};
  float Life() const { return s1[0]; }
  float Spawned() const { return s2[2]; }
};
using Pieces = std::vector<Piece>;  // 96, by index

// A lit, textured figure (torso and head) on a transparent ground; x0 is the
// torso's left edge in pixels.
Image Figure(int width, int height, int x0);

// Material option values by entry.
enum Material : int {
  kNone = 0,
  kAuto,
  kFragment,
  kSolid,
  kLeafPaper,
  kWater,
  kViscous,
  kGasFire,
  kLight,
  kSparks,
  kSandDust,
  kDigital
};

class DebrisRig {
 public:
  DebrisRig(int width, int height, float material, float amount = 0.8f);
  bool Ok() const { return rig_.Ok(); }
  orvo::test::DirectRig& Rig() { return rig_; }
  DebrisSystem& System() { return rig_.Effect().Debris(); }
  void Set(const char* name, float value) { rig_.Set(name, value); }

  // One frame at the next host time (time advances by step seconds).
  FFResult Frame(const Image& input);
  // Frames of the figure sweeping left and right by speed pixels per frame.
  void Moving(int frames, int speed = 3);
  // Frames of the figure standing where the sweep left it.
  void Still(int frames);
  Image Output() const { return rig_.Output(); }

  Pieces ReadPieces();
  void WritePieces(const Pieces& pieces);  // into the current rows

  double time = 10.0;
  double step = 1.0 / 60.0;
  int figureX = 0;

 private:
  orvo::test::DirectRig rig_;
  int width_, height_;
  int direction_ = 1;
};

// Every pixel valid premultiplied colour (rgb <= a).
bool ValidPremultiplied(const Image& image);

}  // namespace orvo::debris::test
