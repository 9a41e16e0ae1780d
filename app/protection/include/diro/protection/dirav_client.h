#pragma once

// DiroDiravClient: the phone's side of the Dirav service for one signed-in user. Every
// operation is one frame {"operation", "target", payload members...} sent to the backend
// function "diroDirav"; the account is checked before sending and again after the reply, so
// no caller acts on a reply that came back after the account changed. A successful "unlock"
// of a cloud or shared item carries a grant, and download() fetches that item's envelope
// with it in byte ranges and decrypts it in memory.
//
//   auto client = DiroDiravClient::auth(controller);          // "Sign in to use Dirav."
//   Json status = co_await client->request("status", target);
//   Json unlock = co_await client->request("unlock", target, {{"proof", proof}});
//   platform::Bytes plain = co_await client->download(unlock);

#include <diro/accounts/firebase_http.h>
#include <diro/accounts/firebase_project_config.h>
#include <diro/platform/cancellation.h>
#include <diro/platform/crypto.h>
#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/protection/dirav_target.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::protection {

// What a client is bound with; auth() fills it from the session object.
struct DiroDiravClientSetup {
  std::string uid;
  // Sends a frame to "diroDirav" as `uid` and returns the decoded result; a cancelled `stop`
  // ends the request in flight (OperationCancelled).
  std::function<platform::Task<platform::Json>(platform::Json frame, platform::CancellationToken stop)> call;
  // True while the session is signed in as `uid`.
  std::function<bool()> isCurrentAccount;
  // An identity token of `uid`, or nothing when none can be had.
  std::function<platform::Task<std::optional<std::string>>()> idToken;
};

// What a client is made with; every member has the production default.
struct DiroDiravDependencies {
  // The backend functions' host, the only host a grant download may go to.
  accounts::FirebaseProjectConfig config = accounts::FirebaseProjectConfig::build();
  // Nothing: the system clock. It bounds the waits of a grant download.
  platform::Clock* clock = nullptr;
  // The client of one grant download; nothing: a plain platform client.
  accounts::HttpClientFactory makeHttpClient;
};

class DiroDiravClient : public std::enable_shared_from_this<DiroDiravClient> {
 public:
  static constexpr const char* kFunction = "diroDirav";
  static constexpr const char* kDownloadPath = "/diroDiravDownload";
  static constexpr const char* kGrantHeader = "X-DIRO-Dirav-Grant";
  // The largest range the service may answer with.
  static constexpr std::size_t kMaxPieceBytes = 8u * 1024u * 1024u;
  // The longest wait for a range's headers, and between two pieces of its body.
  static constexpr platform::Milliseconds kPieceLimit{30000};

  // A client bound to the user signed in to `controller` now; StateError "Sign in to use
  // Dirav." without one. Its frames go through callAuthenticatedForUid and its download
  // tokens come from requireIdTokenForUid, both for the bound user only.
  static std::shared_ptr<DiroDiravClient> auth(std::shared_ptr<accounts::DiroAuthController> controller,
                                               DiroDiravDependencies dependencies = {});
  // A client of the given parts; StateError "Sign in to use Dirav." for an empty user id.
  static std::shared_ptr<DiroDiravClient> create(DiroDiravClientSetup setup,
                                                 DiroDiravDependencies dependencies = {});

  const std::string& uid() const { return setup_.uid; }

  // True while the bound user is still the signed-in one.
  bool isCurrentAccount() const { return setup_.isCurrentAccount && setup_.isCurrentAccount(); }
  // StateError "Account changed." unless the bound user is still the signed-in one.
  void check() const;

  // The reply of one operation on `target`, with `payload`'s members beside "operation" and
  // "target" (which they cannot replace). "Account changed." before sending or after the
  // reply; FormatError "Dirav service unavailable." for a reply that is not an object; the
  // failures of the backend call pass unchanged. A cancelled `stop` (the waiting screen's
  // token) ends the request on the wire with OperationCancelled, and nothing of its reply is
  // read.
  platform::Task<platform::Json> request(std::string operation, DiroDiravTarget target,
                                         platform::Json payload = platform::Json::object(),
                                         platform::CancellationToken stop = {});

  // The plain bytes of the item a successful "unlock" reply describes ("url", "grant",
  // "identity", "bytes", "key"): its envelope fetched range after range from the offset
  // reached so far, each range checked against the envelope's expected size, then decrypted.
  // Failures: FormatError "Invalid protected download." (an address other than
  // https://<functions host>:443/diroDiravDownload, or no usable grant; nothing is sent),
  // "Invalid protected file." (identity or size unusable), "Invalid protected chunk.",
  // "Protected chunk too large.", "Incomplete protected chunk.", "Protected file size
  // changed."; HttpError "Protected file unavailable." (a range answered other than 206);
  // StateError "Account changed." / "Sign in to download protected files."; TimeLimitExceeded
  // after 30 s without a range's headers or between two of its pieces; the envelope's errors.
  platform::Task<platform::Bytes> download(platform::Json unlock);

 private:
  DiroDiravClient(DiroDiravClientSetup setup, DiroDiravDependencies dependencies);

  platform::Clock& clock() const;

  DiroDiravClientSetup setup_;
  DiroDiravDependencies dependencies_;
};

}  // namespace diro::protection
