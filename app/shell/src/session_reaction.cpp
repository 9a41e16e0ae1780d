#include <diro/shell/session_reaction.h>

namespace diro::shell {
namespace {

bool transient(DiroAuthStatus status) {
  return status == DiroAuthStatus::restoring || status == DiroAuthStatus::busy;
}

}  // namespace

DiroSessionReactionTracker::DiroSessionReactionTracker(DiroAuthStatus status,
                                                       std::optional<std::string> uid)
    : lastStatus_(status) {
  if (status == DiroAuthStatus::signedIn && uid && !uid->empty()) signedInUid_ = std::move(uid);
}

DiroSessionReaction DiroSessionReactionTracker::next(DiroAuthStatus status,
                                                     const std::optional<std::string>& uid) {
  DiroSessionReaction reaction;
  const bool hasUser = uid && !uid->empty();
  const bool sameUserAsSignedIn = hasUser && signedInUid_ == uid;

  if (status != lastStatus_) {
    const DiroAuthStatus previous = lastStatus_;
    lastStatus_ = status;
    if (status == DiroAuthStatus::signedIn) {
      if (sameUserAsSignedIn && transient(previous)) {
        // A refresh of the session that was already open: nothing to announce.
      } else if (previous == DiroAuthStatus::restoring) {
        reaction.sound = sound::DiroOsSoundEvent::sessionUnlocked;
      } else {
        reaction.sound = sound::DiroOsSoundEvent::authenticationSucceeded;
      }
    } else if (status == DiroAuthStatus::signedOut && signedInUid_) {
      // Signed out, directly or after a failed refresh.
      reaction.sound = sound::DiroOsSoundEvent::sessionLocked;
    }
  }

  if (status == DiroAuthStatus::signedIn && hasUser) {
    // Another user: the previous user's journal must not stay open.
    if (signedInUid_ && signedInUid_ != uid) reaction.lockJournal = true;
    signedInUid_ = uid;
  } else if (transient(status) && sameUserAsSignedIn) {
    // Still the same user while the session refreshes.
  } else {
    reaction.lockJournal = true;
    if (status != DiroAuthStatus::signedIn || !hasUser) signedInUid_.reset();
  }
  return reaction;
}

}  // namespace diro::shell
