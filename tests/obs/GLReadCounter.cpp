// The counting entry points: each counts when counting is on for the calling
// thread and forwards to the GL library's own.
#include "GLReadCounter.h"

#include <GL/gl.h>
#include <dlfcn.h>

namespace orvo::test {
namespace {

// Both variables belong to the calling thread, so Start, the reads and Stop must all run on one
// thread; reads made by other threads go through uncounted.
thread_local bool tCounting = false;
thread_local long tReads = 0;

template <typename Function>
Function Next(const char* name) {
  // RTLD_NEXT searches only the libraries after the one holding this code. A lookup in the default
  // order could find the wrappers below again, and each would then call itself without end.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void Count() {
  if (tCounting) ++tReads;
}

}  // namespace

void StartCountingGLReads() {
  tReads = 0;
  tCounting = true;
}

long StopCountingGLReads() {
  tCounting = false;
  return tReads;
}

}  // namespace orvo::test

using orvo::test::Count;
using orvo::test::Next;

extern "C" {

void glGetIntegerv(GLenum name, GLint* data) {
  // The static is resolved on the first call and reused, so later reads cost no symbol lookup.
  static const auto next = Next<void (*)(GLenum, GLint*)>("glGetIntegerv");
  Count();
  next(name, data);
}

void glGetBooleanv(GLenum name, GLboolean* data) {
  static const auto next = Next<void (*)(GLenum, GLboolean*)>("glGetBooleanv");
  Count();
  next(name, data);
}

void glGetFloatv(GLenum name, GLfloat* data) {
  static const auto next = Next<void (*)(GLenum, GLfloat*)>("glGetFloatv");
  Count();
  next(name, data);
}

GLboolean glIsEnabled(GLenum capability) {
  static const auto next = Next<GLboolean (*)(GLenum)>("glIsEnabled");
  Count();
  return next(capability);
}

void glGetTexParameteriv(GLenum target, GLenum name, GLint* data) {
  static const auto next = Next<void (*)(GLenum, GLenum, GLint*)>("glGetTexParameteriv");
  Count();
  next(target, name, data);
}

}  // extern "C"
