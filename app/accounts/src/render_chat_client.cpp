#include <diro/accounts/render_chat_client.h>

#include <diro/platform/cancellation.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/time_limit.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <array>
#include <chrono>

#ifndef DIRO_CHAT_SERVICE_ORIGIN
#define DIRO_CHAT_SERVICE_ORIGIN ""
#endif

namespace diro::accounts {

using namespace std::chrono_literals;
using platform::Json;
using platform::Task;

namespace {

constexpr platform::Milliseconds kRequestBudget = 180s;
constexpr platform::Milliseconds kConnectWait = 20s;
constexpr platform::Milliseconds kToolWait = 90s;
constexpr platform::Milliseconds kReportWait = 900s;
constexpr int kMessageLimit = 4000;
constexpr int kContextLimit = 6000;
constexpr std::size_t kResponseLimit = 1024 * 1024;

struct EndpointInfo {
  DiroRenderEndpoint endpoint;
  std::string_view name;
  std::string_view path;
};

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

bool isSpace(gunichar c) { return c == 0x85 || c == 0xFEFF || g_unichar_isspace(c); }

// Without leading and trailing white space (Unicode spaces included).
std::string trimmed(std::string_view text) {
  std::size_t start = text.size();
  std::size_t end = 0;
  for (std::size_t at = 0; at < text.size();) {
    const char* here = text.data() + at;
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

namespace {

// Opens the request on a client the wait keeps alive: a wait that ran out leaves it running
// until the cancellation reaches it.
Task<platform::HttpBodyStream> openOn(std::shared_ptr<platform::HttpClient> http, platform::HttpRequest request) {
  Task<platform::HttpBodyStream> opening = http->open(std::move(request));
  co_return co_await std::move(opening);
}

// The token from a provider this wait keeps alive: a lambda's captures live in the function
// object, and a fetch whose wait ran out goes on after the request is gone.
Task<std::string> fetchToken(DiroRenderChatClient::TokenProvider provider) {
  Task<std::string> fetching = provider();
  co_return co_await std::move(fetching);
}

// The whole body, refused as soon as the next chunk would pass the limit.
Task<std::string> collectBody(std::shared_ptr<platform::HttpBodyStream> stream) {
  std::string body;
  while (true) {
    Task<std::optional<std::string>> reading = stream->readChunk();
    std::optional<std::string> chunk = co_await std::move(reading);
    if (!chunk) break;
    if (body.size() + chunk->size() > kResponseLimit) {
      throw FormatError("Connected service response exceeded the safe size limit.");
    }
    body += *chunk;
  }
  co_return body;
}

// A transport failure in this client's words: its own time-out is a time-out of the request.
[[noreturn]] void rethrowTransport(const platform::HttpError& error) {
  if (error.failure() == platform::HttpFailure::tooLarge) {
    throw FormatError("Connected service response exceeded the safe size limit.");
  }
  if (error.failure() == platform::HttpFailure::timedOut) throw DiroRenderChatTimeout(error.what());
  throw error;
}

struct Exchanged {
  int status = 0;
  std::string url;
  Json value;  // null when the body was not JSON
};

// The text form of a JSON value: a string as it is, anything else encoded.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

const Json* memberOf(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

}  // namespace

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
  Task<std::string> sendForResponse(platform::OrderedJson body, std::string emptyMessage, std::string path,
                                    platform::Milliseconds responseTimeout);
  // Posts `body` to `path` and reads the reply: the head within `headWait` (expiry: `headTimeout`,
  // the request aborted), the body within `bodyWait` (expiry: "Connected service response timed
  // out."), at most 1 MiB, strict UTF-8. `bodyWait` is asked once the head has come.
  Task<Exchanged> exchange(std::string path, std::string token, platform::OrderedJson body,
                           platform::Milliseconds headWait, std::string headTimeout,
                           std::function<platform::Milliseconds()> bodyWait);
};

Task<Exchanged> DiroRenderChatClient::State::exchange(std::string path, std::string token, platform::OrderedJson body,
                                                      platform::Milliseconds headWait, std::string headTimeout,
                                                      std::function<platform::Milliseconds()> bodyWait) {
  std::shared_ptr<State> self = shared_from_this();
  if (closed) throw StateError("The assistant chat service is unavailable.");
  platform::CancellationSource cancel;
  platform::HttpRequest request = platform::HttpRequest::postJson(origin + path, body);
  request.headers.set("accept", "application/json");
  request.headers.set("X-Firebase-Auth", token);
  request.followRedirects = false;
  // The transport's own bound stands behind the waits timed here.
  request.timeout = headWait + platform::Milliseconds(1000);
  request.cancel = cancel.token();
  Exchanged result;
  result.url = request.url;

  std::shared_ptr<platform::HttpBodyStream> stream;
  try {
    Task<platform::HttpBodyStream> opening = openOn(http, std::move(request));
    Task<platform::HttpBodyStream> bounded = platform::withTimeLimit(std::move(opening), *clock, headWait, headTimeout);
    stream = std::make_shared<platform::HttpBodyStream>(co_await std::move(bounded));
  } catch (const platform::TimeLimitExceeded& late) {
    cancel.cancel();
    throw DiroRenderChatTimeout(late.what());
  } catch (const platform::HttpError& error) {
    rethrowTransport(error);
  }
  result.status = stream->status();

  std::string bytes;
  try {
    const platform::Milliseconds wait = bodyWait();
    Task<std::string> collecting = collectBody(stream);
    Task<std::string> bounded =
        platform::withTimeLimit(std::move(collecting), *clock, wait, "Connected service response timed out.");
    bytes = co_await std::move(bounded);
  } catch (const platform::TimeLimitExceeded& late) {
    cancel.cancel();
    throw DiroRenderChatTimeout(late.what());
  } catch (const platform::HttpError& error) {
    rethrowTransport(error);
  }
  if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) {
    throw FormatError("The chat service's reply is not UTF-8 text.");
  }
  result.value = platform::parseJsonOrDiscarded(bytes);
  if (result.value.is_discarded()) result.value = nullptr;
  co_return result;
}

Task<DiroRenderChatResponse> DiroRenderChatClient::State::sendNormalized(
    DiroRenderEndpoint endpoint, std::string message, std::string sessionId, std::string corpusContext) {
  std::shared_ptr<State> self = shared_from_this();
  // One budget for the whole request: every wait gets what is left of it.
  const auto started = clock->steadyNow();
  platform::Clock* timing = clock;
  auto remaining = [timing, started]() {
    const auto elapsed = std::chrono::duration_cast<platform::Milliseconds>(timing->steadyNow() - started);
    const platform::Milliseconds left = kRequestBudget - elapsed;
    if (left <= platform::Milliseconds(0)) throw DiroRenderChatTimeout();
    return left;
  };

  std::string token;
  try {
    const platform::Milliseconds wait = remaining();
    Task<std::string> fetching = fetchToken(tokenProvider);
    Task<std::string> bounded =
        platform::withTimeLimit(std::move(fetching), *clock, wait, "The sign-in token did not arrive in time.");
    token = trimmed(co_await std::move(bounded));
  } catch (const platform::TimeLimitExceeded& late) {
    throw DiroRenderChatTimeout(late.what());
  }
  if (token.empty()) throw FormatError("Sign in to use ZarezeDudo.");

  platform::OrderedJson body = platform::OrderedJson::object();
  if (endpoint == DiroRenderEndpoint::bible) {
    body["user_message"] = message;
  } else {
    body["message"] = message;
    body["session_id"] = sessionId;
    if (endpoint == DiroRenderEndpoint::zazev && !corpusContext.empty()) body["corpus_context"] = corpusContext;
  }
  const platform::Milliseconds headWait = remaining();
  Task<Exchanged> exchanging = exchange(std::string(infoOf(endpoint).path), token, std::move(body), headWait,
                                        DiroRenderChatTimeout::kChatTimedOut, remaining);
  const Exchanged reply = co_await std::move(exchanging);
  const Json& value = reply.value;
  if (reply.status < 200 || reply.status > 299) {
    const Json* detail = memberOf(value, "detail");
    if (detail && detail->is_string()) throw DiroRenderChatHttpError(reply.status, reply.url, detail->get<std::string>());
    throw DiroRenderChatHttpError(reply.status, reply.url,
                                  "ZarezeDudo returned HTTP " + std::to_string(reply.status) + ".");
  }
  if (!value.is_object()) throw FormatError("ZarezeDudo returned invalid JSON.");
  const Json* text = nullptr;
  if (endpoint == DiroRenderEndpoint::zazev) {
    text = memberOf(value, "reply");
  } else {
    text = memberOf(value, "response");
    if (!text) text = memberOf(value, "message");
    if (!text) text = memberOf(value, "reply");
  }
  const std::string answer = text && text->is_string() ? trimmed(text->get<std::string>()) : std::string();
  if (answer.empty()) throw FormatError("ZarezeDudo returned no response.");
  const Json* session = memberOf(value, "session_id");
  co_return DiroRenderChatResponse{answer, session && session->is_string() ? session->get<std::string>() : sessionId};
}

Task<std::string> DiroRenderChatClient::State::sendForResponse(platform::OrderedJson body, std::string emptyMessage,
                                                               std::string path, platform::Milliseconds responseTimeout) {
  std::shared_ptr<State> self = shared_from_this();
  auto requested = body.find("user");
  if (requested == body.end()) requested = body.find("request");
  const bool blank = requested == body.end() || requested->is_null() ||
                     trimmed(requested->is_string() ? requested->get<std::string>() : requested->dump()).empty();
  if (blank) throw FormatError(emptyMessage);
  if (closed || origin.empty()) throw StateError("The assistant chat service is unavailable.");

  TokenProvider provider = tokenProvider;
  Task<std::string> fetching = provider();
  const std::string token = trimmed(co_await std::move(fetching));
  if (token.empty()) throw FormatError("Sign in to use this connected service.");

  auto bodyWait = [responseTimeout]() { return responseTimeout; };
  Task<Exchanged> exchanging =
      exchange(path, token, std::move(body), responseTimeout, "Connected service did not answer in time.", bodyWait);
  const Exchanged reply = co_await std::move(exchanging);
  const Json& value = reply.value;
  if (reply.status < 200 || reply.status > 299) {
    std::string message = "Service returned HTTP " + std::to_string(reply.status) + ".";
    if (const Json* detail = memberOf(value, "detail")) {
      const Json* inner = memberOf(*detail, "message");
      message = textOf(inner ? *inner : *detail);
    }
    throw DiroRenderChatHttpError(reply.status, reply.url, message);
  }
  if (!value.is_object()) throw FormatError("Service returned invalid JSON.");
  const Json* response = memberOf(value, "response");
  const std::string text = response ? trimmed(textOf(*response)) : std::string();
  if (text.empty()) throw FormatError("Service returned no response.");
  co_return text;
}

DiroRenderChatClient::DiroRenderChatClient(TokenProvider tokenProvider)
    : DiroRenderChatClient(std::move(tokenProvider), Dependencies{}) {}

DiroRenderChatClient::DiroRenderChatClient(TokenProvider tokenProvider, Dependencies dependencies)
    : state_(std::make_shared<State>()) {
  state_->tokenProvider = std::move(tokenProvider);
  state_->origin = dependencies.origin.empty() ? diroChatServiceOrigin() : dependencies.origin;
  state_->clock = dependencies.clock ? dependencies.clock : &platform::systemClock();
  state_->http = dependencies.makeHttpClient
                     ? dependencies.makeHttpClient()
                     : std::make_shared<platform::HttpClient>(platform::HttpClientOptions{.connectTimeout = kConnectWait});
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

  const char separator = '\0';
  const std::string key = std::string(infoOf(endpoint).name) + separator + sessionId + separator + text +
                          separator + corpusContext;
  std::erase_if(state->inFlight, [](const auto& entry) { return !entry.second->inFlight(); });
  auto& pending = state->inFlight[key];
  if (!pending) pending = std::make_shared<platform::SharedPending<DiroRenderChatResponse>>();
  std::shared_ptr<platform::SharedPending<DiroRenderChatResponse>> shared = pending;
  auto start = [state, endpoint, text, sessionId, corpusContext] {
    return state->sendNormalized(endpoint, text, sessionId, corpusContext);
  };
  Task<DiroRenderChatResponse> waiting = shared->get(start);
  co_return co_await std::move(waiting);
}

Task<std::string> DiroRenderChatClient::sendBoost(DiroBoostEndpoint endpoint, std::string request) {
  std::shared_ptr<State> state = state_;
  if (endpoint == DiroBoostEndpoint::boost3d || endpoint == DiroBoostEndpoint::ministry3d) {
    throw FormatError("Use the report pipeline for this tool.");
  }
  platform::OrderedJson body = platform::OrderedJson::object();
  body["user"] = request;
  const std::string path = "/private" + std::string(diroBoostEndpointPath(endpoint));
  Task<std::string> sending = state->sendForResponse(std::move(body), "Write a request first.", path, kToolWait);
  co_return co_await std::move(sending);
}

Task<std::string> DiroRenderChatClient::sendThreeD(DiroBoostEndpoint endpoint, std::string provider,
                                                   std::string prompt) {
  std::shared_ptr<State> state = state_;
  platform::OrderedJson report = platform::parseOrderedJsonExplainingFaults(prompt);
  const auto schema = report.is_object() ? report.find("schema") : report.end();
  if (!report.is_object() || schema == report.end() || *schema != kDiroThreeDSchema ||
      report.contains("provider")) {
    throw FormatError("A private report request is required.");
  }
  const auto program = report.find("program");
  const bool ministry = program != report.end() && *program == "ministry";
  const DiroBoostEndpoint expected = ministry ? DiroBoostEndpoint::ministry3d : DiroBoostEndpoint::boost3d;
  if (endpoint != expected) throw FormatError("Report destination does not match.");
  std::string name = trimmed(provider);
  for (char& c : name) c = static_cast<char>(g_ascii_tolower(c));
  report["provider"] = name;
  Task<std::string> sending =
      state->sendForResponse(std::move(report), "Write a report request first.", "/private/boost/three-d", kReportWait);
  co_return co_await std::move(sending);
}

void DiroRenderChatClient::close() {
  if (state_->closed) return;
  state_->closed = true;
  state_->http->abortAll();
}

bool DiroRenderChatClient::isClosed() const { return state_->closed; }

}  // namespace diro::accounts
