// The tile bins of the compositing: each pixel visits only the pieces binned
// to its tile, and the picture is bit-identical to visiting all 96. Pieces are
// written straight into the state rows, so that they sit where the bins are
// most easily wrong: on tile borders, large, fast, stretched, near the camera,
// and on the floor with their shadow far from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "DebrisTestSupport.h"
#include "debris/DebrisPasses.h"
#include "gl/GL.h"
#include "gl/ScopedBindings.h"
#include "gl/ScreenQuad.h"
#include "orvo_core_texts.h"
#include "support/GLTestContext.h"

namespace orvo::debris::test {
namespace {

std::string AllPiecesText() {
  std::string text = glsl::kDebrisRenderFS;
  text.insert(text.find('\n') + 1, "#define FX_TILE_BINS 0\n");
  return text;
}

// Fills an RGBA8 texture with an asymmetric pattern whose alpha varies.
void FillPattern(const gl::RenderTarget& target, int seed) {
  const int w = target.Width(), h = target.Height();
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &texels[(static_cast<std::size_t>(y) * w + x) * 4];
      const int a = ((x / 7 + y / 5 + seed) % 4 == 0) ? 0 : 128 + (x * 3 + y * 5 + seed) % 128;
      p[0] = static_cast<std::uint8_t>(((x * 11 + seed * 3) % 256) * a / 255);
      p[1] = static_cast<std::uint8_t>(((y * 13 + x) % 256) * a / 255);
      p[2] = static_cast<std::uint8_t>(((x + y * 7 + seed) % 256) * a / 255);
      p[3] = static_cast<std::uint8_t>(a);
    }
  }
  glBindTexture(GL_TEXTURE_2D, target.Texture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

// 96 pieces from a seed: most alive, a few dead; a third centred exactly on
// tile borders of the output, some large, some fast, some lying on the floor.
Pieces MakePieces(unsigned seed, int outWidth, int outHeight, float aspect) {
  std::mt19937 random(seed);
  auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  Pieces pieces(kPieceCount);
  for (int i = 0; i < kPieceCount; ++i) {
    Piece& p = pieces[i];
    const int kind = i % 6;
    float x = uniform(-0.15f, 1.15f), y = uniform(-0.1f, 1.25f);
    float size = uniform(0.002f, 0.04f);
    float z = uniform(-0.3f, 0.6f);
    float vx = uniform(-0.6f, 0.6f), vy = uniform(-0.6f, 0.6f);
    if (kind == 0 || kind == 3) {
      // The centre on a tile corner of the output: where the piece's P centre
      // (z 0) falls exactly between two tiles.
      x = static_cast<float>(kTilePixels * static_cast<int>(uniform(0.f, outWidth / 16.f))) /
          static_cast<float>(outWidth);
      y = static_cast<float>(kTilePixels * static_cast<int>(uniform(0.f, outHeight / 16.f))) /
          static_cast<float>(outHeight);
      z = 0.0f;
    } else if (kind == 1) {
      size = uniform(0.06f, 0.2f);  // large
      z = uniform(-1.1f, -0.5f);    // near the camera: drawn up to 5.7 times larger
    } else if (kind == 2) {
      y = uniform(0.0f, 0.22f);  // on or just above the floor: a wide shadow
      size = uniform(0.03f, 0.12f);
      vx = vy = 0.0f;
    } else if (kind == 4) {
      vx = uniform(-4.0f, 4.0f), vy = uniform(-4.0f, 4.0f);  // fast: stretched and blurred
    }
    const float life = i % 17 == 5 ? 0.0f : i % 13 == 4 ? -0.3f : uniform(0.02f, 1.0f);
    p.s0 = {x, y, vx, vy};
    p.s1 = {life, 1.0f, uniform(-3.0f, 3.0f), uniform(-5.0f, 5.0f)};
    p.s2 = {size, uniform(0.0f, 97.0f), 0.0f, uniform(0.6f, 1.4f)};
    p.s3 = {z, 0.0f, uniform(-3.2f, 3.2f), 0.0f};
    (void)aspect;
  }
  return pieces;
}

class TileBins : public orvo::test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    ASSERT_TRUE(quad_.Create(false));
    ASSERT_TRUE(binned_.Compile(glsl::kPassVS, nullptr, glsl::kDebrisRenderFS));
    ASSERT_TRUE(allPieces_.Compile(glsl::kPassVS, AllPiecesText()));
    ASSERT_TRUE(binner_.Compile(glsl::kPassVS, nullptr, glsl::kDebrisBinFS));
    SetCompositeSamplers(binned_);
    SetCompositeSamplers(allPieces_);
    SetTileBinSamplers(binner_);
    for (auto& row : rows_) ASSERT_TRUE(row.Create(kPieceCount, 1, GL_RGBA32F));
    ASSERT_TRUE(atlas_.Create(kAtlasWidth, kAtlasHeight, GL_RGBA8));
    FillPattern(atlas_, 3);
  }
  void TearDown() override {
    binned_.Release();
    allPieces_.Release();
    binner_.Release();
    for (auto& row : rows_) row.Release();
    atlas_.Release();
    quad_.Release();
    GLTest::TearDown();
  }

  void Write(const Pieces& pieces) {
    for (int r = 0; r < kStateRowCount; ++r) {
      std::vector<float> row(static_cast<std::size_t>(kPieceCount) * 4);
      for (int i = 0; i < kPieceCount; ++i) {
        const auto& src = r == 0   ? pieces[i].s0
                          : r == 1 ? pieces[i].s1
                          : r == 2 ? pieces[i].s2
                                   : pieces[i].s3;
        std::copy(src.begin(), src.end(), &row[static_cast<std::size_t>(i) * 4]);
      }
      glBindTexture(GL_TEXTURE_2D, rows_[r].Texture());
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPieceCount, 1, GL_RGBA, GL_FLOAT, row.data());
      glBindTexture(GL_TEXTURE_2D, 0);
    }
  }

  // The compositing into a host target larger than the output rectangle
  // (origin at (5, 3)), binned or visiting every piece; returns the host
  // target. It holds floats, so that contributions too faint for 8 bits count.
  std::vector<float> Composite(const gl::RenderTarget& fx, const MaterialPreset& preset,
                               int outWidth, int outHeight, bool binned,
                               std::vector<std::array<unsigned, 4>>* binsOut = nullptr) {
    gl::RenderTarget host, bins;
    EXPECT_TRUE(host.Create(outWidth + 10, outHeight + 7, GL_RGBA32F));
    const float aspect = static_cast<float>(fx.Width()) / static_cast<float>(fx.Height());
    CompositeValues comp;
    comp.fxTex = fx.Texture();
    comp.atlas = atlas_.Texture();
    for (int r = 0; r < kStateRowCount; ++r) comp.rows[r] = rows_[r].Texture();
    comp.aspect = aspect;
    comp.ptime = 2.37f;
    comp.lastDt = 1.0f / 60.0f;
    comp.preset = &preset;
    comp.framebuffer = host.Framebuffer();
    comp.viewport[0] = 5;
    comp.viewport[1] = 3;
    comp.viewport[2] = outWidth;
    comp.viewport[3] = outHeight;
    if (binned) {
      EXPECT_TRUE(bins.Create((outWidth + kTilePixels - 1) / kTilePixels,
                              (outHeight + kTilePixels - 1) / kTilePixels, GL_RGBA32UI));
      TileBinValues values;
      for (int r = 0; r < kStateRowCount; ++r) values.rows[r] = rows_[r].Texture();
      values.aspect = aspect;
      values.lastDt = comp.lastDt;
      values.preset = &preset;
      values.outputSize[0] = outWidth;
      values.outputSize[1] = outHeight;
      DrawTileBins(binner_, quad_, bins, values);
      comp.tileBins = bins.Texture();
      if (binsOut) {
        binsOut->assign(static_cast<std::size_t>(bins.Width()) * bins.Height(), {});
        glBindTexture(GL_TEXTURE_2D, bins.Texture());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA_INTEGER, GL_UNSIGNED_INT, binsOut->data());
        glBindTexture(GL_TEXTURE_2D, 0);
      }
    }
    {
      gl::ScopedFBOBinding bind(host.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
      glViewport(0, 0, host.Width(), host.Height());
      glClearColor(0.2f, 0.0f, 0.4f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
    DrawComposite(binned ? binned_ : allPieces_, quad_, comp);
    std::vector<float> pixels =
        orvo::test::ReadPixelsRGBA<float>(host.Framebuffer(), host.Width(), host.Height());
    host.Release();
    bins.Release();
    return pixels;
  }

  gl::ScreenQuad quad_;
  gl::ShaderProgram binned_, allPieces_, binner_;
  gl::RenderTarget rows_[kStateRowCount];
  gl::RenderTarget atlas_;
};

// Pixels whose float bits differ.
int DifferingPixels(const std::vector<float>& a, const std::vector<float>& b) {
  int count = 0;
  for (std::size_t k = 0; k < a.size(); k += 4)
    count += std::memcmp(&a[k], &b[k], 4 * sizeof(float)) != 0;
  return count;
}

struct SizeCase {
  const char* name;
  int outWidth, outHeight;
  float scale;  // render scale: the effect image is this much smaller than the output
};

// Every material (its own reach: stretch, expansion, flutter, glow, snapping)
// at several output sizes and render scales, with partial tiles at the edges.
TEST_F(TileBins, EveryMaterialComposesBitIdenticallyToVisitingAllPieces) {
  const SizeCase sizes[] = {
      {"256x144 full", 256, 144, 1.0f},
      {"203x117 at 75%", 203, 117, 0.75f},
      {"160x200 at 50%", 160, 200, 0.5f},
  };
  for (const SizeCase& s : sizes) {
    gl::RenderTarget fx;
    const int fxW = std::max(16, static_cast<int>(s.outWidth * s.scale + 0.5f));
    const int fxH = std::max(16, static_cast<int>(s.outHeight * s.scale + 0.5f));
    ASSERT_TRUE(fx.Create(fxW, fxH, GL_RGBA8));
    FillPattern(fx, 11);
    const float aspect = static_cast<float>(fxW) / static_cast<float>(fxH);
    for (int row = 0; row < kPresetCount; ++row) {
      SCOPED_TRACE(std::string(s.name) + ", preset row " + std::to_string(row));
      Write(MakePieces(100u + static_cast<unsigned>(row), s.outWidth, s.outHeight, aspect));
      std::vector<std::array<unsigned, 4>> bins;
      const auto binned =
          Composite(fx, kMaterialPresets[row], s.outWidth, s.outHeight, true, &bins);
      const auto all = Composite(fx, kMaterialPresets[row], s.outWidth, s.outHeight, false);
      EXPECT_EQ(DifferingPixels(binned, all), 0);
      // The bins narrow the work: a tile lists far fewer than the ~85 live pieces.
      double listed = 0;
      for (const auto& b : bins)
        listed += std::bitset<32>(b[0]).count() + std::bitset<32>(b[1]).count() +
                  std::bitset<32>(b[2]).count();
      EXPECT_LT(listed / static_cast<double>(bins.size()), 40.0) << "pieces per tile";
    }
    fx.Release();
  }
}

// One piece lying on the floor over a transparent effect image: its shadow
// reaches far beyond the piece's own bounding radius, fading to nothing, and
// every faint bit of it is kept.
TEST_F(TileBins, AFloorShadowIsKeptFarFromItsPiece) {
  constexpr int kW = 320, kH = 180;
  gl::RenderTarget fx;
  ASSERT_TRUE(fx.Create(kW, kH, GL_RGBA8));  // cleared: transparent
  {
    gl::ScopedFBOBinding bind(fx.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
    glViewport(0, 0, kW, kH);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  const float sizes[] = {0.01f, 0.05f};
  for (const float size : sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    Pieces pieces(kPieceCount);  // all dead
    Piece& p = pieces[37];
    p.s0 = {0.5f, 0.03f + size * 0.5f, 0.0f, 0.0f};
    p.s1 = {0.8f, 4.9f, 0.0f, 0.0f};
    p.s2 = {size, 12.0f, 0.0f, 1.0f};
    Write(pieces);
    const MaterialPreset& solid = kMaterialPresets[1];
    const auto binned = Composite(fx, solid, kW, kH, true);
    const auto all = Composite(fx, solid, kW, kH, false);
    EXPECT_EQ(DifferingPixels(binned, all), 0);
    // Six radii to the side, on the floor line (row 5 of the output
    // rectangle, which starts at (5, 3) in the host target): a faint shadow.
    const int x = 5 + static_cast<int>((0.5f + 6.0f * size * kH / kW) * kW);
    const float alpha = all[(static_cast<std::size_t>(3 + 5) * (kW + 10) + x) * 4 + 3];
    EXPECT_GT(alpha, 0.0f) << "the shadow reaches six radii";
    EXPECT_LT(alpha, 1.0f / 255.0f) << "too faint for 8 bits";
  }
  fx.Release();
}

// Through the whole frame: two instances on the same moving figure, one
// compositing with the bins and one visiting all pieces, at each render
// scale, with many live pieces written into both and more born as it moves.
TEST_F(TileBins, FramesAtEveryRenderScaleMatchTheAllPiecesComposite) {
  struct Case {
    const char* name;
    float material, renderScale;  // "Render_Scale": 1 Full, 2 75%, 3 50%
  } const cases[] = {
      {"Fragment, Full", kFragment, 1.0f},
      {"Sparks, 75%", kSparks, 2.0f},
      {"Gas Fire, 50%", kGasFire, 3.0f},
      {"Digital, 75%", kDigital, 2.0f},
  };
  constexpr int kW = 192, kH = 108;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DebrisRig binned(kW, kH, c.material, 1.0f), all(kW, kH, c.material, 1.0f);
    ASSERT_TRUE(binned.Ok() && all.Ok());
    all.System().VisitAllPiecesForTesting(true);
    for (DebrisRig* rig : {&binned, &all}) {
      rig->Set("Render_Scale", c.renderScale);
      rig->Moving(3);
      rig->WritePieces(MakePieces(7u, kW, kH, 16.0f / 9.0f));
    }
    for (int frame = 0; frame < 4; ++frame) {
      binned.Moving(1);
      all.Moving(1);
      EXPECT_EQ(orvo::test::MaxDifference(binned.Output(), all.Output()), 0) << "frame " << frame;
    }
    EXPECT_TRUE(binned.System().TileBins().Exists());
    EXPECT_FALSE(all.System().TileBins().Exists());
    int live = 0;
    for (const Piece& p : binned.ReadPieces()) live += p.Life() > 0.0f;
    EXPECT_GT(live, 60);
  }
}

}  // namespace
}  // namespace orvo::debris::test
