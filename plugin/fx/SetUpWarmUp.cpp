// What GL set-up makes ahead of the first frame: the instance's field targets,
// and the field programs' first draws, where a driver that compiles machine
// code at a program's first draw on the drawing thread (llvmpipe) would spend
// most of the first frame otherwise.
#include "fx/FXBase.h"
#include "fx/FrameDecisions.h"
#include "fx/HostGLState.h"
#include "gl/GL.h"

// The targets are made at the set-up viewport's analysis size; a first frame
// of that size finds them made and cleared, as it would have made them. The
// host's switches come back here, its bindings when set-up ends
// (gl/SetUpBindings.h).
void FXBase::PrepareAtSetUp() {
  orvo::fx::NeutralHostState neutral;
  const int fieldHeight = orvo::fx::FieldHeightFor(Viewport().width, Viewport().height);
  if (fields_->EnsureFieldTargets(orvo::fx::kFieldWidth, fieldHeight) && readiness_.Ahead() &&
      !fields_->FieldProgramsDrawn())
    WarmFieldPrograms(fieldHeight);
}

// A throwaway field set of the same size runs the "fields" group once on a
// transparent stand-in input of the host's usual format (RGBA8, linear,
// clamped): its programs are the instance's own, shared through the program
// cache, so the code the driver compiles now is the code the first frame
// draws with, while the instance's own fields stay as made. The throwaway's
// targets go with it.
void FXBase::WarmFieldPrograms(int fieldHeight) {
  orvo::fx::StandInInputs& standIns = readiness_.StandIns();
  if (!standIns.Ensure()) return;
  orvo::fields::AnalysisFields warm(motionEnabled_, genericInertia_);
  if (warm.Init() && warm.EnsureFieldTargets(orvo::fx::kFieldWidth, fieldHeight)) {
    orvo::fields::FieldsInputs in;
    in.frameInput = standIns.ColourPlaceholder();
    in.hostTime = HostTime();
    warm.RunFields(in, quad_);
    warm.MarkFieldProgramsDrawn();
  }
  warm.ReleasePrograms();
  warm.ReleaseTargets();
}
