/*
 * Sends questions to the backend as jobs on an engine's foreground lane. A job prepares the
 * identity token and local context, checks the encoded size, posts the body and decodes the reply,
 * with its waits run mostly as named session phases. Jobs share one State, which they hold by
 * shared pointer, so it can outlive the transport object. Cancelling raises a generation number
 * that jobs compare with the one they started with, and closing sets a flag they test alongside
 * it.
 */
#include <diro/accounts/ostrel_transport.h>

#include <diro/accounts/ostrel_errors.h>

#include "ostrel_gather.h"
#include "ostrel_text.h"

#include <diro/platform/errors.h>

#include <glib.h>

#include <chrono>

#ifndef DIRO_OSTREL_BACKEND_ORIGIN
#define DIRO_OSTREL_BACKEND_ORIGIN ""
#endif

namespace diro::accounts {

using namespace std::chrono_literals;
using platform::OrderedJson;
using platform::Task;

namespace {

// The deadline is handed to the engine for the whole job; the 60-second bound covers the
// preparation inside it.
constexpr platform::Milliseconds kJobDeadline = 180s;
constexpr platform::Milliseconds kPrepareBound = 60s;
// Counted in UTF-16 code units, so a character outside the basic plane counts twice: 2000 such
// characters fill the limit.
constexpr int kQuestionLimit = 4000;
constexpr std::size_t kHistoryLimit = 20;
// The budgets count bytes of encoded JSON, not characters: 262144 is 256 times 1024, and 98304 is
// 96 times 1024.
constexpr std::int64_t kConquerorBodyBudget = 262144;
constexpr std::int64_t kInternetBodyBudget = 98304;
constexpr std::int64_t kReplyMaximum = 262144;
constexpr const char* kConquerorLabel = "ostrel-conqueror";
constexpr const char* kInternetLabel = "ostrel-internet";
constexpr const char* kChatLabel = "ostrel-chat";

// The origin's checks: https, or http for the loopback addresses only; a host; no user.
std::string checkedOrigin(const std::string& origin) {
  // The deleter frees the parsed address on each way out, including the throw below. A failed
  // parse gives null, for which unique_ptr does not call the deleter.
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(origin.c_str(), G_URI_FLAGS_NONE, nullptr),
                                                    &g_uri_unref);
  const char* scheme = uri ? g_uri_get_scheme(uri.get()) : nullptr;
  const char* host = uri ? g_uri_get_host(uri.get()) : nullptr;
  const std::string hostText = host ? host : "";
  const bool secure = scheme && std::string(scheme) == "https";
  // The host is compared as text, so the name localhost is refused over http. GLib returns an IPv6
  // host without its brackets, hence the bare form here.
  const bool loopbackHttp = scheme && std::string(scheme) == "http" &&
                            (hostText == "127.0.0.1" || hostText == "::1");
  // The null test must come first: it keeps g_uri_get_userinfo from being called without a parsed
  // address.
  if (!uri || hostText.empty() || g_uri_get_userinfo(uri.get()) != nullptr || !(secure || loopbackHttp)) {
    throw ArgumentError("Ostrel requires an HTTPS endpoint.");
  }
  return origin;
}

// Follows the usual rules for relative references: a path that starts with a slash replaces the
// whole path of the base, while one without it replaces the part after the last slash.
std::string resolve(const std::string& base, const std::string& path) {
  GError* error = nullptr;
  char* resolved = g_uri_resolve_relative(base.c_str(), path.c_str(), G_URI_FLAGS_NONE, &error);
  if (resolved == nullptr) {
    // The message is copied before g_clear_error frees the memory it points to.
    std::string message = error ? error->message : "unknown";
    g_clear_error(&error);
    throw ArgumentError("path", path, "The endpoint cannot be resolved: " + message);
  }
  // GLib allocated the result, so it is copied into a std::string and given back with g_free.
  std::string text(resolved);
  g_free(resolved);
  return text;
}

// Stands in for a selector's task where none is set, so the preparation can gather the same two
// tasks in both cases.
Task<std::optional<OrderedJson>> noContext() { co_return std::nullopt; }

// Writes compact JSON and leaves non-ASCII text as UTF-8, so the size of the result is the number
// of bytes sent. The strict handler throws on invalid UTF-8 instead of replacing it.
std::string dumped(const OrderedJson& json) {
  return json.dump(-1, ' ', false, OrderedJson::error_handler_t::strict);
}

}  // namespace

const std::string& ostrelBackendOrigin() {
  static const std::string origin = DIRO_OSTREL_BACKEND_ORIGIN;
  return origin;
}

// Holds what a running job needs, so that jobs do not refer to the transport object itself. The
// clock is a plain pointer: a clock passed in must outlive the last job, not just the transport.
struct DiroOstrelTransport::State : std::enable_shared_from_this<State> {
  Providers providers;
  std::string origin;
  platform::Clock* clock = nullptr;
  std::unique_ptr<DiroApiEngine> engine;
  OstrelPerformanceRegistry registry;
  bool closed = false;
  std::uint64_t internetGeneration = 0;
  std::uint64_t conquerorGeneration = 0;
  std::vector<OrderedJson> controlCapabilities;

  std::string endpoint(const std::string& path) {
    // The path is part of the key, so different endpoints do not share one stored result.
    return registry.lane("transport").initializeOnce<std::string>(
        "endpoint:" + path, [&] { return resolve(origin, path); });
  }

  // The token through one shared fetch for every request that needs it at the same moment.
  Task<std::string> idToken() {
    // The fetch owns a copy of the provider and does not refer to this State.
    std::function<Task<std::string>()> fetch = [provider = providers.idToken] {
      return detail::heldCall<std::string>(provider);
    };
    return registry.lane("authentication").singleFlight<std::string>("firebase-id-token", std::move(fetch));
  }

  Task<OstrelConquerorReply> conquerorJob(DiroApiSession& session, std::string question,
                                          std::vector<DiroOstrelMessage> history,
                                          std::uint64_t generation);
  Task<OstrelInternetReply> internetJob(DiroApiSession& session, OrderedJson request,
                                        std::uint64_t generation);
  Task<std::string> exchangeInternet(DiroApiSession& session, std::string token, std::string body);

  // Meant to be called again after a wait, as a cancel or close may have come meanwhile. A job
  // started at generation 3 throws here once cancelConqueror has made it 4.
  void checkConqueror(DiroApiSession& session, std::uint64_t generation) const {
    session.check();
    if (closed || generation != conquerorGeneration) throw StateError("Vizudavar request ended.");
  }
  void checkInternet(DiroApiSession& session, std::uint64_t generation) const {
    session.check();
    if (closed || generation != internetGeneration) throw StateError("Website request ended.");
  }
};

Task<OstrelConquerorReply> DiroOstrelTransport::State::conquerorJob(
    DiroApiSession& session, std::string question, std::vector<DiroOstrelMessage> history,
    std::uint64_t generation) {
  // Keeps the State alive across the waits below, even if the transport is destroyed.
  std::shared_ptr<State> self = shared_from_this();
  if (closed || !detail::hasVisibleCharacters(question) ||
      detail::textLength(question) > kQuestionLimit || !providers.localContext ||
      !providers.conquerorPassages) {
    throw StateError("Vizudavar is unavailable.");
  }
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          clock->now().time_since_epoch())
                          .count();
  // Joins the time in microseconds and the generation, as in "1700000000000000-2". The same text
  // goes into the body and to the reply's decoder, so it must not be built a second time.
  const std::string requestId = std::to_string(micros) + "-" + std::to_string(generation);

  // A reference here, but the capture below copies the selector itself.
  const OstrelContextSelector& contextSelector =
      providers.conquerorContext ? providers.conquerorContext : providers.localContext;
  std::function<Task<std::tuple<std::string, std::optional<OrderedJson>, OstrelConquerorEvidence>>()>
      prepare = [self, contextSelector, question] {
        Task<std::string> token = self->idToken();
        Task<std::optional<OrderedJson>> context =
            detail::heldCall<std::optional<OrderedJson>, std::string>(contextSelector, question);
        Task<OstrelConquerorEvidence> passages =
            detail::heldCall<OstrelConquerorEvidence, std::string>(self->providers.conquerorPassages, question);
        // The three tasks share one bound of 60 seconds; they do not get 60 seconds each.
        return detail::gatherWithin<std::string, std::optional<OrderedJson>, OstrelConquerorEvidence>(
            *self->clock, kPrepareBound, "Vizudavar preparation took longer than 60 seconds.",
            std::move(token), std::move(context), std::move(passages));
      };
  auto prepared = co_await session.phase("prepare", std::move(prepare));
  // The preparation may have taken long enough for a cancel or close, so this stops the job before
  // anything is posted.
  checkConqueror(session, generation);
  // Trimmed first, so a token of nothing but white space counts as missing.
  const std::string token = detail::trimmed(std::get<0>(prepared));
  const std::optional<OrderedJson>& context = std::get<1>(prepared);
  const OstrelConquerorEvidence& evidence = std::get<2>(prepared);
  if (token.empty() || evidence.passages().empty()) {
    throw StateError("Vizudavar found no matching Codex passages.");
  }

  OrderedJson body = OrderedJson::object();
  body["protocol"] = kOstrelConquerorProtocol;
  body["requestId"] = requestId;
  body["question"] = question;
  OrderedJson entries = OrderedJson::array();
  // Takes entries from the front: of 25, indexes 0 to 19 are sent and the last five are left out.
  // The caller's order therefore decides what is kept.
  for (std::size_t i = 0; i < history.size() && i < kHistoryLimit; ++i) {
    OrderedJson entry = OrderedJson::object();
    entry["role"] = history[i].role;
    entry["content"] = history[i].content;
    entries.push_back(std::move(entry));
  }
  body["history"] = std::move(entries);
  body["corpusRevision"] = evidence.corpusRevision();
  OrderedJson ul = OrderedJson::object();
  ul["owner"] = "firebase:" + providers.ownerId();
  // A missing context is sent as JSON null, so the key is always present here; the website request
  // leaves its key out instead.
  ul["context"] = context ? *context : OrderedJson();
  body["ul"] = std::move(ul);
  OrderedJson passages = OrderedJson::array();
  for (const OstrelConquerorPassage& passage : evidence.passages()) passages.push_back(passage.toJson());
  body["passages"] = std::move(passages);
  const std::string encoded = dumped(body);
  // Measures the very string that becomes the body, and does so before the request is opened. A
  // body of exactly the budget still passes.
  registry.lane("serialization").checkByteLength(static_cast<std::int64_t>(encoded.size()), kConquerorBodyBudget);

  DiroApiRequest request = session.open("POST", endpoint(kOstrelConquerorPath));
  request.http.contentType = "application/json";
  request.http.body = encoded;
  request.http.headers.set("accept", "application/json");
  request.http.headers.set("X-Firebase-Auth", token);
  // The call moves the captured request away, which is why the lambda is mutable and good for one
  // call. The session is held by reference and must outlive the phase.
  std::function<Task<DiroApiResponse>()> send = [&session, request]() mutable {
    return session.receive(std::move(request));
  };
  DiroApiResponse response = co_await session.phase("headers", std::move(send));
  if (response.status() != 200) throw OstrelHttpError(response.status(), "Vizudavar could not complete the request.");
  std::function<Task<std::string>()> read = [&session, response] {
    return session.read(response, kReplyMaximum);
  };
  std::string bytes = co_await session.phase("body", std::move(read));
  // Checked again because the exchange waited too: a reply to a cancelled question is dropped
  // here, before it is parsed.
  checkConqueror(session, generation);

  OrderedJson decoded = platform::parseOrderedJson(bytes, "The Vizudavar reply");
  if (!decoded.is_object()) throw FormatError("Invalid Vizudavar response.");
  co_return OstrelConquerorReply::fromJson(decoded, requestId, evidence.corpusRevision());
}

// Returns the raw reply on status 200 and otherwise throws OstrelInternetFailure with the status
// and, where the body gives one, an error code.
Task<std::string> DiroOstrelTransport::State::exchangeInternet(DiroApiSession& session,
                                                               std::string token, std::string body) {
  token = detail::trimmed(token);
  if (token.empty()) throw FormatError("Phone identity unavailable.");
  DiroApiRequest request = session.open("POST", endpoint(kOstrelInternetPath));
  request.http.contentType = "application/json";
  request.http.body = std::move(body);
  request.http.headers.set("X-Firebase-Auth", token);
  std::function<Task<DiroApiResponse>()> send = [&session, request]() mutable {
    return session.receive(std::move(request));
  };
  DiroApiResponse response = co_await session.phase("headers", std::move(send));
  if (response.status() == 200) {
    std::function<Task<std::string>()> read = [&session, response] {
      return session.read(response, kReplyMaximum);
    };
    co_return co_await session.phase("body", std::move(read));
  }
  std::string errorBody = co_await session.read(response, kReplyMaximum);
  std::optional<std::string> code;
  // An unreadable error body must not hide the status: it leaves code empty, and the failure below
  // is still thrown. A body of {"error":{"code":"busy"}} yields "busy", while {"error":"busy"}
  // yields no code.
  OrderedJson error = platform::parseOrderedJsonOrDiscarded(errorBody);
  if (error.is_object()) {
    auto inner = error.find("error");
    if (inner != error.end() && inner->is_object()) {
      auto found = inner->find("code");
      if (found != inner->end() && found->is_string()) code = found->get<std::string>();
    }
  }
  throw OstrelInternetFailure(response.status(), code);
}

Task<OstrelInternetReply> DiroOstrelTransport::State::internetJob(DiroApiSession& session,
                                                                  OrderedJson request,
                                                                  std::uint64_t generation) {
  std::shared_ptr<State> self = shared_from_this();
  // Relies on sendInternet having checked that input is a string; get would throw on another type.
  const std::string input = request["input"].get<std::string>();
  const OstrelContextSelector& contextSelector =
      providers.internetContext ? providers.internetContext : providers.localContext;
  std::function<Task<std::tuple<std::string, std::optional<OrderedJson>>>()> prepare =
      [self, contextSelector, input] {
        Task<std::string> token = self->idToken();
        // Local context is optional for website questions: with neither selector set, the job goes
        // on with none.
        Task<std::optional<OrderedJson>> context =
            contextSelector ? detail::heldCall<std::optional<OrderedJson>, std::string>(contextSelector, input)
                            : noContext();
        return detail::gatherWithin<std::string, std::optional<OrderedJson>>(
            *self->clock, kPrepareBound, "The website question's local context took longer than 60 seconds.",
            std::move(token), std::move(context));
      };
  auto prepared = co_await session.phase("prepare", std::move(prepare));
  checkInternet(session, generation);

  // Works on a copy, so request stays as the caller sent it for the id check at the end.
  OrderedJson enriched = request;
  if (std::get<1>(prepared)) enriched["local_context"] = *std::get<1>(prepared);
  std::string body = dumped(enriched);
  // The second size check is needed because the context adds to the question: 90000 bytes pass in
  // sendInternet, but 10000 more bring the body over 98304.
  registry.lane("serialization").checkByteLength(static_cast<std::int64_t>(body.size()), kInternetBodyBudget);

  std::string bytes = co_await exchangeInternet(session, std::get<0>(prepared), std::move(body));
  // This lambda is itself a coroutine and reads its captures from the function object, which must
  // therefore live until the returned task has finished.
  std::function<Task<OstrelInternetReply>()> decode = [bytes, request]() -> Task<OstrelInternetReply> {
    OstrelInternetReply reply =
        OstrelInternetReply::fromJson(platform::parseOrderedJson(bytes, "The website reply"));
    auto id = request.find("requestId");
    // A missing or non-text requestId counts as a mismatch, so the caller has to supply one in the
    // question.
    if (id == request.end() || !id->is_string() || id->get<std::string>() != reply.requestId) {
      throw FormatError("Website response mismatch.");
    }
    co_return reply;
  };
  co_return co_await session.phase("decode", std::move(decode));
}

DiroOstrelTransport::DiroOstrelTransport(Providers providers)
    : DiroOstrelTransport(std::move(providers), Dependencies{}) {}

DiroOstrelTransport::DiroOstrelTransport(Providers providers, Dependencies dependencies)
    : state_(std::make_shared<State>()) {
  // Set before the engine is built, because the engine's setup takes this pointer.
  state_->clock = dependencies.clock ? dependencies.clock : &platform::systemClock();
  state_->engine = std::make_unique<DiroApiEngine>(DiroApiEngine::Setup{
      .dependencies = {.clock = state_->clock, .httpClientFactory = std::move(dependencies.httpClientFactory)}});
  // An origin given in the dependencies wins over the built-in one, and either must pass the same
  // checks or construction fails.
  state_->origin = checkedOrigin(dependencies.origin.empty() ? ostrelBackendOrigin() : dependencies.origin);
  state_->providers = std::move(providers);
}

DiroOstrelTransport::~DiroOstrelTransport() { close(); }

Task<OstrelConquerorReply> DiroOstrelTransport::sendConqueror(std::string question,
                                                              std::vector<DiroOstrelMessage> history) {
  std::shared_ptr<State> state = state_;
  // Read before the job is handed to the engine, so a cancel that comes while the job waits for
  // its turn already makes the number stale.
  const std::uint64_t generation = state->conquerorGeneration;
  std::function<Task<OstrelConquerorReply>(DiroApiSession&)> job =
      [state, question = std::move(question), history = std::move(history), generation](DiroApiSession& session) {
        // The captures are const in this lambda, so the question and history are copied into the
        // job.
        return state->conquerorJob(session, question, history, generation);
      };
  Task<OstrelConquerorReply> running =
      state->engine->execute<OstrelConquerorReply>(kApiForegroundLane, std::move(job), kConquerorLabel, kJobDeadline);
  co_return co_await std::move(running);
}

Task<OstrelInternetReply> DiroOstrelTransport::sendInternet(OrderedJson request) {
  std::shared_ptr<State> state = state_;
  if (state->closed) throw StateError("Ostrel connection is closed.");
  // A value that is not an object gets end() as well, so the test below refuses it before input is
  // dereferenced.
  auto input = request.is_object() ? request.find("input") : request.end();
  if (input == request.end() || !input->is_string() ||
      !detail::hasVisibleCharacters(input->get<std::string>()) ||
      detail::textLength(input->get<std::string>()) > kQuestionLimit) {
    throw FormatError("Invalid website question.");
  }
  const std::string encoded = dumped(request);
  state->registry.lane("serialization").checkByteLength(static_cast<std::int64_t>(encoded.size()), kInternetBodyBudget);
  // Parses the text just measured, so the job works on a separate value that holds exactly what
  // passed the size check.
  OrderedJson working = platform::parseOrderedJson(encoded, "The website question");
  const std::uint64_t generation = state->internetGeneration;
  std::function<Task<OstrelInternetReply>(DiroApiSession&)> job =
      [state, working = std::move(working), generation](DiroApiSession& session) {
        return state->internetJob(session, working, generation);
      };
  Task<OstrelInternetReply> running =
      state->engine->execute<OstrelInternetReply>(kApiForegroundLane, std::move(job), kInternetLabel, kJobDeadline);
  co_return co_await std::move(running);
}

Task<OrderedJson> DiroOstrelTransport::sendControlled(OrderedJson request, std::vector<OrderedJson> capabilities) {
  std::shared_ptr<State> state = state_;
  if (state->closed) throw StateError("Ostrel connection is closed.");
  state->controlCapabilities = std::move(capabilities);
  throw StateError("Ostrel controlled requests are not available.");
  co_return OrderedJson();
}

void DiroOstrelTransport::cancelInternet() {
  // Raised before the engine is told to cancel, so a job that resumes during the cancel already
  // finds its number out of date.
  ++state_->internetGeneration;
  state_->engine->cancelLane(kApiImagesLane);
  // Cancels by label because conqueror jobs run on the same foreground lane and must not be
  // stopped along with it.
  state_->engine->cancelRoute(kInternetLabel);
}

void DiroOstrelTransport::cancelConqueror() {
  ++state_->conquerorGeneration;
  state_->engine->cancelRoute(kConquerorLabel);
}

void DiroOstrelTransport::cancelChat() { state_->engine->cancelRoute(kChatLabel); }

void DiroOstrelTransport::close() {
  if (state_->closed) return;
  // Set before the cancels, so jobs they wake see the closed state, and a repeated call returns at
  // once. The registry closes after the engine because jobs use its lanes.
  state_->closed = true;
  cancelInternet();
  cancelConqueror();
  state_->engine->close();
  state_->registry.close();
}

bool DiroOstrelTransport::isClosed() const { return state_->closed; }

OstrelPerformanceRegistry& DiroOstrelTransport::performance() { return state_->registry; }

const OstrelOwnerIdProvider& DiroOstrelTransport::ownerIdProvider() const { return state_->providers.ownerId; }

}  // namespace diro::accounts
