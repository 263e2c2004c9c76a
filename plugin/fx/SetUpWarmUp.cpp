// What GL set-up makes ahead of the first frame: the instance's field targets,
// and the field programs' first draws, where a driver that compiles machine
// code at a program's first draw on the drawing thread (llvmpipe) would spend
// most of the first frame otherwise.
#include "fx/FXBase.h"
#include "fx/FrameLayout.h"
#include "fx/HostGLState.h"
#include "gl/GL.h"

// The targets are made at the set-up viewport's analysis size; a first frame
// of that size finds them made and cleared, as it would have made them. The
// host's switches come back here, its bindings when set-up ends
// (gl/SetUpBindings.h).
void FXBase::PrepareAtSetUp() {
  orvo::fx::NeutralHostState neutral(passThroughBlend_);
  const int fieldHeight = orvo::fx::FieldHeightFor(Viewport().width, Viewport().height);
  if (fields_->EnsureFieldTargets(orvo::fx::kFieldWidth, fieldHeight) && readiness_.Ahead() &&
      !fields_->MaskAndMotionProgramsDrawn())
    WarmFieldPrograms(fieldHeight);
}

// A throwaway field set of the same size runs the first part of the "fields"
// group once on a transparent input of the host's usual format (RGBA8,
// linear, clamped): its programs are the instance's own, shared through the
// program cache, so the code the driver compiles now is the code the first
// frame draws with, while the instance's own fields stay as made. The physics
// programs are left to the first frame, which then compiles them and its main
// program: the two calls share the group's first draws. The throwaway's
// targets go with it.
void FXBase::WarmFieldPrograms(int fieldHeight) {
  orvo::fx::FirstDrawInputs& inputs = readiness_.Inputs();
  if (!inputs.Ensure()) return;
  orvo::fields::AnalysisFields warm(motionEnabled_, genericInertia_);
  if (warm.Init() && warm.EnsureFieldTargets(orvo::fx::kFieldWidth, fieldHeight)) {
    orvo::fields::FieldsInputs in;
    in.frameInput = inputs.ColourPlaceholder();
    in.hostTime = HostTime();
    warm.RunMaskAndMotion(in, quad_);
  }
  warm.ReleasePrograms();
  warm.ReleaseTargets();
}
