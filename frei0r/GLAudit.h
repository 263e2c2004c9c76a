// A check for leaks that hosts never see: with ORVO_RIDEVU_GL_AUDIT naming a
// file, the module appends one line there after every instance's GL clean-up
// ("instance N") and before its context goes ("teardown N"), N being the
// number of GL objects still alive in its context.
#pragma once

namespace orvo::frei0r {

// Both do nothing unless the variable is set; they need the worker's context.
void AuditAfterInstance();
void AuditAtTearDown();

}  // namespace orvo::frei0r
