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
// host gets back every binding and switch this touches (the passes leave
// texture units and vertex arrays unbound, as frames do).
void FXBase::PrepareAtSetUp() {
  GLint activeUnit = GL_TEXTURE0, program = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  {
    orvo::fx::NeutralHostState neutral;
    const int fieldHeight = orvo::fx::FieldHeightFor(Viewport().width, Viewport().height);
    if (fields_->EnsureFieldTargets(orvo::fx::kFieldWidth, fieldHeight) &&
        warmUps_ != WarmUps::Off && !fields_->FieldProgramsDrawn())
      WarmFieldPrograms(fieldHeight);
  }
  glUseProgram(static_cast<GLuint>(program));
  glActiveTexture(static_cast<GLenum>(activeUnit));
}

// A throwaway field set of the same size runs the "fields" group once on a
// transparent stand-in input of the host's usual format (RGBA8, linear,
// clamped): its programs are the instance's own, shared through the program
// cache, so the code the driver compiles now is the code the first frame
// draws with, while the instance's own fields stay as made. The throwaway's
// targets go with it.
void FXBase::WarmFieldPrograms(int fieldHeight) {
  if (!warmUp_.Ensure()) return;
  orvo::fields::AnalysisFields warm(motionEnabled_, genericInertia_);
  if (warm.Init() && warm.EnsureFieldTargets(orvo::fx::kFieldWidth, fieldHeight)) {
    orvo::fields::FieldsInputs in;
    in.frameInput = warmUp_.ColourPlaceholder();
    in.hostTime = HostTime();
    warm.RunFields(in, quad_);
    warm.MarkFieldProgramsDrawn();
  }
  warm.ReleasePrograms();
  warm.ReleaseTargets();
}
