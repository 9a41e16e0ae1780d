#pragma once

// ZezozorRewards: pays 10,000 Rings for a completed Zezozor level, once per user and level. One
// atomic commit of the document database writes a receipt
// users/<uid>/treasuryGameRingRewards/zezozor_<event id> (created only if absent) and adds
// 10,000 to the user's "ringCount"; a second claim, a claim from another device or a retry
// after a lost reply reads the receipt and answers alreadyAwarded instead of paying again.
// Every step checks before and after each wait that the claim's user is still signed in.
//
//   auto rewards = ZezozorRewards::forAuth(auth);
//   ZezozorRewardDisposition paid =
//       co_await rewards->claim(uid, "zezozor", zezozorRewardEventId(7), ZezozorRewards::kRings);
//   rewards->close();

#include <diro/accounts/diro_auth_controller.h>
#include <diro/accounts/firebase_http.h>
#include <diro/accounts/firebase_project_config.h>
#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::games {

enum class ZezozorRewardDisposition {
  awarded,         // this claim paid the reward
  alreadyAwarded,  // a matching receipt already existed
  signedOut,       // nobody is signed in; nothing was sent
};

// "level-" + the level limited to 1..100 + "-complete".
std::string zezozorRewardEventId(int level);

struct ZezozorRewardSentences {
  static constexpr const char* kClosed = "Zezozor rewards are closed.";
  static constexpr const char* kAccountChanged = "The signed-in account changed. Reopen Zezozor.";
  static constexpr const char* kInvalid = "Invalid Zezozor level reward.";
  static constexpr const char* kSignIn = "Sign in to claim Zezozor Rings.";
  static constexpr const char* kReceiptMismatch = "Zezozor reward receipt did not match.";
  static constexpr const char* kAbsenceUnconfirmed = "Zezozor receipt absence was not confirmed.";
  static constexpr const char* kCommitUnconfirmed = "Zezozor reward commit was not confirmed.";
  static constexpr const char* kWritesUnconfirmed = "Zezozor reward writes were not confirmed.";
  static constexpr const char* kTokenTimedOut = "The Zezozor reward sign-in took too long.";
  // "Zezozor reward request was not confirmed (HTTP <status>)."
  static std::string requestUnconfirmed(int status);
};

struct ZezozorRewardsDependencies {
  // The project id (the database root) and the database's origin.
  accounts::FirebaseProjectConfig config = accounts::FirebaseProjectConfig::build();
  // Nothing: a plain platform client.
  accounts::HttpClientFactory makeHttpClient;
  // Nothing: the system clock. Bounds the token wait; it must outlive the claimer.
  platform::Clock* clock = nullptr;
  platform::Milliseconds tokenTimeout{15000};
  platform::Milliseconds requestTimeout{15000};
};

class ZezozorRewards : public std::enable_shared_from_this<ZezozorRewards> {
 public:
  using UserIdSource = std::function<std::optional<std::string>()>;
  using TokenSource = std::function<platform::Task<std::string>(std::string uid)>;

  static constexpr int kRings = 10000;
  static constexpr const char* kGameId = "zezozor";

  // The signed-in user of `controller` (DiroAuthController::uid) with its tokens
  // (requireIdTokenForUid), at the controller's project, through the controller's clients
  // unless `dependencies` names others. The controller may go first: the claimer then sees
  // nobody signed in.
  static std::shared_ptr<ZezozorRewards> forAuth(const std::shared_ptr<accounts::DiroAuthController>& controller,
                                                 ZezozorRewardsDependencies dependencies = {});
  // Creates its own HTTP client.
  static std::shared_ptr<ZezozorRewards> create(UserIdSource userIdSource, TokenSource tokenSource,
                                                ZezozorRewardsDependencies dependencies = {});
  ~ZezozorRewards();
  ZezozorRewards(const ZezozorRewards&) = delete;
  ZezozorRewards& operator=(const ZezozorRewards&) = delete;

  // StateError, ArgumentError or FormatError with the sentences above, or the failure of the
  // token source or the transport as it came.
  platform::Task<ZezozorRewardDisposition> claim(std::optional<std::string> userId, std::string gameId,
                                                 std::string eventId, int rings);
  // Every later claim fails; requests in flight are cancelled and the client released.
  // A second call does nothing.
  void close();
  bool closed() const { return closed_; }

  // Public for make_shared only; use create() or forAuth().
  struct Private {
    explicit Private() = default;
  };
  ZezozorRewards(Private, UserIdSource userIdSource, TokenSource tokenSource,
                 ZezozorRewardsDependencies dependencies);

 private:
  void checkAccount(const std::string& uid) const;
  std::string receiptPath(const std::string& uid, const std::string& eventId) const;
  platform::Task<platform::HttpResponse> request(std::string uid, std::string method, std::string suffix,
                                                 std::optional<platform::OrderedJson> body);
  platform::Task<bool> readReceipt(std::string uid, std::string eventId);
  platform::Task<ZezozorRewardDisposition> commit(std::string uid, std::string eventId);

  UserIdSource userIdSource_;
  TokenSource tokenSource_;
  ZezozorRewardsDependencies dependencies_;
  platform::Clock* clock_;
  std::shared_ptr<platform::HttpClient> client_;
  bool closed_ = false;
  platform::Lifetime lifetime_;
};

}  // namespace diro::games
