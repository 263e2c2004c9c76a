// The deterministic moving figure the OBS tests feed the filter: a keyed
// person-like shape (head, body, a bright band) over transparency with a
// one-pixel soft edge, swinging left and right; asymmetric so that flips show.
#pragma once

#include <cstdint>
#include <vector>

namespace orvo::test {

inline constexpr int kFigureWidth = 160;
inline constexpr int kFigureHeight = 90;

// Straight RGBA8, top row first. `variant` 1 is mirrored and recoloured.
std::vector<std::uint8_t> FigureFrame(long index, int variant = 0);

}  // namespace orvo::test
