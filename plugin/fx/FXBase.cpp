// FXBase construction, the finalise step, the opt-ins and the GL set-up and
// clean-up hooks.
#include "fx/FXBase.h"

#include <algorithm>

#include "fx/diagnostics/PassTimers.h"
#include "fx/SamplerUnits.h"
#include "fx/ShaderAssembly.h"

namespace {
// Takes its argument by value, so the replacement works on a copy: "Motion_Sens" is displayed as
// "Motion Sens" while the parameter keeps the underscored name that lookups such as GetParam use.
std::string WithBlanks(std::string name) {
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}
}  // namespace

FXBase::FXBase() {
  SetMinInputs(1);
  SetMaxInputs(1);
}

FXBase::~FXBase() = default;

// Records settings only and makes no GL call. Finalise reads them when it assembles the programs
// and builds the memories, so a later call comes too late for both.
void FXBase::EnablePre(float scale, double pixelBudget, int fixedWidth, int fixedHeight) {
  memory_.preEnabled = true;
  memory_.preScale = scale;
  memory_.prePixelBudget = pixelBudget;
  // The height counts only together with a width: 256 and 512 are stored as 256 x 512, but 0 and
  // 512 give 0 x 0, which means no fixed size. A negative width also becomes 0.
  memory_.preFixedWidth = fixedWidth > 0 ? fixedWidth : 0;
  memory_.preFixedHeight = fixedWidth > 0 ? fixedHeight : 0;
}

// Shares preEnabled with EnablePre and leaves that method's scale, budget and fixed size as they
// stand.
void FXBase::EnablePreAtInputSize(std::uint32_t internalFormat) {
  memory_.preEnabled = true;
  memory_.preAtInputSize = true;
  memory_.preFormat = internalFormat;
}

void FXBase::EnableState(float scale, int iterations) {
  memory_.stateEnabled = true;
  memory_.stateScale = scale;
  memory_.stateIterations = iterations;
}

void FXBase::EnableHistory(int count, float scale, float interval) {
  // A count of 6 is stored as 4 and -1 as 0; scale and interval are kept as given.
  memory_.historyCount = std::clamp(count, 0, 4);
  memory_.historyScale = scale;
  memory_.historyInterval = interval;
}

// Must run before Init, which fails while fields_ is null. The order inside matters: the switches
// are settled first, every parameter is added before the display names are set, and the assembly
// then reads the finished switches.
void FXBase::Finalise(const std::string& effectText, int make3D, int defaultMaterial,
                      int defaultsKind) {
  using ffglqs::ParamOption;
  using ffglqs::ParamRange;
  defaultMaterial_ = std::clamp(defaultMaterial, 0, 9);

  // Asked before the block below adds a parameter of this very name. An effect that declared its
  // own "Motion_Sens" keeps its motion parameters, and the framework adds none of the four.
  motionReveal_ = !GetParam("Motion_Sens");
  if (motionReveal_) {
    AddParam(ParamOption::Create("Motion_Mode", {"No Motion", "Motion"}, 0));
    AddParam(ParamRange::Create("Motion", 1.0f, 0.0f, 1.0f));
    AddParam(ParamRange::Create("Motion_Sens", 0.6f, 0.0f, 1.0f));
    AddParam(ParamRange::Create("Motion_Decay", 0.92f, 0.0f, 0.99f));
    motionEnabled_ = true;
  }
  genericInertia_ = orvo::fx::WantsGenericInertia(effectText);

  // Only the low byte decides: 0x101 turns the switch on, 0x100 leaves it off.
  make3D_ = (make3D & 0xFF) != 0;
  if (make3D_) AddParam(ParamRange::Create("Studio_3D", 0.0f, 0.0f, 1.0f));

  AddParam(ParamRange::Create("Debris", 0.35f, 0.0f, 1.0f));
  AddParam(ParamRange::Create("Collide", 1.0f, 0.0f, 1.0f));
  AddParam(ParamRange::Create("Ground", 1.0f, 0.0f, 1.0f));
  AddParam(ParamOption::Create("Material",
                               {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water",
                                "Viscous", "Gas Fire", "Light", "Sparks", "Sand Dust", "Digital"},
                               0));
  AddParam(ParamRange::Create("Edge_Smooth", 0.8f, 0.0f, 1.0f));
  AddParam(ParamRange::Create("Inertia", 1.0f, 0.0f, 2.0f));
  // defaultsKind picks the defaults of this option and the next: 2 gives "Full Frame" with the
  // alpha mask, 1 gives "Person" with "Luma Key", and other values give "Person" with the alpha
  // mask.
  AddParam(ParamOption::Create("Scope", {"Full Frame", "Person"}, defaultsKind == 2 ? 0 : 1));
  AddParam(ParamOption::Create("Mask_Source", {"Alpha (OrvoAlpha)", "Luma Key"},
                               defaultsKind == 1 ? 1 : 0));
  AddParam(ParamRange::Create("Luma_Key", 0.12f, 0.0f, 1.0f));
  AddParam(ParamOption::Create("Render_Scale", {"Auto", "Full", "75%", "50%"}, 0));

  // Runs after the last AddParam, so the effect's own parameters get display names as well as the
  // framework's.
  for (FFUInt32 i = 0; i < GetNumParams(); ++i)
    SetParamDisplayName(i, WithBlanks(Params()[i]->GetName()), false);

  orvo::fx::AssemblySwitches switches{};
  switches.genericInertia = genericInertia_;
  switches.make3D = make3D_;
  switches.motionReveal = motionReveal_;
  switches.preEnabled = memory_.preEnabled;
  switches.stateEnabled = memory_.stateEnabled;
  orvo::fx::AssembledTexts texts = orvo::fx::AssembleEffect(effectText, switches);
  mainSource_ = std::move(texts.mainSource);
  preSource_ = std::move(texts.preSource);
  stateSource_ = std::move(texts.stateSource);
  SetFragmentShader(mainSource_);

  // Built last because the constructor arguments are the switches settled above. A non-null
  // fields_ is also how Init knows that this method ran.
  fields_ = std::make_unique<orvo::fields::AnalysisFields>(motionEnabled_, genericInertia_);
  memories_ = std::make_unique<orvo::fx::Memories>(memory_);
}

FFResult FXBase::Init() {
  if (!fields_) return FF_FAIL;  // Finalise was never called
  orvo::fx::AssignSamplerUnits(shader_);
  contexts_.Note();
  // The memory programs go between the motion and the physics programs.
  const auto compileMemories = [this] {
    // Both memory sources get the same header and uniform declarations in front. The text is put
    // together when the callback runs, from the parameters declared by then.
    const std::string declarations = FragmentHeaderText() + UniformDeclarations(Params());
    return memories_->CompilePrograms(VertexShaderText(), declarations + stateSource_,
                                      declarations + preSource_);
  };
  if (!fields_->Init(compileMemories)) return FF_FAIL;
  // Needs a current GL context, so it is asked here and not in the constructor; Render hands the
  // stored answer to NeutralHostState on each frame.
  passThroughBlend_ = orvo::fx::PassThroughBlendShortensCompiles();
  PrepareAtSetUp();
  return FF_SUCCESS;
}

// Every program first, then every target, then the shared intermediates.
void FXBase::Clean() {
  // Null when Finalise never ran. Otherwise the objects themselves stay and give up only their
  // programs and targets, so a later Init still finds them.
  if (fields_) fields_->ReleasePrograms();
  if (memories_) memories_->ReleasePrograms();
  blitProgram_.Release();
  mainVariants_.Release();
  debris_.Release();
  readiness_.Release();
  if (fields_) fields_->ReleaseTargets();
  if (memories_) memories_->ReleaseTargets();
  orvo::fx::SharedTargetRegistry::ReleaseShared(debrisTarget_);
  orvo::fx::SharedTargetRegistry::ReleaseShared(reducedTarget_);
  perfLog_.ReleaseQueries();
  blitFailed_ = false;
  // All bits set stands for "no previous choice", the same value as at construction. With the
  // parameter values cleared too, the next set-up does not compare its first frame with one from
  // before the clean-up.
  lastVariant_ = ~std::size_t{0};
  lastParamValues_.clear();
  previousFrameMoved_ = false;
  frame_.mainWidth = frame_.mainHeight = 0;
  // What belongs to a context rather than to an instance goes with the
  // context's last instance.
  for (void* context : contexts_.LeaveAll()) orvo::fx::ProcessPassTimers().ReleaseContext(context);
}

FFResult FXBase::Render(ProcessOpenGLStruct* frame) {
  // The frame draws the same whatever drawing state the host left set (see
  // HostGLState.h); the host gets it back afterwards.
  orvo::fx::NeutralHostState neutral(passThroughBlend_);
  // Frames may come in any context that shares objects with the set-up one;
  // framebuffers and vertex arrays are made per context as they are used.
  contexts_.Note();
  orvo::gl::DeleteWaitingNames();
  readiness_.CallStarts();
  // The result is held so that CallEnds runs whatever RenderFrame returns. The host's state comes
  // back after that, when neutral goes out of scope.
  const FFResult result = RenderFrame(frame, neutral.Host());
  readiness_.CallEnds();
  return result;
}
