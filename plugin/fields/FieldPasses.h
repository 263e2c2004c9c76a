// The full-screen passes of the analysis fields, one function per pass (each
// defined in its own file beside its fragment program). Each draws one quad
// into the given target and leaves every binding as it found it, with
// GL_TEXTURE0 active and no program current.
#pragma once

#include "gl/RenderTarget.h"
#include "gl/ScreenQuad.h"
#include "gl/ShaderProgram.h"

namespace orvo::fields {

struct MaskPassValues {
  unsigned input = 0;  // the frame input (premultiplied RGBA)
  float maxUV[2] = {1.f, 1.f};
  float fieldTexel[2] = {1.f, 1.f};
  float maskMode = 0.f;  // 0 alpha, 1 luma key, 2 whole frame
  float lumaKey = 0.12f;
};
void DrawMaskPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                  const gl::RenderTarget& rawField, const MaskPassValues& values);

// Both blur directions: horizontal from the raw field into the scratch, then
// vertical from the scratch back into the raw field.
void DrawBlurPasses(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                    const gl::RenderTarget& rawField, const gl::RenderTarget& scratch);

// The mask field's smoothing (raw field of this frame over the smoothed field
// of the previous one) and the input stabiliser (the host's input over the
// previous stabilised frame), each with its own program.
struct TemporalBlendValues {
  unsigned current = 0;   // this frame's texture
  unsigned previous = 0;  // the blend's result of the previous frame
  float amin = 1.f;       // the smallest weight of the current frame
  bool warm = false;      // false: no previous result yet, take the current frame
};
void DrawTemporalBlendPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                           const gl::RenderTarget& target, const TemporalBlendValues& values);

struct RevealHistoryValues {
  unsigned current = 0;   // stabilised frame just written
  unsigned previous = 0;  // stabilised frame before it
  unsigned history = 0;   // previous history
  float texel[2] = {1.f, 1.f};
  float threshold = 0.074f;
  float decay = 0.92f;  // per frame
  bool warm = false;
};
void DrawRevealHistoryPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                           const gl::RenderTarget& target, const RevealHistoryValues& values);

struct MotionFieldValues {
  unsigned input = 0;     // the frame input
  unsigned previous = 0;  // previous motion field
  float maxUV[2] = {1.f, 1.f};
  float fieldTexel[2] = {1.f, 1.f};
  float sens = 0.5f;
  float decay = 0.9f;  // per frame
  bool warm = false;
};
void DrawMotionFieldPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                         const gl::RenderTarget& target, const MotionFieldValues& values);

// The physics window's gradient and time terms per texel, into a target four
// texels larger than the field on every side.
struct PhysicsTermsValues {
  unsigned maskField = 0;    // this frame's smoothed mask field
  unsigned springField = 0;  // written in the previous frame (holds its signal)
  float fieldTexel[2] = {1.f, 1.f};
  float dt = 1.f / 60.f;
};
constexpr int kPhysicsTermsMargin = 4;  // texels on every side of the field
void DrawPhysicsTermsPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                          const gl::RenderTarget& terms, const PhysicsTermsValues& values);

struct PhysicsValues {
  unsigned maskField = 0;
  unsigned physField = 0;    // written in the previous frame
  unsigned springField = 0;  // written in the previous frame
  unsigned windowTerms = 0;  // this frame's DrawPhysicsTermsPass target
  float fieldTexel[2] = {1.f, 1.f};
  float dt = 1.f / 60.f;
  bool warm = false;
  float inertia = 1.f;
};
// One draw into a framebuffer of PhysicsFramebuffers: the spring target on
// attachment 0, the physics field target on attachment 1; width x height texels.
void DrawPhysicsPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad, unsigned framebuffer,
                     int width, int height, const PhysicsValues& values);

void DrawInertiaPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                     const gl::RenderTarget& target, unsigned physField, float aspYX);

}  // namespace orvo::fields
