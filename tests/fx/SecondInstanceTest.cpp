// A second instance in a GL context where a first one has drawn frames finds
// every program it could need drawn there already: its first frame draws only
// what the frame itself needs, nothing ahead.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "gl/GL.h"
#include "support/DirectRig.h"

namespace orvo::test {
namespace {

class SecondInstance : public GLTest {};

// The primitives one frame of the rig draws, every pass and warm-up included.
GLuint PrimitivesOfOneFrame(DirectRig& rig, const Image& input, double time) {
  GLuint query = 0;
  glGenQueries(1, &query);
  glBeginQuery(GL_PRIMITIVES_GENERATED, query);
  const FFResult result = rig.Render(input, time);
  glEndQuery(GL_PRIMITIVES_GENERATED);
  GLuint primitives = 0;
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
  glDeleteQueries(1, &query);
  EXPECT_EQ(result, FF_SUCCESS);
  return primitives;
}

TEST_F(SecondInstance, ItsFirstFrameDrawsNothingAhead) {
  // The first instance plays its whole opening: the first frame, then the
  // two quiet frames that draw the stabiliser and the debris programs ahead.
  constexpr int kFirstFrames = 3;
  using Values = std::vector<std::pair<const char*, float>>;
  struct Case {
    const char* name;
    Values first;   // the first instance's values, from its first frame on
    Values second;  // the second's
  } const cases[] = {
      // Debris on from the start: the first instance's warm-up leaves debris
      // to its real frames, whose draws must count as well; a reduced scale
      // leaves the blit to them.
      {"debris from the start, then none", {{"Debris", 1.0f}, {"Material", 3.0f}}, {}},
      {"reduced scale, then debris",
       {{"Render_Scale", 3.0f}},
       {{"Debris", 1.0f}, {"Material", 3.0f}}},
  };
  const Image card = TestCard(48, 27);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = std::make_unique<DirectRig>(48, 27);
    ASSERT_TRUE(first->Ok());
    for (const auto& [name, value] : c.first) first->Set(name, value);
    for (int frame = 0; frame < kFirstFrames; ++frame)
      ASSERT_EQ(first->Render(card, frame / 60.0), FF_SUCCESS);

    // What the frame itself draws: an instance that compiles nothing ahead.
    DirectRig second(48, 27), plain(48, 27);
    ASSERT_TRUE(second.Ok() && plain.Ok());
    plain.Effect().SetWarmUps(FXBase::WarmUps::Off);
    for (const auto& [name, value] : c.second) {
      second.Set(name, value);
      plain.Set(name, value);
    }
    const GLuint opening = PrimitivesOfOneFrame(second, card, 0.0);
    EXPECT_EQ(opening, PrimitivesOfOneFrame(plain, card, 0.0));
  }
}

}  // namespace
}  // namespace orvo::test
