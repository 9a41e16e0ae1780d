/*
 * Keeps one account session per controller object and owner uid, joining the giving store with the
 * provider client. load() restores the stored grant, hands it to the client and has validate()
 * confirm what it can do; token() works only after that. Ownership is asked of the controller anew
 * through owned(), and identityChanged() drops the connection once the signed-in uid differs from
 * the owner. Coroutines take a lifetime ticket before waiting and check it before using members
 * again. loadGeneration_ keeps a load that was overtaken from marking the session as loaded.
 */
#include <diro/rings/daza_ra_account_session.h>

#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/process.h>

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

namespace diro::rings {
namespace {

using accounts::DiroAuthController;
using platform::Json;

constexpr const char* kSignInFirst = "Sign in to connect";
constexpr const char* kAuthorizationUnavailable = "Personal account authorization unavailable";
constexpr const char* kConnectFirst = "Connect your account";
constexpr const char* kNotEnabled = "The giving service is not enabled yet.";

// The sessions of one application session object, which the table holds weakly.
struct OwnerSessions {
  std::weak_ptr<DiroAuthController> auth;
  std::map<std::string, std::shared_ptr<DazaRaAccountSession>> sessions;
};

// Never destroyed: sessions end with their session object, not with the program's statics.
std::vector<OwnerSessions>& sessionTable() {
  static auto* table = new std::vector<OwnerSessions>();
  return *table;
}

// Compares ownership rather than addresses, so it still works for expired pointers, and a new
// controller at a reused address does not match an old entry.
bool sameObject(const std::weak_ptr<DiroAuthController>& a, const std::weak_ptr<DiroAuthController>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

// Parameters are taken by value so that they live in the coroutine frame. The locked controller
// stays alive until the call ends, though the session itself holds it weakly.
platform::Task<Json> callFor(std::weak_ptr<DiroAuthController> auth, std::string owner, std::string function,
                             Json data) {
  std::shared_ptr<DiroAuthController> controller = auth.lock();
  if (!controller) throw StateError("The signed-in account changed");
  platform::Task<Json> calling = controller->callAuthenticatedForUid(std::move(owner), std::move(function), std::move(data));
  co_return co_await std::move(calling);
}

// A step started now (it runs until its first wait at once) whose end is awaited later.
struct StartedStep {
  platform::Completer<void> done;
  std::exception_ptr error;
};

platform::Task<void> runStep(platform::Task<void> step, std::shared_ptr<StartedStep> into) {
  try {
    co_await std::move(step);
  } catch (...) {
    into->error = std::current_exception();
  }
  // Completed after the error is stored, so whoever waits on done can read error right away. The
  // exception is kept here because the spawned task has no caller to receive it.
  into->done.tryComplete();
}

std::shared_ptr<StartedStep> startNow(platform::Task<void> step) {
  auto started = std::make_shared<StartedStep>();
  platform::spawn(runStep(std::move(step), started), "A step awaited later");
  return started;
}

platform::Task<void> showNotice(std::filesystem::path program) {
  try {
    platform::ProcessOptions options;
    options.timeout = platform::Milliseconds(10000);
    platform::Task<platform::ProcessResult> running =
        platform::runProcess(std::move(program), {DazaRaAccountSession::kNoticeTitle, DazaRaAccountSession::kNoticeText},
                             options);
    co_await std::move(running);
  } catch (...) {
    // A notice that cannot be shown changes nothing.
  }
}

}  // namespace

std::shared_ptr<DazaRaAccountSession> DazaRaAccountSession::forOwner(const std::shared_ptr<DiroAuthController>& auth,
                                                                     const std::string& owner,
                                                                     Dependencies dependencies) {
  std::vector<OwnerSessions>& table = sessionTable();
  std::vector<OwnerSessions> released;
  for (auto it = table.begin(); it != table.end();) {
    if (it->auth.expired()) {
      released.push_back(std::move(*it));
      it = table.erase(it);
    } else {
      ++it;
    }
  }
  released.clear();  // their sessions end here, after the table is consistent again

  const std::weak_ptr<DiroAuthController> key = auth;
  auto entry = std::find_if(table.begin(), table.end(), [&](const OwnerSessions& e) { return sameObject(e.auth, key); });
  if (entry == table.end()) {
    table.push_back(OwnerSessions{key, {}});
    // push_back() may move the whole table, so the iterator is taken again.
    entry = std::prev(table.end());
  }
  // A new owner first gets an empty slot; if building the session throws, the slot stays empty and
  // the next call tries again. For an existing session the dependencies passed in are ignored.
  std::shared_ptr<DazaRaAccountSession>& session = entry->sessions[owner];
  if (!session) session = std::make_shared<DazaRaAccountSession>(key, owner, std::move(dependencies));
  return session;
}

DazaRaAccountSession::DazaRaAccountSession(std::weak_ptr<DiroAuthController> auth, std::string owner,
                                           Dependencies dependencies)
    : auth_(std::move(auth)), owner_(std::move(owner)), dependencies_(std::move(dependencies)) {
  // Captures the weak pointer: a strong one would keep the controller alive through its own
  // session, and forOwner() could never release the entry.
  auto probe = [auth = auth_]() -> std::optional<std::string> {
    std::shared_ptr<DiroAuthController> controller = auth.lock();
    return controller ? controller->uid() : std::nullopt;
  };
  giving_ = std::make_unique<DazaRaGiving>(
      [auth = auth_, owner = owner_](std::string function, Json data) {
        return callFor(auth, owner, std::move(function), std::move(data));
      },
      probe, owner_, DazaRaVault::device(probe, dependencies_.vault), dependencies_.giving);
  client_ = std::make_unique<BitrefillClient>(
      probe, [this](BitrefillTokens tokens) { return giving_->saveGrant(tokens.toJson()); }, dependencies_.provider);
  // Listeners come last, since their callbacks use both giving_ and client_.
  if (std::shared_ptr<DiroAuthController> controller = auth_.lock()) {
    identityListener_ = controller->listen([this] { identityChanged(); });
  }
  giftListener_ = giving_->listen([this] { giftsChanged(); });
}

DazaRaAccountSession::~DazaRaAccountSession() {
  // Ending the lifetime first stops waiting coroutines from touching members; the listeners go
  // before giving_ is disposed so that it cannot call back into this object.
  lifetime_.end();
  giftListener_ = {};
  identityListener_ = {};
  giving_->dispose();
}

std::optional<std::string> DazaRaAccountSession::signedIn() const {
  std::shared_ptr<DiroAuthController> controller = auth_.lock();
  return controller ? controller->uid() : std::nullopt;
}

bool DazaRaAccountSession::owned() const {
  // An empty owner never matches, even if the controller reports an empty uid.
  if (owner_.empty()) return false;
  const std::optional<std::string> current = signedIn();
  return current && *current == owner_;
}

// The flag alone is not trusted: ownership and connection are checked on each call, so an old
// verified_ has no effect after either is lost.
bool DazaRaAccountSession::verified() const { return verified_ && owned() && client_->connected(); }

platform::Task<void> DazaRaAccountSession::load() {
  if (loaded_) co_return;
  platform::Task<bool> running = loading_.get([this] { return runLoad(); });
  co_await std::move(running);
}

platform::Task<bool> DazaRaAccountSession::runLoad() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Compared at the end: if this load starts at 2 and forget() raises the counter to 3 meanwhile,
  // loaded_ becomes false and the next load() does the work again.
  const std::uint64_t generation = loadGeneration_;
  if (!owned()) throw StateError(kSignInFirst);
  platform::Task<void> restoring = giving_->load();
  co_await std::move(restoring);
  ticket.check();
  if (std::optional<platform::OrderedJson> grant = giving_->grant()) {
    client_->attachTokens(owner_, BitrefillTokens::fromJson(*grant));
  }
  if (client_->connected()) {
    platform::Task<void> validating = validate();
    co_await std::move(validating);
    ticket.check();
  }
  // A failed capability check does not fail the load; it only sets a message. The result is
  // carried out in a flag so that the ticket is checked before giving_ is used.
  bool enabled = true;
  try {
    platform::Task<void> checking = giving_->checkCapabilities();
    co_await std::move(checking);
  } catch (...) {
    enabled = false;
  }
  ticket.check();
  if (!enabled) giving_->setStatusMessage(kNotEnabled);
  loaded_ = generation == loadGeneration_;
  co_return true;
}

platform::Task<void> DazaRaAccountSession::validate() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<std::vector<platform::OrderedJson>> listing = client_->listTools();
  const std::vector<platform::OrderedJson> tools = co_await std::move(listing);
  ticket.check();
  bool invoices = false;
  bool balances = false;
  for (const platform::OrderedJson& tool : tools) {
    auto name = tool.is_object() ? tool.find("name") : tool.end();
    // Entries without a text name are skipped rather than failing the listing.
    if (!tool.is_object() || name == tool.end() || !name->is_string()) continue;
    invoices = invoices || *name == "list-invoices";
    balances = balances || *name == "get-balances";
  }
  // Both tools are required, and ownership is asked again because the account may have changed
  // while the listing ran.
  if (owned() && invoices && balances) {
    verified_ = true;
    co_return;
  }
  // The stored grant stays: the next load installs and validates it again.
  client_->disconnect();
  throw StateError(kAuthorizationUnavailable);
}

platform::Task<std::string> DazaRaAccountSession::token() {
  if (!owned() || !verified()) throw StateError(kConnectFirst);
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<std::string> asking = client_->accessToken();
  std::string token = co_await std::move(asking);
  ticket.check();
  co_return token;
}

platform::Task<void> DazaRaAccountSession::forget() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The client lets the grant go at once; the revocation goes on meanwhile.
  std::shared_ptr<StartedStep> revoking = startNow(client_->revokeAndDisconnect());
  verified_ = false;
  loaded_ = false;
  // Stops a load already running from setting loaded_ after the grant is gone.
  ++loadGeneration_;
  std::exception_ptr failure;
  try {
    platform::Task<void> removing = giving_->saveGrant(std::nullopt);
    co_await std::move(removing);
  } catch (...) {
    // Held back so that the revocation is awaited too. If both steps fail, the caller gets this
    // failure and not the revocation's.
    failure = std::current_exception();
  }
  platform::Completer<void> revoked = revoking->done;
  co_await revoked;
  ticket.check();
  if (!failure) failure = revoking->error;
  if (failure) std::rethrow_exception(failure);
}

void DazaRaAccountSession::identityChanged() {
  if (owned()) return;
  client_->disconnect();
  verified_ = false;
  // Clearing the snapshot makes the next look a new baseline, so gifts fulfilled while another
  // account was signed in raise no notice.
  snapshot_.reset();
  loaded_ = false;
  ++loadGeneration_;
  giving_->identityChanged();
}

void DazaRaAccountSession::giftsChanged() {
  // A list seen before the restore could become the baseline, and each gift fulfilled long ago
  // would then look new.
  if (!owned() || !giving_->restored()) return;
  std::map<std::string, std::string> now;
  for (const DazaRaGift& gift : giving_->gifts()) now[gift.id()] = gift.status();
  const std::optional<std::map<std::string, std::string>> before = std::exchange(snapshot_, now);
  if (!before) return;  // the first look after start or an account change tells nothing new
  for (const auto& [id, status] : now) {
    if (status != "fulfilled") continue;
    auto earlier = before->find(id);
    // With a pending and b fulfilled before, and a, b and c all fulfilled now, two notices go out:
    // a changed and c is new.
    if (earlier == before->end() || earlier->second != "fulfilled") notifyFulfilled();
  }
}

void DazaRaAccountSession::notifyFulfilled() {
  if (!owned()) return;
  std::error_code error;
  // The error_code form does not throw; a missing program simply means no notice.
  if (!std::filesystem::exists(dependencies_.notifySend, error) || !owned()) return;
  platform::spawn(showNotice(dependencies_.notifySend), "Showing a gift notice");
}

}  // namespace diro::rings
