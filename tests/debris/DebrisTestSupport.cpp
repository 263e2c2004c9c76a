/*
 * Feeds the effect a synthetic figure frame by frame and gives tests access to the debris state on
 * the GPU. The rig keeps the figure's position, its direction and the time between calls, so each
 * Moving or Still call continues where the last one ended. Both draw the figure and pass it
 * through Frame, which renders it and advances the clock. ReadPieces and WritePieces convert
 * between the state textures, one texel per piece, and plain structures.
 */
#include "DebrisTestSupport.h"

#include <algorithm>

#include "gl/GL.h"
#include "support/GLTestContext.h"

namespace orvo::debris::test {

// Draws an opaque torso with a square head on a transparent ground. At 96 x 24 with x0 = 32 the
// torso covers columns 32 to 50 and rows 2 to 13, and the 9-pixel head starts at (36, 14). Parts
// beyond the left or right border are cut off.
Image Figure(int width, int height, int x0) {
  Image image = Image::Filled(width, height, 0, 0, 0, 0);
  const int torsoW = width / 5, torsoH = height / 2;
  const int y0 = height / 10;
  for (int y = y0; y < y0 + torsoH && y < height; ++y)
    for (int x = std::max(0, x0); x < std::min(width, x0 + torsoW); ++x) {
      std::uint8_t* p = image.At(x, y);
      // The colours vary with position, so that patches from different places differ; the
      // remainders keep each channel within a byte.
      p[0] = static_cast<std::uint8_t>(120 + (x * 7) % 130);
      p[1] = static_cast<std::uint8_t>(200 - (y * 5) % 120);
      p[2] = static_cast<std::uint8_t>(60 + ((x + y) * 3) % 90);
      p[3] = 255;
    }
  const int head = torsoW / 2;
  image.FillRect(std::max(0, x0 + head / 2), y0 + torsoH, std::min(width, x0 + head / 2 + head),
                 std::min(height, y0 + torsoH + head), 250, 220, 180, 255);
  return image;
}

DebrisRig::DebrisRig(int width, int height, float material, float amount)
    : rig_(width, height), width_(width), height_(height) {
  // A rig that failed to start keeps its parameters unset, so tests check Ok() first.
  if (!rig_.Ok()) return;
  rig_.Set("Scope", 1.0f);  // "Person": the mask follows the figure's alpha
  rig_.Set("Material", material);
  rig_.Set("Debris", amount);
  figureX = width / 3;
}

FFResult DebrisRig::Frame(const Image& input) {
  const FFResult result = rig_.Render(input, time);
  time += step;
  return result;
}

void DebrisRig::Moving(int frames, int speed) {
  for (int k = 0; k < frames; ++k) {
    figureX += direction_ * speed;
    // The turn takes effect on the next step, so the figure may overstep by one: at width 96 and
    // speed 1 it reaches 58, then goes back to 57.
    if (figureX > width_ * 3 / 5 || figureX < width_ / 5) direction_ = -direction_;
    Frame(Figure(width_, height_, figureX));
  }
}

void DebrisRig::Still(int frames) {
  for (int k = 0; k < frames; ++k) Frame(Figure(width_, height_, figureX));
}

Pieces DebrisRig::ReadPieces() {
  Pieces pieces(kPieceCount);
  for (int r = 0; r < kStateRowCount; ++r) {
    const std::vector<float> row =
        orvo::test::ReadPixelsRGBA<float>(System().Row(r).Framebuffer(), kPieceCount, 1);
    for (int i = 0; i < kPieceCount; ++i) {
      // Row r fills member s0 to s3; any row from 3 up lands in s3, so a further state row would
      // need a branch here and in WritePieces.
      std::array<float, 4>& dst = r == 0   ? pieces[i].s0
                                  : r == 1 ? pieces[i].s1
                                  : r == 2 ? pieces[i].s2
                                           : pieces[i].s3;
      // Four floats belong to each piece: piece 5 starts at float 20.
      std::copy_n(&row[static_cast<std::size_t>(i) * 4], 4, dst.begin());
    }
  }
  return pieces;
}

void DebrisRig::WritePieces(const Pieces& pieces) {
  for (int r = 0; r < kStateRowCount; ++r) {
    std::vector<float> row(static_cast<std::size_t>(kPieceCount) * 4);
    for (int i = 0; i < kPieceCount; ++i) {
      const std::array<float, 4>& src = r == 0   ? pieces[i].s0
                                        : r == 1 ? pieces[i].s1
                                        : r == 2 ? pieces[i].s2
                                                 : pieces[i].s3;
      std::copy(src.begin(), src.end(), &row[static_cast<std::size_t>(i) * 4]);
    }
    glBindTexture(GL_TEXTURE_2D, System().Row(r).Texture());
    // This replaces texels in storage that already exists, so the state textures must have been
    // made before pieces are written.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPieceCount, 1, GL_RGBA, GL_FLOAT, row.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }
}

// Premultiplied colour cannot exceed its alpha: (200, 0, 0, 128) fails, while an empty image
// passes.
bool ValidPremultiplied(const Image& image) {
  for (std::size_t k = 0; k < image.rgba.size(); k += 4) {
    const std::uint8_t a = image.rgba[k + 3];
    if (image.rgba[k] > a || image.rgba[k + 1] > a || image.rgba[k + 2] > a) return false;
  }
  return true;
}

}  // namespace orvo::debris::test
