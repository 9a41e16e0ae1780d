/*
 * Opens a website link on behalf of one account, and checks that this account is signed in both
 * before the opener runs and after it finishes.
 */
#include <diro/accounts/ostrel_source_route.h>

#include <diro/accounts/ostrel_internet_reply.h>
#include <diro/platform/errors.h>

namespace diro::accounts {

namespace {

bool ownerSignedIn(const std::string& ownerUid, const OstrelSourceRoute::CurrentUser& currentUser) {
  // An empty owner id never matches, even if the current user's id is empty too.
  if (ownerUid.empty() || !currentUser) return false;
  const std::optional<std::string> now = currentUser();
  return now && *now == ownerUid;
}

platform::Task<void> openFor(std::string ownerUid, OstrelSourceRoute::CurrentUser currentUser,
                             OstrelSourceRoute::Opener opener, std::string link) {
  const OstrelWebsiteUri address = ostrelWebsiteUrl(link);
  if (!opener || !ownerSignedIn(ownerUid, currentUser)) throw StateError("Remote source browsing is unavailable.");
  platform::Task<void> opening = opener(address.url);
  co_await std::move(opening);
  // The account can change during the wait. The opener has already run by then, so this reports
  // the change without undoing the opening.
  if (!ownerSignedIn(ownerUid, currentUser)) throw StateError("Account changed.");
}

}  // namespace

OstrelSourceRoute::OstrelSourceRoute(std::string ownerUid, CurrentUser currentUser, Opener opener)
    : ownerUid_(std::move(ownerUid)), currentUser_(std::move(currentUser)), opener_(std::move(opener)) {}

platform::Task<void> OstrelSourceRoute::open(std::string link) const {
  return openFor(ownerUid_, currentUser_, opener_, std::move(link));
}

}  // namespace diro::accounts
