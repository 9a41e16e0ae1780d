// The Zezozor screen's side of a level reward: one claim at a time, the pending level and the
// status line, and the retry that carries a reward earned while signed out over to the user who
// signed in since.

#include <diro/games/zezozor/pages/zezozor_game.h>

#include <algorithm>

namespace diro::games {
namespace {

using Sentences = ZezozorOverlaySentences;
using D = ZezozorRewardDisposition;

// The claimer of a screen given none: nobody can be paid here.
platform::Task<D> rewardZezozorByDefault(std::optional<std::string>, std::string, std::string, int) {
  co_return D::signedOut;
}

}  // namespace

void ZezozorGame::attemptReward(int level, std::optional<std::string> uid) {
  if (rewardInFlight_) return;
  rewardInFlight_ = true;
  pendingRewardLevel_ = level;
  rewardStatus_ = Sentences::kBanking;
  refresh();
  lifetime_.spawn(runReward(level, std::move(uid)), "Banking a Zezozor reward");
}

platform::Task<void> ZezozorGame::runReward(int level, std::optional<std::string> uid) {
  // Everything used after the claim is copied now: the screen may be gone by then, and the
  // banked reward is still written down.
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  ZezozorClaimReward claim = claimReward_ ? claimReward_ : ZezozorClaimReward(rewardZezozorByDefault);
  platform::PreferenceStore* store = &preferences_;
  std::optional<D> disposition;
  try {
    disposition = co_await claim(uid, ZezozorRewards::kGameId, zezozorRewardEventId(level), ZezozorRewards::kRings);
    if (*disposition != D::signedOut) {
      ZezozorProgress(*store).confirmReward(level, uid);
      if (ticket.holds() && loadedUserId_ == uid) pendingRewardLevel_.reset();
    }
  } catch (...) {
    // Whatever went wrong, the level stays pending and can be retried; the error is not shown.
    disposition.reset();
  }
  if (!ticket.holds()) co_return;
  rewardInFlight_ = false;
  if (!disposition) {
    if (loadedUserId_ == uid) pendingRewardLevel_ = level;
    rewardStatus_ = Sentences::kPending;
    refresh();
    co_return;
  }
  if (loadedUserId_ == uid) {
    pendingRewardLevel_ = *disposition == D::signedOut ? std::optional<int>(level) : std::nullopt;
  }
  switch (*disposition) {
    case D::awarded: rewardStatus_ = Sentences::kSaved; break;
    case D::alreadyAwarded: rewardStatus_ = Sentences::kAlreadySaved; break;
    case D::signedOut: rewardStatus_ = Sentences::kSignInToClaim; break;
  }
  if (*disposition != D::signedOut) resumeIfEligible();
  refresh();
}

void ZezozorGame::retryPendingReward() {
  if (!pendingRewardLevel_ || rewardInFlight_) return;
  const int pending = *pendingRewardLevel_;
  const std::optional<std::string> uid = currentUserId();
  if (loadedUserId_ != uid) {
    if (loadedUserId_ || !uid) {
      // Another account (or nobody) now: show that account's own progress.
      loadProgress();
      return;
    }
    // Earned while signed out, claimed by the user who signed in since.
    progress_.adoptSignedOutPending(pending, *uid);
    loadedUserId_ = uid;
    highestLevel_ = std::max(highestLevel_, std::min(pending + 1, 100));
  }
  attemptReward(pending, uid);
}

}  // namespace diro::games
