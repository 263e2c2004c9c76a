// The deterministic moving figure the OBS tests feed the filter: a keyed
// person-like shape (head, body, a bright band) over transparency with a
// one-pixel soft edge, swinging left and right; asymmetric so that flips show.
#pragma once

#include <cstdint>
#include <vector>

namespace orvo::test {

inline constexpr int kFigureWidth = 160;
inline constexpr int kFigureHeight = 90;

// Straight RGBA8, top row first. `variant` 1 is mirrored and recoloured;
// `variant` 2 adds a warm backdrop over the top half whose alpha ramps from 0
// at the left edge to 255 at the right (a keyed picture with every alpha).
std::vector<std::uint8_t> FigureFrame(long index, int variant = 0);

// The same picture as OBS holds it: colour premultiplied by alpha (OBS's image
// source premultiplies on load, and every OBS filter hands premultiplied
// texels on). The figure source uploads this.
std::vector<std::uint8_t> FigureFrameAsObsHoldsIt(long index, int variant = 0);

// Premultiplied RGBA8 to straight and back, rounded as hostkit rounds them.
std::vector<std::uint8_t> Straight(std::vector<std::uint8_t> premultiplied);
std::vector<std::uint8_t> Premultiplied(std::vector<std::uint8_t> straight);

}  // namespace orvo::test
