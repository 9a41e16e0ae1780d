/*
 * Posts one chat message to a chosen service endpoint and returns the reply text with a session
 * id. The client's send trims and checks its input, then joins or starts a shared request keyed by
 * endpoint, session, text and context. A started request runs sendNormalized, which races exchange
 * against one timer; exchange gets the token, posts the JSON and reads the reply. The coroutines
 * hold the State by shared pointer, so it can outlive the client, and close marks that State
 * closed before aborting its HTTP traffic.
 */
#include <diro/shell/render_chat_client.h>

#include <diro/platform/cancellation.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <array>
#include <chrono>

#ifndef DIRO_CHAT_SERVICE_ORIGIN
#define DIRO_CHAT_SERVICE_ORIGIN ""
#endif

namespace diro::shell {

using namespace std::chrono_literals;
using platform::Json;
using platform::Task;

namespace {

constexpr platform::Milliseconds kRequestBudget = 180s;
// Compared with utf16Length of the trimmed text, not with its byte size. Exactly 4000 passes and
// 4001 throws; send's error text spells the number out as well.
constexpr int kMessageLimit = 4000;
constexpr int kContextLimit = 6000;
constexpr std::size_t kResponseLimit = 1024 * 1024;

struct EndpointInfo {
  DiroRenderEndpoint endpoint;
  std::string_view name;
  std::string_view path;
};

// A new endpoint needs a row here and a larger array size; without a row infoOf throws at run
// time. Names must stay distinct because they are part of the in-flight key.
constexpr std::array<EndpointInfo, 9> kEndpoints{{
    {DiroRenderEndpoint::kaelo, "kaelo", "/chat/kaelo"},
    {DiroRenderEndpoint::word, "word", "/chat/word"},
    {DiroRenderEndpoint::god, "god", "/chat/god"},
    {DiroRenderEndpoint::counselor, "counselor", "/chat/counselor"},
    {DiroRenderEndpoint::guide, "guide", "/chat/guide"},
    {DiroRenderEndpoint::zovadozuz, "zovadozuz", "/chat/zovadozuz"},
    {DiroRenderEndpoint::bible, "bible", "/chat-bible"},
    {DiroRenderEndpoint::zazev, "zazev", "/api/v1/zazev/chat"},
    {DiroRenderEndpoint::missionary, "missionary", "/api/v2/missionary"},
}};

const EndpointInfo& infoOf(DiroRenderEndpoint endpoint) {
  for (const EndpointInfo& info : kEndpoints) {
    if (info.endpoint == endpoint) return info;
  }
  throw ArgumentError("endpoint: not a chat endpoint.");
}

// GLib does not count U+0085 (a control character) or U+FEFF (a format character) as space, so
// both are named here.
bool isSpace(gunichar c) { return c == 0x85 || c == 0xFEFF || g_unichar_isspace(c); }

// Without leading and trailing white space (Unicode spaces included).
std::string trimmed(std::string_view text) {
  // A start equal to text.size() means that no visible character has been seen yet. For "  Hello
  // " the loop ends with start 2 and end 7, giving five bytes.
  std::size_t start = text.size();
  std::size_t end = 0;
  for (std::size_t at = 0; at < text.size();) {
    const char* here = text.data() + at;
    // The values -1 and -2 mark invalid and incomplete UTF-8. Such a byte counts as text and is
    // stepped over singly, so it is kept and the loop still advances.
    gunichar c = g_utf8_get_char_validated(here, static_cast<gssize>(text.size() - at));
    std::size_t next = (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2))
                           ? at + 1
                           : static_cast<std::size_t>(g_utf8_next_char(here) - text.data());
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !isSpace(c)) {
      if (start == text.size()) start = at;
      end = next;
    }
    at = next;
  }
  if (start == text.size()) return {};
  return std::string(text.substr(start, end - start));
}

}  // namespace

std::string_view diroRenderEndpointPath(DiroRenderEndpoint endpoint) { return infoOf(endpoint).path; }
std::string_view diroRenderEndpointName(DiroRenderEndpoint endpoint) { return infoOf(endpoint).name; }

const std::string& diroChatServiceOrigin() {
  static const std::string origin = DIRO_CHAT_SERVICE_ORIGIN;
  return origin;
}

// Must be created through make_shared, because its coroutines call shared_from_this to keep it
// alive while they are suspended.
struct DiroRenderChatClient::State : std::enable_shared_from_this<State> {
  TokenProvider tokenProvider;
  std::string origin;
  platform::Clock* clock = nullptr;
  std::shared_ptr<platform::HttpClient> http;
  bool closed = false;
  // Open requests by their key; a settled one is replaced by the next identical request.
  std::map<std::string, std::shared_ptr<platform::SharedPending<DiroRenderChatResponse>>> inFlight;

  Task<DiroRenderChatResponse> sendNormalized(DiroRenderEndpoint endpoint, std::string message,
                                              std::string sessionId, std::string corpusContext);
  Task<DiroRenderChatResponse> exchange(DiroRenderEndpoint endpoint, std::string message,
                                        std::string sessionId, std::string corpusContext,
                                        platform::CancellationToken cancel);
};

Task<DiroRenderChatResponse> DiroRenderChatClient::State::exchange(
    DiroRenderEndpoint endpoint, std::string message, std::string sessionId, std::string corpusContext,
    platform::CancellationToken cancel) {
  std::shared_ptr<State> self = shared_from_this();
  // This copy lives in the coroutine frame, so a provider that is itself a coroutine lambda keeps
  // its captures until its task ends.
  TokenProvider provider = tokenProvider;
  Task<std::string> fetching = provider();
  const std::string token = trimmed(co_await std::move(fetching));
  if (token.empty()) throw FormatError("Sign in to use ZarezeDudo.");
  // The client may have been closed while the token was awaited, when there was no HTTP request
  // yet for abortAll to stop.
  if (closed) throw StateError("The assistant chat service is unavailable.");

  platform::OrderedJson body = platform::OrderedJson::object();
  if (endpoint == DiroRenderEndpoint::bible) {
    body["user_message"] = message;
  } else {
    body["message"] = message;
    body["session_id"] = sessionId;
    if (endpoint == DiroRenderEndpoint::zazev && !corpusContext.empty()) body["corpus_context"] = corpusContext;
  }
  platform::HttpRequest request = platform::HttpRequest::postJson(origin + std::string(infoOf(endpoint).path), body);
  request.headers.set("accept", "application/json");
  request.headers.set("X-Firebase-Auth", token);
  // The token header is thereby not carried on to whatever host a redirect names.
  request.followRedirects = false;
  request.timeout = kRequestBudget;
  request.maxBodyBytes = kResponseLimit;
  request.cancel = cancel;
  // Copied now because request is moved into http->send, and the HTTP errors below still need the
  // address.
  const std::string url = request.url;
  platform::HttpResponse response;
  try {
    Task<platform::HttpResponse> sending = http->send(std::move(request));
    response = co_await std::move(sending);
  } catch (const platform::HttpError& error) {
    if (error.failure() == platform::HttpFailure::tooLarge) {
      throw FormatError("Connected service response exceeded the safe size limit.");
    }
    if (error.failure() == platform::HttpFailure::timedOut) throw DiroRenderChatTimeout();
    throw;
  }
  // Runs before the status check, so an error page in another encoding ends in this FormatError
  // and not in DiroRenderChatHttpError.
  if (!g_utf8_validate(response.body.data(), static_cast<gssize>(response.body.size()), nullptr)) {
    throw FormatError("The chat service's reply is not UTF-8 text.");
  }
  // Parsing without exceptions turns a malformed body into null, so an HTML error page still
  // reaches the status check and is reported with its status.
  Json value = Json::parse(response.body, nullptr, false);
  if (value.is_discarded()) value = nullptr;
  if (!response.ok()) {
    // A 503 with {"detail": "busy"} reports "busy"; if detail is missing or is not a string, the
    // message is "ZarezeDudo returned HTTP 503."
    auto detail = value.is_object() ? value.find("detail") : value.end();
    if (value.is_object() && detail != value.end() && detail->is_string()) {
      throw DiroRenderChatHttpError(response.status, url, detail->get<std::string>());
    }
    throw DiroRenderChatHttpError(response.status, url,
                                  "ZarezeDudo returned HTTP " + std::to_string(response.status) + ".");
  }
  if (!value.is_object()) throw FormatError("ZarezeDudo returned invalid JSON.");
  // An explicit null counts as missing, so {"response": null, "message": "Hi"} yields "Hi". An
  // empty string does not: it ends the fallback below and leads to "returned no response".
  auto member = [&value](const char* key) -> const Json* {
    auto found = value.find(key);
    return found == value.end() || found->is_null() ? nullptr : &*found;
  };
  const Json* reply = nullptr;
  if (endpoint == DiroRenderEndpoint::zazev) {
    reply = member("reply");
  } else {
    reply = member("response");
    if (!reply) reply = member("message");
    if (!reply) reply = member("reply");
  }
  const std::string text = reply && reply->is_string() ? trimmed(reply->get<std::string>()) : std::string();
  if (text.empty()) throw FormatError("ZarezeDudo returned no response.");
  const Json* session = member("session_id");
  co_return DiroRenderChatResponse{text, session && session->is_string() ? session->get<std::string>() : sessionId};
}

// Expects text that send has already trimmed and measured. The timer is needed besides
// request.timeout because the token provider is given no cancellation token and could wait for
// longer than the budget.
Task<DiroRenderChatResponse> DiroRenderChatClient::State::sendNormalized(
    DiroRenderEndpoint endpoint, std::string message, std::string sessionId, std::string corpusContext) {
  std::shared_ptr<State> self = shared_from_this();
  // One budget for the whole request: the token, the connection, the reply head and body.
  platform::CancellationSource cancel;
  platform::Completer<bool> outcome;
  // Shared rather than local, since after a timeout this frame is gone while the detached run may
  // still store its result or error.
  auto result = std::make_shared<std::optional<DiroRenderChatResponse>>();
  auto error = std::make_shared<std::exception_ptr>();
  // Everything is passed as a parameter and nothing is captured: parameters are kept in the
  // coroutine's own frame, whereas captures would die with this lambda object.
  auto run = [](std::shared_ptr<State> state, DiroRenderEndpoint endpoint, std::string message,
                std::string sessionId, std::string corpusContext, platform::CancellationToken token,
                std::shared_ptr<std::optional<DiroRenderChatResponse>> result,
                std::shared_ptr<std::exception_ptr> error,
                platform::Completer<bool> outcome) -> platform::detail::Detached {
    try {
      Task<DiroRenderChatResponse> exchanging =
          state->exchange(endpoint, std::move(message), std::move(sessionId), std::move(corpusContext), token);
      result->emplace(co_await std::move(exchanging));
    } catch (...) {
      *error = std::current_exception();
    }
    outcome.tryComplete(true);
  };
  run(self, endpoint, std::move(message), std::move(sessionId), std::move(corpusContext), cancel.token(), result,
      error, outcome);
  // Only the first tryComplete wins. If the exchange finished first, the callback leaves it alone;
  // if the timer did, a later result is dropped.
  platform::TimerHandle budget = clock->startTimer(kRequestBudget, [outcome, cancel]() mutable {
    if (outcome.tryComplete(false)) cancel.cancel();
  });
  const bool finished = co_await outcome;
  budget.cancel();
  if (!finished) throw DiroRenderChatTimeout();
  // The order matters: result is filled only when the run finished without an error, so it may be
  // dereferenced only after both checks.
  if (*error) std::rethrow_exception(*error);
  co_return std::move(**result);
}

DiroRenderChatClient::DiroRenderChatClient(TokenProvider tokenProvider)
    : DiroRenderChatClient(std::move(tokenProvider), Dependencies{}) {}

// Each dependency left empty gets its default. The clock is a plain pointer that is not owned
// here, so it must outlive the requests that use it.
DiroRenderChatClient::DiroRenderChatClient(TokenProvider tokenProvider, Dependencies dependencies)
    : state_(std::make_shared<State>()) {
  state_->tokenProvider = std::move(tokenProvider);
  state_->origin = dependencies.origin.empty() ? diroChatServiceOrigin() : dependencies.origin;
  state_->clock = dependencies.clock ? dependencies.clock : &platform::systemClock();
  state_->http = dependencies.makeHttpClient ? dependencies.makeHttpClient()
                                             : std::make_shared<platform::HttpClient>();
}

DiroRenderChatClient::~DiroRenderChatClient() { close(); }

Task<DiroRenderChatResponse> DiroRenderChatClient::send(DiroRenderEndpoint endpoint, std::string message,
                                                        std::string sessionId, std::string corpusContext) {
  std::shared_ptr<State> state = state_;
  const std::string text = trimmed(message);
  if (text.empty()) throw FormatError("Write a message first.");
  if (platform::utf16Length(text) > kMessageLimit) throw FormatError("Messages are limited to 4000 characters.");
  if (platform::utf16Length(corpusContext) > kContextLimit) {
    throw FormatError("Zazev library context is limited to 6000 characters.");
  }
  if (state->closed || state->origin.empty()) throw StateError("The assistant chat service is unavailable.");

  // The NUL keeps neighbouring fields apart, so session "a" with text "bc" and session "ab" with
  // text "c" get different keys.
  const char separator = '\0';
  const std::string key = std::string(infoOf(endpoint).name) + separator + sessionId + separator + text +
                          separator + corpusContext;
  // Settled entries are removed only here, before the lookup, so that repeating a finished message
  // makes a new request instead of finding the old one.
  std::erase_if(state->inFlight, [](const auto& entry) { return !entry.second->inFlight(); });
  auto& pending = state->inFlight[key];
  if (!pending) pending = std::make_shared<platform::SharedPending<DiroRenderChatResponse>>();
  // Holds its own reference, because pending points into the map and a later send may erase that
  // entry while this one waits.
  std::shared_ptr<platform::SharedPending<DiroRenderChatResponse>> shared = pending;
  auto start = [state, endpoint, text, sessionId, corpusContext] {
    return state->sendNormalized(endpoint, text, sessionId, corpusContext);
  };
  Task<DiroRenderChatResponse> waiting = shared->get(start);
  co_return co_await std::move(waiting);
}

// Can be called repeatedly; the destructor's call does nothing after an explicit close. The flag
// is set before abortAll so that code resumed by the abort already sees a closed state.
void DiroRenderChatClient::close() {
  if (state_->closed) return;
  state_->closed = true;
  state_->http->abortAll();
}

bool DiroRenderChatClient::isClosed() const { return state_->closed; }

}  // namespace diro::shell
