// Which share group a call acts for. Sync objects are shared by every context
// of a share group and known nowhere else, and their handles are addresses
// rather than small counters, so a context outside the group does not know a
// live one by chance (object numbers of textures or programs, by contrast,
// exist in almost every context). A fence made at set-up therefore tells
// whether the context current later is the instance's own or shares with it.
#pragma once

#include <memory>

namespace orvo::gl {

class ShareToken {
 public:
  // A fence in the current context; null when none is current or none can be made.
  static std::shared_ptr<ShareToken> Make();
  ShareToken(const ShareToken&) = delete;
  ShareToken& operator=(const ShareToken&) = delete;
  // Deleted where it is visible and deleting is allowed, else forgotten.
  ~ShareToken();

  // A context is current and belongs to the token's share group.
  bool VisibleHere() const;
  // Lets the fence go without a GL call (the library is being unloaded).
  void Forget() { sync_ = nullptr; }

 private:
  explicit ShareToken(void* sync) : sync_(sync) {}
  void* sync_;  // GLsync
};

// For the length of one host call (calls run one at a time): the share group the call
// acts for and whether the current context belongs to it. Where it does not
// (a tear-down with another context current, none, or a new context at a dead
// one's address) nothing is deleted: names are forgotten, never deleted by
// number in a context they do not belong to.
class GuestCall {
 public:
  GuestCall(std::shared_ptr<ShareToken> token, bool currentIsOwn);
  ~GuestCall();
  GuestCall(const GuestCall&) = delete;
  GuestCall& operator=(const GuestCall&) = delete;

  // The token of the innermost call, or null outside any.
  static std::shared_ptr<ShareToken> Token();

 private:
  std::shared_ptr<ShareToken> token_;
  bool outerOwn_;
  const GuestCall* outer_;
};

// False inside a call whose current context is not its share group's:
// deleting a name now would delete another context's object.
bool MayDeleteHere();

}  // namespace orvo::gl
