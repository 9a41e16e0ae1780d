#pragma once

// What the root does when the session changes: which OS sound it plays and whether it locks
// the journal. A routine token refresh goes from signedIn through restoring (or busy) back to
// signedIn for the same user; that is neither an unlock nor a sign-in, and it must not lock
// the journal. A change of user and signing out are reacted to.

#include <diro/shell/shell_session.h>
#include <diro/sound/os_sound_event.h>

#include <optional>
#include <string>

namespace diro::shell {

struct DiroSessionReaction {
  std::optional<sound::DiroOsSoundEvent> sound;
  bool lockJournal = false;
};

class DiroSessionReactionTracker {
 public:
  DiroSessionReactionTracker(DiroAuthStatus status, std::optional<std::string> uid);

  // The reaction to the session now being `status` with `uid`.
  DiroSessionReaction next(DiroAuthStatus status, const std::optional<std::string>& uid);

 private:
  DiroAuthStatus lastStatus_;
  // The user that was signed in last, kept through the transient restoring and busy states.
  std::optional<std::string> signedInUid_;
};

}  // namespace diro::shell
