#pragma once

// OstrelSourceRoute: opens a source link that an assistant's page cites (a website behind an
// answer) for the user who owns that page. The link must be a website link
// (`ostrelWebsiteUrl`); the opener runs only while the owner is the signed-in user; and a change
// of user while it runs is reported as "Account changed." even when the link opened, so the
// caller goes on for nobody else. Without an opener, an owner, or the owner signed in, the
// route opens nothing: "Remote source browsing is unavailable.".
//
//   OstrelSourceRoute route(ownerUid, [&] { return auth.uid(); });   // no opener
//   co_await route.open("https://example.org/paper");                // StateError, see above

#include <diro/platform/task.h>

#include <functional>
#include <optional>
#include <string>

namespace diro::accounts {

class OstrelSourceRoute {
 public:
  // The signed-in user's id, or none when nobody is signed in.
  using CurrentUser = std::function<std::optional<std::string>()>;
  // Opens a checked website address; completes once the link has been opened.
  using Opener = std::function<platform::Task<void>(std::string)>;

  OstrelSourceRoute(std::string ownerUid, CurrentUser currentUser, Opener opener = {});

  const std::string& ownerUid() const { return ownerUid_; }

  // Checks the link (FormatError "Invalid website link.") and opens it as described above.
  // The route's parts are copied into the wait: the route itself may go meanwhile.
  platform::Task<void> open(std::string link) const;

 private:
  std::string ownerUid_;
  CurrentUser currentUser_;
  Opener opener_;
};

}  // namespace diro::accounts
