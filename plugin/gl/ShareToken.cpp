#include "gl/ShareToken.h"

#include "gl/GL.h"
#include "platform/Platform.h"

namespace orvo::gl {
namespace {
// Host calls run one at a time under the process lock; thread-local storage
// would tie the library to the dynamic loader's TLS entry point.
const GuestCall* innermost = nullptr;
bool innermostOwn = true;
}  // namespace

std::shared_ptr<ShareToken> ShareToken::Make() {
  if (!platform::CurrentGLContext()) return nullptr;
  GLsync sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (!sync) return nullptr;
  return std::shared_ptr<ShareToken>(new ShareToken(sync));
}

ShareToken::~ShareToken() {
  if (sync_ && MayDeleteHere() && VisibleHere()) glDeleteSync(static_cast<GLsync>(sync_));
}

bool ShareToken::VisibleHere() const {
  return sync_ && platform::CurrentGLContext() &&
         glIsSync(static_cast<GLsync>(sync_)) == GL_TRUE;
}

GuestCall::GuestCall(std::shared_ptr<ShareToken> token, bool currentIsOwn)
    : token_(std::move(token)), outerOwn_(innermostOwn), outer_(innermost) {
  innermost = this;
  innermostOwn = currentIsOwn;
}

GuestCall::~GuestCall() {
  innermost = outer_;
  innermostOwn = outerOwn_;
}

std::shared_ptr<ShareToken> GuestCall::Token() {
  return innermost ? innermost->token_ : nullptr;
}

bool MayDeleteHere() { return innermostOwn; }

}  // namespace orvo::gl
