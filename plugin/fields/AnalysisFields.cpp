// Lifetime of the analysis fields: program compilation at GL set-up, the GL
// clean-up, and the outputs handed to the main pass.
#include "fields/AnalysisFields.h"

#include "fields/FieldProgramTexts.h"
#include "fields/FrameTiming.h"
#include "orvo_core_texts.h"

namespace orvo::fields {

// Sets up and tears down the analysis fields and hands their textures to later passes. Programs()
// is the one table of shader programs: Init() walks it to compile and ReleasePrograms() walks it
// again to free, so both follow a single list. Targets are released separately, together with the
// counters and flags that describe their contents. The accessors at the end read the state the
// passes left behind.
AnalysisFields::AnalysisFields(bool motionEnabled, bool genericInertia)
    : motionEnabled_(motionEnabled), genericInertia_(genericInertia), frameDt_(kDefaultFrameDt) {}

// GL names are released in Release(), with the context current.
AnalysisFields::~AnalysisFields() = default;

// Every program of the fields, in the order GL set-up compiles them; the
// full-resolution history is built on first use instead.
std::vector<AnalysisFields::ProgramSlot> AnalysisFields::Programs() {
  // Each row gives the program, its fragment text, whether set-up compiles it, and its sampler
  // units. Row order matters, because Init() finds its hook point by the physics-terms row. With
  // motion or generic inertia off, the row stays but its flag is false.
  return {{&maskProgram_, MaskFragment(), true, {{"inputTexture", 0}}},
          {&blurProgram_, glsl::kFieldBlurFS, true, {{"src", 0}}},
          {&smoothingProgram_, glsl::kMaskSmoothFS, true, {{"curTex", 0}, {"prevTex", 1}}},
          {&stabiliserProgram_, glsl::kStabiliserFS, true, {{"inputTexture", 0}, {"prevTex", 1}}},
          {&motionProgram_, MotionFieldFragment(), motionEnabled_,
           {{"inputTexture", 0}, {"prevTex", 1}}},
          {&physicsTermsProgram_, glsl::kPhysicsTermsFS, true, {{"fieldTex", 0}, {"physVTex", 1}}},
          {&physicsProgram_, PhysicsFragment(), true,
           {{"fieldTex", 0}, {"physTex", 1}, {"physVTex", 2}, {"termsTex", 3}}},
          {&inertiaProgram_, glsl::kInertiaFS, genericInertia_, {{"physTex", 0}}},
          {&historyProgram_, RevealHistoryFragment(), false,
           {{"curTex", 0}, {"prevTex", 1}, {"histTex", 2}}}};
}

// The hook is tested before the atSetUp skip and matches one row, so it runs once, even when
// motion is disabled. An empty function is passed over.
bool AnalysisFields::Init(const std::function<bool()>& beforePhysics) {
  for (const ProgramSlot& slot : Programs()) {
    // The framework's memory programs are compiled between motion and physics.
    if (slot.program == &physicsTermsProgram_ && beforePhysics && !beforePhysics()) return false;
    if (!slot.atSetUp) continue;
    // The first failure ends the walk, and programs compiled before it stay until
    // ReleasePrograms().
    if (!slot.program->Compile(glsl::kPassVS, nullptr, slot.fragment)) return false;
    // Sampler uniforms belong to the linked program, so they can only be set after Compile() and
    // then persist across draws.
    gl::SetSamplerUnits(*slot.program, slot.samplers);
  }
  return true;
}

void AnalysisFields::ReleaseFieldSet() {
  rawField_.Release();
  blurScratch_.Release();
  smoothedPair_.Release();
  motionPair_.Release();
  physPair_.Release();
  springPair_.Release();
  physicsFramebuffers_.Release();
  windowTerms_.Release();
  inertiaField_.Release();
  fieldWidth_ = fieldHeight_ = 0;
}

void AnalysisFields::Release() {
  ReleasePrograms();
  ReleaseTargets();
}

// Ignores atSetUp, so a history program built later is released too.
void AnalysisFields::ReleasePrograms() {
  for (const ProgramSlot& slot : Programs()) slot.program->Release();
}

void AnalysisFields::ReleaseTargets() {
  ReleaseFieldSet();
  stabPair_.Release();
  historyPair_.Release();
  stabWidth_ = stabHeight_ = 0;
  stabActive_ = histActive_ = false;
  historyProgramFailed_ = false;
  // The warm counts described textures that are now gone, so they restart from zero.
  maskWarm_ = motionWarm_ = physWarm_ = stabWarm_ = histWarm_ = 0;
  // Zero could be a real host time, hence a negative marker.
  lastFrameTime_ = -1.0;
  inertiaPreRan_ = false;
}

unsigned AnalysisFields::MaskFieldTexture() const { return smoothedPair_.Newest().Texture(); }
unsigned AnalysisFields::MotionFieldTexture() const {
  return motionEnabled_ ? motionPair_.Newest().Texture() : 0;
}
unsigned AnalysisFields::PhysFieldTexture() const { return physPair_.Newest().Texture(); }
unsigned AnalysisFields::RevealFieldTexture() const {
  // Tests that the targets exist, not histActive_, so a name can be returned while the history is
  // inactive.
  return historyPair_.BothExist() ? historyPair_.Newest().Texture() : 0;
}
unsigned AnalysisFields::InertiaFieldTexture() const { return inertiaField_.Texture(); }
bool AnalysisFields::InertiaPreRanThisFrame() const { return inertiaPreRan_; }
float AnalysisFields::FrameDt() const { return frameDt_; }
int AnalysisFields::FieldWidth() const { return fieldWidth_; }
int AnalysisFields::FieldHeight() const { return fieldHeight_; }
bool AnalysisFields::MotionEnabled() const { return motionEnabled_; }
bool AnalysisFields::GenericInertia() const { return genericInertia_; }

}  // namespace orvo::fields
