#pragma once

// DazaRaGiving: one account's world-giving service. It keeps the account's gift history and
// stored provider grant in the account's vault document, asks the backend whether live giving
// is enabled, creates gift invoices through the backend, follows each gift until the backend
// confirms fulfilment and credits the Rings, and refuses a new purchase while an earlier one is
// unresolved. Listeners hear every change a screen may show.
//
// Everything is bound to one owner account: every backend call goes through `call` (the
// application's callAuthenticatedForUid for the owner), and the owner and the authorisation
// generation are checked again after every call and save, so nothing obtained for one account
// or one provider grant is written after an account change. A purchase is never sent twice;
// only the status watch repeats (every 30 s, at most 60 times).
//
//   DazaRaGiving giving(call, probe, uid, DazaRaVault::device(probe));
//   co_await giving.load();
//   co_await giving.createInvoice(request, accessToken);
//   giving.watchGift(giftId, tokenSource);

#include <diro/platform/change_notifier.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/periodic_timer.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/rings/daza_ra_vault.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace diro::rings {

// The Rings a verified fulfilled gift earns, once.
inline constexpr std::int64_t kDazaRaGiftReward = 1000000;

// One gift record of the account document (its id is the record's "giftId").
class DazaRaGift {
 public:
  explicit DazaRaGift(platform::OrderedJson record) : record_(std::move(record)) {}

  std::string id() const;
  // "uncertain" for a record without a status.
  std::string status() const;
  std::string text(const char* member) const;  // a string member, else ""
  std::optional<std::string> paymentLink() const;
  // The member as a number; 0 when missing or not a number.
  double ringsEarned() const;
  const platform::OrderedJson& record() const { return record_; }

  bool operator==(const DazaRaGift&) const = default;

 private:
  platform::OrderedJson record_;
};

struct DazaRaGivingDependencies {
  // The watch timers and the gifts' creation instants.
  platform::Clock* clock = &platform::systemClock();
};

class DazaRaGiving : public platform::ChangeNotifier {
 public:
  // A backend function's name and argument object in, its decoded reply out.
  using Call = std::function<platform::Task<platform::Json>(std::string function, platform::Json data)>;
  using OwnerProbe = std::function<std::optional<std::string>()>;
  // A current provider access token (the account session's token()).
  using TokenSource = std::function<platform::Task<std::string>()>;
  using Dependencies = DazaRaGivingDependencies;

  static constexpr platform::Milliseconds kWatchPeriod{30000};
  static constexpr int kWatchFirings = 60;

  DazaRaGiving(Call call, OwnerProbe probe, std::string owner, std::unique_ptr<DazaRaVault> vault,
               Dependencies dependencies = {});
  ~DazaRaGiving() override;

  const std::string& owner() const { return owner_; }
  // The owner is signed in now.
  bool owned() const;
  bool restored() const { return restored_; }
  bool busy() const { return busy_; }
  // Every object entry of the document's "gifts", oldest first.
  std::vector<DazaRaGift> gifts() const;
  // gifts() while owned, else none.
  std::vector<DazaRaGift> visibleGifts() const;
  // The stored provider grant while owned, when it is an object.
  std::optional<platform::OrderedJson> grant() const;
  // The last reply of "dazaRaCapabilities".
  const std::optional<platform::Json>& capabilities() const { return capabilities_; }
  // The capabilities member `name` is exactly true.
  bool capability(const char* name) const;
  const std::optional<std::string>& statusMessage() const { return statusMessage_; }
  // Also set by the account session and page; notifies.
  void setStatusMessage(std::optional<std::string> message);
  // Whether a status watch runs for the gift.
  bool watching(const std::string& giftId) const { return watches_.count(giftId) > 0; }
  // The backend call the service was made with (the custodian inbox uses it too).
  const Call& call() const { return call_; }

  // Reads the owner's document ({"gifts": []} when none), turns every "creating" gift into
  // "uncertain" and saves. "Local gift history is unreadable" for a document whose gifts are
  // not records with a string id and status.
  platform::Task<void> load();
  // "Giving service unavailable" for a reply that is not an object.
  platform::Task<void> checkCapabilities();
  // Records the gift, asks the backend for its invoice and records the outcome as a state
  // and a status message; only "The signed-in account changed", "Restore local gift history
  // before changing it", "Gift identity missing" and a failure to record the outcome reach
  // the caller.
  platform::Task<void> createInvoice(platform::OrderedJson request, std::string accessToken);
  // Asks the backend for the gift's status (and its award once fulfilled); a failure becomes
  // a status message and is not passed on, except the restore checks.
  platform::Task<void> refreshGift(std::string giftId, std::string accessToken);
  // Refreshes the gift every 30 s with a token from `tokens`, at most 60 times; stops when the
  // account changes, when a token or a refresh cannot be had, and at "fulfilled" or "failed".
  void watchGift(std::string giftId, TokenSource tokens);
  // Stores the grant (an object), or forgets it (none).
  platform::Task<void> saveGrant(std::optional<platform::OrderedJson> grant);

  // After a change of the signed-in account: in-flight invoices and refreshes stop at their
  // next check; once the owner is gone every watch stops and the capabilities and message go.
  void identityChanged();
  // Stops every watch and releases every listener.
  void dispose();

 private:
  struct Watch {
    TokenSource tokens;
    std::uint64_t serial = 0;
    std::int64_t firings = 0;
    platform::PeriodicTimer timer;
  };

  void guard() const;
  void ready() const;
  platform::Task<void> save();
  void replace(const std::string& giftId, const platform::OrderedJson& patch);
  std::optional<DazaRaGift> giftWithId(const std::string& giftId) const;
  void notify();
  void stopWatch(const std::string& giftId);
  void fire(const std::string& giftId);
  platform::Task<void> watchStep(std::string giftId, std::uint64_t serial, TokenSource tokens);

  Call call_;
  OwnerProbe probe_;
  std::string owner_;
  std::unique_ptr<DazaRaVault> vault_;
  Dependencies dependencies_;
  platform::OrderedJson document_;
  bool restored_ = false;
  bool busy_ = false;
  std::int64_t generation_ = 0;
  std::set<std::string> refreshing_;
  std::map<std::string, std::unique_ptr<Watch>> watches_;
  std::uint64_t watchSerial_ = 0;
  std::optional<platform::Json> capabilities_;
  std::optional<std::string> statusMessage_;
  // Work in flight stops at its next check once the service is gone or disposed.
  platform::Lifetime lifetime_;
};

}  // namespace diro::rings
