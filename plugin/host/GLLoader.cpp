#include "host/GLLoader.h"

#include "gl/GL.h"

namespace orvo::host {
namespace {
// Only success is kept: a host that instantiates before its 4.1 context is
// current (or with an older one) gets another try at the next instantiation.
bool loaded = false;
// GL keeps at most one pending error per kind, so a handful of reads empties
// the queue; a lost context may answer every read with an error.
constexpr int kMaxErrorReads = 16;
}  // namespace

bool GlewResultUsable(unsigned glewResult, bool hasVersion41) {
  if (!hasVersion41) return false;
  return glewResult == GLEW_OK || glewResult == GLEW_ERROR_NO_GLX_DISPLAY;
}

int DrainGLErrors(int maxReads) {
  int read = 0;
  while (read < maxReads && glGetError() != GL_NO_ERROR) ++read;
  return read;
}

bool LoadGLEntryPoints() {
  if (loaded) return true;
  const GLenum result = glewInit();
  loaded = GlewResultUsable(result, GLEW_VERSION_4_1 != 0);
  // glewInit may leave an error behind on core contexts; do not hand it on.
  if (loaded) DrainGLErrors(kMaxErrorReads);
  return loaded;
}

}  // namespace orvo::host
