/*
 * Binds a client to one user and sends that user's requests to the Dirav service. auth() turns a
 * session controller into three callbacks (account check, call and ID token), and create() stores
 * them with the dependencies. request() builds the frame, sends it through the call callback and
 * checks the account both before and after the wait, so that a reply meant for an earlier user is
 * dropped.
 */
#include <diro/protection/dirav_client.h>

#include <diro/accounts/diro_auth_controller.h>
#include <diro/platform/errors.h>

namespace diro::protection {
namespace {

using WeakController = std::weak_ptr<accounts::DiroAuthController>;

// Coroutines of their own (not capturing lambdas), so that their state lives in their frames.
platform::Task<platform::Json> callAs(WeakController weak, std::string uid, platform::Json frame,
                                      platform::CancellationToken stop) {
  // The locked pointer stays in the coroutine frame, so the session lives until this one call is
  // over.
  auto session = weak.lock();
  if (!session) throw StateError("Account changed.");
  co_return co_await session->callAuthenticatedForUid(std::move(uid), DiroDiravClient::kFunction,
                                                      std::move(frame), std::move(stop));
}

// A session that is gone, a failed token request and an empty token all come back as nullopt; only
// a cancellation is thrown.
platform::Task<std::optional<std::string>> tokenOf(WeakController weak, std::string uid) {
  auto session = weak.lock();
  if (!session) co_return std::nullopt;
  std::string token;
  try {
    token = co_await session->requireIdTokenForUid(std::move(uid));
  } catch (const platform::OperationCancelled&) {
    // Has to stand before the general handler, so that a cancelled wait is not reported as a
    // missing sign-in.
    throw;
  } catch (const std::exception&) {
    // No usable session for this user: the download says to sign in.
    co_return std::nullopt;
  }
  if (token.empty()) co_return std::nullopt;
  co_return token;
}

}  // namespace

std::shared_ptr<DiroDiravClient> DiroDiravClient::auth(std::shared_ptr<accounts::DiroAuthController> controller,
                                                       DiroDiravDependencies dependencies) {
  // A null controller counts as signed out.
  const std::optional<std::string> uid = controller ? controller->uid() : std::nullopt;
  if (!uid || uid->empty() || controller->status() != accounts::DiroAuthStatus::signedIn) {
    throw StateError("Sign in to use Dirav.");
  }
  // The client never keeps the session object alive: a client that outlives it only ever
  // answers "Account changed.".
  WeakController weak = controller;
  DiroDiravClientSetup setup;
  setup.uid = *uid;
  // Compares with the uid copied at creation: the same session object signed in as another user
  // makes this client stale.
  setup.isCurrentAccount = [weak, bound = *uid] {
    auto session = weak.lock();
    return session && session->status() == accounts::DiroAuthStatus::signedIn && session->uid() == bound;
  };
  setup.call = [weak, bound = *uid](platform::Json frame, platform::CancellationToken stop) {
    return callAs(weak, bound, std::move(frame), std::move(stop));
  };
  setup.idToken = [weak, bound = *uid] { return tokenOf(weak, bound); };
  return create(std::move(setup), std::move(dependencies));
}

std::shared_ptr<DiroDiravClient> DiroDiravClient::create(DiroDiravClientSetup setup,
                                                         DiroDiravDependencies dependencies) {
  if (setup.uid.empty()) throw StateError("Sign in to use Dirav.");
  // The client has to be owned by a shared_ptr, since request() and download() call
  // shared_from_this().
  return std::shared_ptr<DiroDiravClient>(new DiroDiravClient(std::move(setup), std::move(dependencies)));
}

DiroDiravClient::DiroDiravClient(DiroDiravClientSetup setup, DiroDiravDependencies dependencies)
    : setup_(std::move(setup)), dependencies_(std::move(dependencies)) {}

platform::Clock& DiroDiravClient::clock() const {
  return dependencies_.clock ? *dependencies_.clock : platform::systemClock();
}

void DiroDiravClient::check() const {
  if (!isCurrentAccount()) throw StateError("Account changed.");
}

platform::Task<platform::Json> DiroDiravClient::request(std::string operation, DiroDiravTarget target,
                                                        platform::Json payload,
                                                        platform::CancellationToken stop) {
  // Keeps the client alive across the wait, even if the caller lets go of it.
  auto self = shared_from_this();
  stop.throwIfCancelled();
  check();
  platform::Json frame = platform::Json::object();
  // A null payload adds no members; an array, string or number is refused before anything is sent.
  if (payload.is_object()) {
    for (auto& [key, value] : payload.items()) frame[key] = std::move(value);
  } else if (!payload.is_null()) {
    throw ArgumentError("A Dirav payload is an object.");
  }
  // Set last, so that no payload member can stand in for them.
  frame["operation"] = std::move(operation);
  frame["target"] = target.toJson();
  platform::Json reply = co_await setup_.call(std::move(frame), stop);
  // A reply that came in as the screen went is not acted on either.
  stop.throwIfCancelled();
  check();
  if (!reply.is_object()) throw FormatError("Dirav service unavailable.");
  co_return reply;
}

}  // namespace diro::protection
