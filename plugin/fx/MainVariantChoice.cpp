// The main program a frame draws with: the variant of its features, whose
// flags are the CPU twins of the shader's uniform tests on the same float
// values, so that a left-out block is one that would not run.
#include <iterator>

#include "fx/FXBase.h"
#include "gl/GL.h"

orvo::fx::MainFeatures FXBase::MainFeaturesForFrame() const {
  orvo::fx::MainFeatures m;
  const orvo::fx::FrameParams& p = frame_.params;
  m.inertia = genericInertia_ && p.inertia > 0.0f;
  m.inertiaField =
      genericInertia_ && frame_.largeFrame && fields_ && fields_->InertiaPreRanThisFrame();
  m.relief = make3D_ && p.studio3D > 0.001f;
  m.reveal = p.motionReveal;
  // Written as the shader's early return is, so that NaN keeps the block.
  m.volume = !p.hasVolume3D || !(p.volume3D <= 0.001f);
  return m;
}

// A variant another instance of the context has drawn is taken up at once:
// it compiles nothing. One not drawn yet in the context would make the driver
// compile it on this frame; where the full program has been drawn it draws in
// its place (the same pixels) and the variant is left to the readiness. Where
// it has not (an instance's first frame, or compiling ahead off) the frame
// compiles its own variant: the one main program it needs.
orvo::gl::ShaderProgram& FXBase::MainProgramForFrame() {
  const orvo::fx::MainFeatures features = MainFeaturesForFrame();
  orvo::gl::ShaderProgram* variant = mainVariants_.Warm(features);
  const auto fullText = [this] { return MainFragmentText(); };
  if (!variant && mainVariants_.DrawnInContext(features, VertexShaderText(), fullText)) {
    variant = mainVariants_.Program(features, VertexShaderText(), fullText);
  } else if (!variant && readiness_.Ahead() && shader_.Drawn() && mainVariants_.Cold(features)) {
    readiness_.NoteColdVariant(features);
  } else if (!variant) {
    variant = mainVariants_.Program(features, VertexShaderText(), fullText);
  }
  orvo::gl::ShaderProgram& program = variant ? *variant : shader_;
  // A parameter the host animates continuously moves every frame; only the
  // first frame of a move is kept free of start-up work.
  const bool moved = FrameMoved();
  const bool moveStarts = moved && !previousFrameMoved_;
  previousFrameMoved_ = moved;
  readiness_.PlanFrame(
      moved, moveStarts,
      features.Index() == lastVariant_ && frame_.path == lastPath_ && program.Drawn());
  lastVariant_ = features.Index();
  lastPath_ = frame_.path;
  glUseProgram(program.Name());
  if (variant) {
    SendDefaultUniforms(*variant);
    SendParams(*variant);
  }
  return program;
}

bool FXBase::FrameMoved() {
  const auto& params = Params();
  const float sizes[] = {static_cast<float>(frame_.outWidth), static_cast<float>(frame_.outHeight),
                         static_cast<float>(frame_.input.Width),
                         static_cast<float>(frame_.input.Height)};
  bool moved = lastParamValues_.size() != params.size() + std::size(sizes);
  lastParamValues_.resize(params.size() + std::size(sizes));
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    moved = moved || sizes[i] != lastParamValues_[params.size() + i];
    lastParamValues_[params.size() + i] = sizes[i];
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const float value = params[i]->StoredValue();
    moved = moved || !(value == lastParamValues_[i]);
    lastParamValues_[i] = value;
  }
  return moved;
}
