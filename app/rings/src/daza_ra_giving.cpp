/*
 * Keeps one account's gift records in a JSON document, stores it through the vault and moves the
 * gifts along by backend calls. load() must succeed before gifts or the grant can be changed.
 * createInvoice() records a gift before asking for its invoice; refreshGift() later updates it,
 * called directly or by a timed watch. After a wait, the code checks that the service still exists
 * and the same account is signed in, since either may have changed. Problems reach the user mostly
 * as a status message, not as an exception.
 */
#include <diro/rings/daza_ra_giving.h>

#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>

#include <utility>

namespace diro::rings {
namespace {

using platform::Json;
using platform::OrderedJson;

// These texts are thrown as StateError. Those thrown while an invoice or status call is being
// handled are caught there, and listeners see one of the status messages below instead.
constexpr const char* kAccountChanged = "The signed-in account changed";
constexpr const char* kRestoreFirst = "Restore local gift history before changing it";
constexpr const char* kUnreadable = "Local gift history is unreadable";
constexpr const char* kUnavailable = "Giving service unavailable";
constexpr const char* kIdentityMissing = "Gift identity missing";
constexpr const char* kAuthorizationChanged = "Account authorization changed";
constexpr const char* kNoInvoiceIdentity = "No verified invoice identity returned";
constexpr const char* kStatusUnavailable = "Status unavailable";
constexpr const char* kUnrecognized = "Unrecognized gift status";
constexpr const char* kNoReceipt = "Reward receipt unavailable";

constexpr const char* kResolveFirst = "Resolve the existing purchase before creating another gift.";
constexpr const char* kInvoiceCreated = "Invoice created. Complete payment to send this gift.";
constexpr const char* kNothingSubmitted = "No invoice was created. Review the selection and try again.";
constexpr const char* kUncertain =
    "The purchase result is uncertain. Do not purchase again; reconcile this gift first.";
constexpr const char* kVerification = "Bitrefill requires your verification.";
constexpr const char* kStatusUpdated = "Gift status updated.";
constexpr const char* kFulfilled =
    "Gift fulfilled. 1,000,000 Rings credited. Organization acknowledgment is still separate.";
constexpr const char* kNotVerified =
    "Status could not be verified. Your existing gift is saved; no new purchase was sent.";

// The pointer leads into the given object, so it is valid only while that object is neither
// changed nor destroyed. Anything that is not an object gives null, which lets callers pass a
// reply unchecked.
const std::string* stringMember(const Json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(name);
  return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

// The gift records of a document: a list whose every entry is an object with a string
// "giftId" and a string "status".
bool readableGifts(const OrderedJson& document) {
  if (!document.is_object()) return false;
  auto gifts = document.find("gifts");
  if (gifts == document.end() || !gifts->is_array()) return false;
  for (const OrderedJson& gift : *gifts) {
    if (!gift.is_object()) return false;
    auto id = gift.find("giftId");
    auto status = gift.find("status");
    if (id == gift.end() || !id->is_string() || status == gift.end() || !status->is_string()) return false;
  }
  return true;
}

// A refusal of the backend made before anything reached the provider.
bool nothingSubmitted(std::exception_ptr failure) {
  // Rethrowing is how the type of a stored exception is found. Only an explicit "not_started" from
  // the backend counts as proof; a failure of any other kind returns false and leaves the purchase
  // in doubt.
  try {
    std::rethrow_exception(failure);
  } catch (const accounts::FirebaseCallableRestException& error) {
    const std::optional<Json>& details = error.details();
    const std::string* submission = details ? stringMember(*details, "giftSubmission") : nullptr;
    return submission && *submission == "not_started";
  } catch (...) {
    return false;
  }
}

// Statuses that refreshGift() may store just as the reply gives them. "fulfilled" is absent
// because it must first pass through the award call.
bool isUnfinishedStatus(const std::string& status) {
  return status == "pending" || status == "awaiting_payment" || status == "verification_required" ||
         status == "failed" || status == "uncertain";
}

}  // namespace

std::string DazaRaGift::id() const { return text("giftId"); }

std::string DazaRaGift::status() const {
  auto found = record_.find("status");
  // An unreadable status counts as "uncertain", which makes createInvoice() refuse a new purchase.
  return found != record_.end() && found->is_string() ? found->get<std::string>() : "uncertain";
}

std::string DazaRaGift::text(const char* member) const {
  auto found = record_.find(member);
  return found != record_.end() && found->is_string() ? found->get<std::string>() : "";
}

std::optional<std::string> DazaRaGift::paymentLink() const {
  auto found = record_.find("paymentLink");
  // refreshGift() sets the link to null when a gift fails, and that null reads as no link here.
  if (found == record_.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

double DazaRaGift::ringsEarned() const {
  auto found = record_.find("ringsEarned");
  return found != record_.end() && found->is_number() ? found->get<double>() : 0;
}

DazaRaGiving::DazaRaGiving(Call call, OwnerProbe probe, std::string owner, std::unique_ptr<DazaRaVault> vault,
                           Dependencies dependencies)
    : call_(std::move(call)),
      probe_(std::move(probe)),
      owner_(std::move(owner)),
      vault_(std::move(vault)),
      dependencies_(dependencies),
      document_(OrderedJson{{"gifts", OrderedJson::array()}}) {}

DazaRaGiving::~DazaRaGiving() {
  // Watches go first so that no timer can start another step, then the lifetime ends for steps
  // already running. dispose() does the same, but destruction must also work without it.
  watches_.clear();
  lifetime_.end();
}

bool DazaRaGiving::owned() const {
  // An empty owner never matches, even if the probe also returns an empty string. The probe is
  // asked anew on each call, so the answer can change across a wait.
  if (owner_.empty()) return false;
  const std::optional<std::string> current = probe_();
  return current && *current == owner_;
}

// Returns copies and does not look at the signed-in account; visibleGifts() adds that check for
// display. Entries that are not objects are skipped.
std::vector<DazaRaGift> DazaRaGiving::gifts() const {
  std::vector<DazaRaGift> gifts;
  if (!document_.is_object()) return gifts;
  auto list = document_.find("gifts");
  if (list == document_.end() || !list->is_array()) return gifts;
  for (const OrderedJson& entry : *list) {
    if (entry.is_object()) gifts.emplace_back(entry);
  }
  return gifts;
}

std::vector<DazaRaGift> DazaRaGiving::visibleGifts() const { return owned() ? gifts() : std::vector<DazaRaGift>(); }

std::optional<OrderedJson> DazaRaGiving::grant() const {
  if (!owned() || !document_.is_object()) return std::nullopt;
  auto found = document_.find("grant");
  if (found == document_.end() || !found->is_object()) return std::nullopt;
  return *found;
}

bool DazaRaGiving::capability(const char* name) const {
  // False until checkCapabilities() has succeeded, and also for a value that is not a real
  // boolean, such as the string "true".
  if (!capabilities_ || !capabilities_->is_object()) return false;
  auto found = capabilities_->find(name);
  return found != capabilities_->end() && found->is_boolean() && found->get<bool>();
}

void DazaRaGiving::setStatusMessage(std::optional<std::string> message) {
  statusMessage_ = std::move(message);
  notify();
}

void DazaRaGiving::guard() const {
  if (!owned()) throw StateError(kAccountChanged);
}

void DazaRaGiving::ready() const {
  guard();
  if (!restored_) throw StateError(kRestoreFirst);
}

// Writes the whole document, not just the changed gift. The account is checked before the write so
// that nothing is stored after a switch, and again after it, so a switch during the write throws
// even though the write itself finished.
platform::Task<void> DazaRaGiving::save() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  guard();
  platform::Task<void> writing = vault_->write(owner_, document_);
  co_await std::move(writing);
  // The ticket comes before guard(), because guard() reads members that are gone if the service
  // was destroyed during the wait.
  ticket.check();
  guard();
}

// Changes memory only; the caller has to save(). The patch is merged, so members it does not name
// stay: patching the status of a gift keeps its invoiceId. An unknown id changes no record.
void DazaRaGiving::replace(const std::string& giftId, const OrderedJson& patch) {
  OrderedJson gifts = OrderedJson::array();
  for (const DazaRaGift& gift : this->gifts()) {
    OrderedJson record = gift.record();
    if (gift.id() == giftId) {
      for (const auto& [member, value] : patch.items()) record[member] = value;
    }
    gifts.push_back(std::move(record));
  }
  OrderedJson document = document_.is_object() ? document_ : OrderedJson::object();
  document["gifts"] = std::move(gifts);
  document_ = std::move(document);
}

std::optional<DazaRaGift> DazaRaGiving::giftWithId(const std::string& giftId) const {
  for (const DazaRaGift& gift : gifts()) {
    if (gift.id() == giftId) return gift;
  }
  return std::nullopt;
}

void DazaRaGiving::notify() {
  if (!isDisposed()) notifyListeners();
}

platform::Task<void> DazaRaGiving::load() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  guard();
  // Cleared before the read so that changes are refused while it runs. It stays false if the read
  // fails or the document is unreadable, which keeps later calls from overwriting the stored
  // history.
  restored_ = false;
  platform::Task<std::optional<OrderedJson>> reading = vault_->read(owner_);
  std::optional<OrderedJson> stored = co_await std::move(reading);
  ticket.check();
  guard();
  document_ = stored ? std::move(*stored) : OrderedJson{{"gifts", OrderedJson::array()}};
  if (!readableGifts(document_)) throw StateError(kUnreadable);
  restored_ = true;
  // The program stopped while these were being created: their invoices may or may not exist.
  for (OrderedJson& gift : document_["gifts"]) {
    if (gift["status"] == "creating") gift["status"] = "uncertain";
  }
  std::exception_ptr failure;
  try {
    platform::Task<void> saving = save();
    co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // If the corrected statuses could not be stored, the history counts as not restored and load()
    // has to be called again.
    if (ticket.holds()) restored_ = false;
    std::rethrow_exception(failure);
  }
  notify();
}

platform::Task<void> DazaRaGiving::checkCapabilities() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Needs only the right account, not a restored history, so it may run before load(). A reply
  // that is not an object throws and leaves the earlier capabilities in place.
  guard();
  platform::Task<Json> asking = call_("dazaRaCapabilities", Json::object());
  Json reply = co_await std::move(asking);
  ticket.check();
  guard();
  if (!reply.is_object()) throw StateError(kUnavailable);
  capabilities_ = std::move(reply);
  notify();
}

platform::Task<void> DazaRaGiving::createInvoice(OrderedJson request, std::string accessToken) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  ready();
  const auto id = request.is_object() ? request.find("giftId") : request.end();
  if (!request.is_object() || id == request.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) {
    throw StateError(kIdentityMissing);
  }
  const std::string giftId = id->get<std::string>();
  // One unsettled gift blocks all new ones: if gift A is "uncertain", gift B is refused, but an A
  // that is "awaiting_payment" does not block B. Reusing an id is refused whatever its status. The
  // refusal is a status message, not an exception.
  bool blocked = busy_;
  for (const DazaRaGift& gift : gifts()) {
    const std::string status = gift.status();
    if (gift.id() == giftId || status == "creating" || status == "uncertain") blocked = true;
  }
  if (blocked) {
    statusMessage_ = kResolveFirst;
    notify();
    co_return;
  }

  // Set before the first wait, so a second call made meanwhile finds it and is turned away.
  busy_ = true;
  // identityChanged() raises this number. Comparing it after a wait also catches an account that
  // signed out and came back, which owned() alone would not see.
  const std::int64_t generation = generation_;
  std::exception_ptr failure;
  try {
    OrderedJson record = OrderedJson::object();
    // Only these six members are copied, with null for a missing one. The rest of the request,
    // such as the billing address, goes to the backend but not into the stored history.
    for (const char* member : {"giftId", "countryCode", "productId", "denomination", "currency", "recipientEmail"}) {
      auto found = request.find(member);
      record[member] = found != request.end() ? *found : OrderedJson(nullptr);
    }
    record["createdAt"] = platform::formatIsoUtc(
        std::chrono::time_point_cast<std::chrono::microseconds>(dependencies_.clock->now()));
    record["status"] = "creating";
    record["ringsEarned"] = 0;
    document_["gifts"].push_back(std::move(record));
    // The record must be stored before the call goes out. If the program stops during the call,
    // load() finds "creating" and turns it into "uncertain", so the possible purchase is not
    // forgotten.
    platform::Task<void> recording = save();
    co_await std::move(recording);
    if (generation_ != generation) throw StateError(kAuthorizationChanged);
    notify();

    // The provider token goes with the request and never into the record.
    Json data = Json::parse(request.dump());
    data["accessToken"] = accessToken;
    platform::Task<Json> asking = call_("createDazaRaGiftInvoice", std::move(data));
    Json reply = co_await std::move(asking);
    ticket.check();
    guard();
    if (generation_ != generation) throw StateError(kAuthorizationChanged);
    const std::string* invoiceId = stringMember(reply, "invoiceId");
    if (!invoiceId || invoiceId->empty()) throw StateError(kNoInvoiceIdentity);
    // From here on an invoice exists. If the save below fails, the status becomes "uncertain", but
    // the merged invoiceId stays in the record.
    OrderedJson patch{{"status", "awaiting_payment"}, {"invoiceId", *invoiceId}};
    if (const std::string* link = stringMember(reply, "paymentLink")) patch["paymentLink"] = *link;
    replace(giftId, patch);
    statusMessage_ = kInvoiceCreated;
    platform::Task<void> saving = save();
    co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!ticket.holds()) co_return;  // the service is gone

  std::exception_ptr recordingFailure;
  // C++ does not allow co_await inside a catch handler, so the failure is carried out here, where
  // its result can be saved. After a change of account or authorization the record is left alone;
  // a stored "creating" then becomes "uncertain" at the next load().
  if (failure && owned() && generation_ == generation) {
    const bool declined = nothingSubmitted(failure);
    // "failed" leaves the way open for another gift, while "uncertain" blocks new ones until a
    // refresh settles it.
    replace(giftId, OrderedJson{{"status", declined ? "failed" : "uncertain"}});
    statusMessage_ = declined ? kNothingSubmitted : kUncertain;
    try {
      platform::Task<void> saving = save();
      co_await std::move(saving);
    } catch (...) {
      recordingFailure = std::current_exception();
    }
    if (!ticket.holds()) co_return;
  }
  busy_ = false;
  if (owned()) notify();
  // The original failure is told only through the status message. What the caller gets as an
  // exception is a failure to store that outcome.
  if (recordingFailure) std::rethrow_exception(recordingFailure);
}

platform::Task<void> DazaRaGiving::refreshGift(std::string giftId, std::string accessToken) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  ready();
  const std::optional<DazaRaGift> gift = giftWithId(giftId);
  // Returns quietly if a refresh of this gift is already running, the gift is unknown or its
  // reward is already recorded.
  if (refreshing_.count(giftId) > 0 || !gift || gift->ringsEarned() >= 1) co_return;
  refreshing_.insert(giftId);
  const std::int64_t generation = generation_;

  std::exception_ptr failure;
  try {
    const Json data{{"giftId", giftId}, {"accessToken", accessToken}};
    platform::Task<Json> asking = call_("getDazaRaGiftStatus", data);
    Json reply = co_await std::move(asking);
    ticket.check();
    guard();
    if (generation_ != generation) throw StateError(kAuthorizationChanged);
    if (!reply.is_object()) throw StateError(kStatusUnavailable);
    // "fulfilled" is not stored on the strength of this reply. The award call follows with the
    // same data, and its reply replaces the first one, so the status has to be read again below.
    if (const std::string* status = stringMember(reply, "status"); status && *status == "fulfilled") {
      platform::Task<Json> awarding = call_("awardDazaRaFulfillment", data);
      reply = co_await std::move(awarding);
      ticket.check();
      guard();
      if (generation_ != generation) throw StateError(kAuthorizationChanged);
      if (!reply.is_object()) throw StateError(kStatusUnavailable);
    }

    const std::string* found = stringMember(reply, "status");
    const std::string status = found ? *found : "";
    if (status == "awarded" || status == "already_awarded") {
      const std::string* receipt = stringMember(reply, "receiptId");
      auto rings = reply.find("ringsEarned");
      // The gift is recorded as rewarded only with a receipt and exactly the expected amount.
      // Otherwise the record stays unchanged and a later refresh can try again.
      if (!receipt || rings == reply.end() || !rings->is_number() ||
          rings->get<double>() != static_cast<double>(kDazaRaGiftReward)) {
        throw StateError(kNoReceipt);
      }
      replace(giftId, OrderedJson{{"status", "fulfilled"}, {"ringsEarned", kDazaRaGiftReward}, {"receiptId", *receipt}});
      // This may destroy the watch whose step is running this very refresh. That works because the
      // coroutines hold their own copies of the id and the token source.
      stopWatch(giftId);
      statusMessage_ = kFulfilled;
    } else if (isUnfinishedStatus(status)) {
      OrderedJson patch{{"status", status}};
      // A reply without an invoice id or link leaves the stored ones in place. Only "failed"
      // removes the link, so an old one is not offered for payment.
      if (const std::string* invoiceId = stringMember(reply, "invoiceId")) patch["invoiceId"] = *invoiceId;
      if (const std::string* link = stringMember(reply, "paymentLink")) patch["paymentLink"] = *link;
      if (status == "failed") {
        patch["paymentLink"] = nullptr;
        stopWatch(giftId);
      }
      replace(giftId, patch);
      statusMessage_ = status == "verification_required" ? kVerification : kStatusUpdated;
    } else {
      throw StateError(kUnrecognized);
    }
    platform::Task<void> saving = save();
    co_await std::move(saving);
    notify();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!ticket.holds()) co_return;
  // Failures end here and are not rethrown, so a watch goes on after a failed status call and asks
  // again at its next firing.
  if (failure && owned()) {
    statusMessage_ = kNotVerified;
    notify();
  }
  // Reached after success and failure alike; a leftover id would make later refreshes of this gift
  // return at once.
  refreshing_.erase(giftId);
}

void DazaRaGiving::watchGift(std::string giftId, TokenSource tokens) {
  // A gift has at most one watch, so starting another drops the old timer and begins the firing
  // count again.
  stopWatch(giftId);
  auto watch = std::make_unique<Watch>();
  watch->tokens = std::move(tokens);
  watch->serial = ++watchSerial_;
  // The Watch lives on the heap, so this reference stays valid after the pointer moves into the
  // map. The timer starts last, once fire() can find the entry.
  Watch& started = *watch;
  watches_[giftId] = std::move(watch);
  started.timer.start(*dependencies_.clock, kWatchPeriod, [this, giftId](std::int64_t) { fire(giftId); });
}

void DazaRaGiving::stopWatch(const std::string& giftId) { watches_.erase(giftId); }

void DazaRaGiving::fire(const std::string& giftId) {
  auto found = watches_.find(giftId);
  if (found == watches_.end()) return;
  Watch& watch = *found->second;
  // With a limit of 3, firings 1 to 3 each start a step and the fourth ends the watch. A change of
  // account ends it at once.
  if (!owned() || ++watch.firings > kWatchFirings) {
    stopWatch(giftId);  // destroys the timer that called; it allows that
    return;
  }
  // The step is not waited for. If it is still refreshing at the next firing, refreshGift() sees
  // the id in refreshing_ and returns.
  lifetime_.spawn(watchStep(giftId, watch.serial, watch.tokens), "Watching a gift's status");
}

platform::Task<void> DazaRaGiving::watchStep(std::string giftId, std::uint64_t serial, TokenSource tokens) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  bool failed = false;
  try {
    platform::Task<std::string> asking = tokens();
    std::string token = co_await std::move(asking);
    ticket.check();
    platform::Task<void> refreshing = refreshGift(giftId, std::move(token));
    co_await std::move(refreshing);
  } catch (...) {
    failed = true;
  }
  if (!ticket.holds()) co_return;
  // A watch started anew for this gift meanwhile is not this one's to stop.
  auto current = watches_.find(giftId);
  // Only a failed token request or a refusal by ready() gets here as a failure. If watch 5 fails
  // after watch 6 was started for the same gift, the serials differ and watch 6 goes on.
  if (failed && current != watches_.end() && current->second->serial == serial) stopWatch(giftId);
}

platform::Task<void> DazaRaGiving::saveGrant(std::optional<OrderedJson> grant) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  ready();
  OrderedJson document = document_;
  // No grant is stored as null, which grant() reads back as nothing.
  document["grant"] = grant ? std::move(*grant) : OrderedJson(nullptr);
  document_ = std::move(document);
  platform::Task<void> saving = save();
  co_await std::move(saving);
}

void DazaRaGiving::identityChanged() {
  // Raised even when the same account is still signed in, so calls under way discard their
  // replies. The document stays in memory, but visibleGifts() and grant() hide it from another
  // account.
  ++generation_;
  if (!owned()) {
    watches_.clear();
    capabilities_.reset();
    statusMessage_.reset();
  }
  notify();
}

void DazaRaGiving::dispose() {
  watches_.clear();
  lifetime_.end();
  ChangeNotifier::dispose();
}

}  // namespace diro::rings
