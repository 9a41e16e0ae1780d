#pragma once

// The verse-memory screen as the home opens it: the screen over a store of one account scope
// (the user id, or "signed-out"), whose milestone claims go to the backend function
// "claimRememberThatVerseMilestone" and are read back as the Rings earned.

#include <diro/bible/pages/remember_that_verse_screen.h>
#include <diro/bible/verse_memory.h>
#include <diro/bible/verse_memory_store.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::shell {

inline constexpr const char* kVerseRewardUnavailable = "The verse reward receipt is unavailable.";
inline constexpr const char* kVerseRewardInvalid = "The verse reward receipt is invalid.";

// The Rings a claim's receipt grants: its "ringsEarned", a finite number that is not negative,
// with the fraction dropped. FormatError kVerseRewardUnavailable when the receipt is not an
// object, kVerseRewardInvalid when the member is missing, not such a number, or too large to
// count.
long long verseRewardOfReceipt(const platform::Json& receipt);

// Claims one milestone of `verse` through `call` (a backend function call for the account
// the screen belongs to); the call's own failures reach the caller unchanged.
using DiroCallableCall = std::function<platform::Task<platform::Json>(std::string name, platform::Json data)>;
platform::Task<long long> claimRememberThatVerseReward(DiroCallableCall call, bible::RememberedVerse verse,
                                                      bible::VerseMemoryLevel level, int repetitions);

namespace detail {
// Holds the store so that it is made before the screen and goes after it.
struct VerseMemoryStoreHolder {
  VerseMemoryStoreHolder(std::string scope, bible::RememberThatVerseRewardClaim claim)
      : store(std::move(scope)), claim(std::move(claim)) {}
  bible::RememberThatVerseStore store;
  bible::RememberThatVerseRewardClaim claim;
};
}  // namespace detail

// The screen with a store of its own for `scope`.
class DiroHomeVerseMemoryScreen : private detail::VerseMemoryStoreHolder, public bible::RememberThatVerseScreen {
 public:
  DiroHomeVerseMemoryScreen(std::string scope, bible::RememberThatVerseRewardClaim claim)
      : detail::VerseMemoryStoreHolder(std::move(scope), std::move(claim)),
        bible::RememberThatVerseScreen(store, detail::VerseMemoryStoreHolder::claim) {}

  const bible::RememberThatVerseStore& verseStore() const { return store; }
  // What the screen claims its milestones with.
  const bible::RememberThatVerseRewardClaim& rewardClaim() const { return claim; }
};

}  // namespace diro::shell
