/*
 * Sends requests to the Dorod 3O service for one fixed account and turns each reply into a checked
 * record. Each public call builds a path and body and goes through send(), which admits one
 * request at a time and runs exchange() on the API engine: token, HTTP response, body, JSON
 * object. The client and its running requests share one State, and the account and request
 * generation are tested again after each wait. Calls that name a scenario or experience also
 * compare the reply with what was asked. After close() the client refuses further requests, while
 * cancel() ends only the current one.
 */
#include <diro/university/dorod3o/dorod3o_client.h>

#include <diro/accounts/diro_api_session.h>
#include <diro/platform/errors.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/pattern_cache.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/time_limit.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <memory>
#include <regex>

namespace diro::university {

using accounts::DiroApiRequest;
using accounts::DiroApiResponse;
using accounts::DiroApiSession;
using platform::LifetimeTicket;
using platform::Task;

// Held by shared_ptr from the client and from each running request, so a request that outlasts the
// client can still read closed and test its ticket.
struct Dorod3oClient::State {
  std::string accountId;
  AccountIdProvider accountIdProvider;
  TokenProvider tokenProvider;
  std::string origin;
  // Not owned: the clock must outlive the client and its unfinished requests, since the token wait
  // and the engine both use it.
  platform::Clock* clock = nullptr;
  std::unique_ptr<accounts::DiroApiEngine> engine;
  bool closed = false;
  // True from the moment send() admits a request until that request settles, or until cancel() or
  // close() clears it.
  bool busy = false;
  // Its generation is the request generation: cancel() and close() move it on, and a request of
  // an older one ends at its next check.
  platform::Lifetime requests;
};

namespace {

using State = Dorod3oClient::State;

// execute() and cancelRoute() must be given the same label, or cancel() would not name the job
// that send() started.
constexpr const char* kJobLabel = "dorod3o";
constexpr const char* kRequestEnded = "Dorod 3O account changed or request ended.";

// The request still belongs to the account it was made for, and nothing ended it.
void checkClient(const State& state, const LifetimeTicket& ticket) {
  // A missing provider or a signed-out user gives nullopt, which never equals the stored id, so
  // both end the request just as another account does.
  const std::optional<std::string> now = state.accountIdProvider ? state.accountIdProvider() : std::nullopt;
  if (state.closed || !ticket.holds() || state.accountId.empty() || now != state.accountId) {
    throw StateError(kRequestEnded);
  }
}

// Receives each status other than 200, so even a 204 ends in the default sentence. The sentence
// reaches the user unchanged through the session.
std::string refusalOf(int status) {
  switch (status) {
    case 401:
    case 403:
      return "Sign in again to use the Dorod 3O Brain.";
    case 404:
    case 503:
      return "The Dorod 3O Brain is unavailable. Try again later.";
    case 429:
      return "The Dorod 3O Brain is busy. Try again later.";
    default:
      return "The Dorod 3O request could not be completed.";
  }
}

Task<OrderedJson> exchange(DiroApiSession& session, std::shared_ptr<State> state, LifetimeTicket ticket,
                           std::string method, std::string path, std::string body) {
  // Run after each co_await: the account can change, or cancel() can run, while this coroutine is
  // suspended, and nothing from the old account may be used afterwards.
  const auto stillOurs = [&] {
    checkClient(*state, ticket);
    session.check();
  };
  checkClient(*state, ticket);

  // Owns a share of the state, because the provider's task may still be running when the client
  // has been destroyed. The time limit covers the token wait on its own, apart from the deadline
  // given to the whole job.
  std::function<Task<std::string>()> fetchToken = [state] {
    return platform::withTimeLimit(state->tokenProvider(), *state->clock, Dorod3oClient::kTokenWait,
                                   "The Dorod 3O sign-in did not answer in time.");
  };
  auto fetching = session.phase<std::string>("identity", std::move(fetchToken));
  const std::string token = platform::diroTrimmedText(co_await std::move(fetching));
  stillOurs();
  // The token was trimmed first, so one made only of spaces also stops here, before an HTTP
  // request is opened.
  if (token.empty()) throw StateError("Sign in to use the Dorod 3O Brain.");

  DiroApiRequest request = session.open(method, state->origin + path);
  stillOurs();
  // The JSON content type goes with every request, a GET too.
  request.http.contentType = "application/json; charset=utf-8";
  request.http.headers.set("accept", "application/json");
  request.http.headers.set("X-Firebase-Auth", token);
  request.http.body = std::move(body);

  // Capturing by reference works because session.phase() is awaited in this same frame, which
  // keeps request in place. The request is moved out, so it can't be used again after this step.
  std::function<Task<DiroApiResponse>()> receive = [&session, &request] { return session.receive(std::move(request)); };
  auto receiving = session.phase<DiroApiResponse>("response", std::move(receive));
  const DiroApiResponse response = co_await std::move(receiving);
  stillOurs();
  // A refusal's body is never read.
  if (response.status() != 200) throw Dorod3oServiceException(refusalOf(response.status()));

  // Reads under the kReplyBytes limit; the response object has to stay in this frame until the
  // read is finished.
  std::function<Task<std::string>()> read = [&session, &response] {
    return session.read(response, Dorod3oClient::kReplyBytes);
  };
  auto reading = session.phase<std::string>("body", std::move(read));
  const std::string text = co_await std::move(reading);
  stillOurs();
  // The bytes are tested before parsing so that bad encoding gets its own error. A zero byte also
  // fails this test.
  if (!g_utf8_validate_len(text.data(), text.size(), nullptr)) throw FormatError("The Dorod 3O reply is not UTF-8.");
  // A reply whose top level is a list, a number or null is refused here, so the fromJson() methods
  // start from an object.
  co_return microObject(platform::parseOrderedJson(text, "The Dorod 3O reply"));
}

// One request: refused at once unless the client is free and still the account's; the job
// runs on the engine, and busy is cleared only by the request of the current generation.
Task<OrderedJson> send(std::shared_ptr<State> state, std::string method, std::string path,
                       std::optional<OrderedJson> body) {
  // Taking a ticket does not advance the generation; only cancel() and close() do. Requests that
  // simply follow one another share a generation, and busy is what keeps them apart.
  const LifetimeTicket ticket = state->requests.ticket();
  checkClient(*state, ticket);
  if (state->busy) throw StateError("A Dorod 3O request is already running.");
  std::string bodyText;
  if (body) {
    try {
      // The strict handler makes dump() throw on a string that is not UTF-8 instead of replacing
      // its bytes, so the service never gets text that differs from the caller's.
      bodyText = body->dump(-1, ' ', false, OrderedJson::error_handler_t::strict);
    } catch (const OrderedJson::type_error&) {
      throw ArgumentError("The Dorod 3O request is not valid UTF-8.");
    }
  }
  // Set only after the last check that can throw; an earlier set would leave the client busy after
  // a refused body.
  state->busy = true;
  // Everything but the session is captured by value, so the job does not depend on variables of
  // this frame.
  std::function<Task<OrderedJson>(DiroApiSession&)> job = [state, ticket, method, path,
                                                           bodyText](DiroApiSession& session) {
    return exchange(session, state, ticket, method, path, bodyText);
  };
  std::optional<OrderedJson> reply;
  std::exception_ptr failure;
  // The failure is kept and rethrown later so that busy is settled on the success path and the
  // error path alike.
  try {
    auto running = state->engine->execute<OrderedJson>(accounts::kApiForegroundLane, std::move(job), kJobLabel,
                                                       Dorod3oClient::kDeadline);
    reply.emplace(co_await std::move(running));
  } catch (...) {
    failure = std::current_exception();
  }
  // Suppose request A holds generation 5. cancel() moves to 6 and clears busy, then request B sets
  // it again. When A unwinds, its ticket no longer holds, so B's flag stays set.
  if (ticket.holds()) state->busy = false;
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*reply);
}

// Accepts lower-case words joined by single dashes: "e-coli" passes, while "E-coli", "-coli" and
// "e--coli" are refused. The length is tested first, which also bounds the text given to the
// regex.
void checkEntityId(const std::string& entityId) {
  if (platform::utf16Length(entityId) > 128 ||
      !std::regex_match(entityId, platform::diroPattern("^[a-z0-9]+(?:-[a-z0-9]+)*$"))) {
    throw FormatError("Invalid entity identifier.");
  }
}

// Both ids are checked before they are joined into the path, because they are not escaped: a slash
// or question mark in either would change which resource is addressed. Experience ids may also
// hold capitals and underscores.
std::string experiencePath(const std::string& entityId, const std::string& experienceId) {
  checkEntityId(entityId);
  (void)microId(OrderedJson(experienceId));
  return "/dorod3o/entities/" + entityId + "/experiences/" + experienceId;
}

// The trimmed question, or the sentence that refuses it.
std::string checkedQuestion(const std::string& question) {
  const std::string trimmed = platform::diroTrimmedText(question);
  // The rule's FormatError is turned into Dorod3oQuestionRefused, because the session reports a
  // FormatError as an unverifiable reply, which would be the wrong message for the user's own
  // input.
  try {
    (void)microText(OrderedJson(trimmed), 1000);
  } catch (const FormatError& refused) {
    throw Dorod3oQuestionRefused(refused.what());
  }
  // Counts the trimmed text: " a " has length 1 and is refused, "ok" passes. Blank text was
  // already refused above.
  if (platform::utf16Length(trimmed) < 2) throw Dorod3oQuestionRefused("Enter a longer question.");
  return trimmed;
}

// Changes only A to Z whatever the locale, and treats a null component as empty text.
std::string lowerAscii(const char* text) {
  std::string lower = text ? text : "";
  for (char& c : lower) c = static_cast<char>(g_ascii_tolower(c));
  return lower;
}

// scheme://host[:port] of an origin the rule accepts.
std::string checkedOrigin(const std::string& text) {
  // The pointer is null when parsing fails, and then the deleter is not called. The encoded flag
  // leaves percent escapes in the components as they were written.
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr),
                                                    &g_uri_unref);
  const auto refuse = [] { return ArgumentError("Invalid Dorod 3O origin."); };
  if (!uri) throw refuse();
  const std::string scheme = lowerAscii(g_uri_get_scheme(uri.get()));
  const std::string host = lowerAscii(g_uri_get_host(uri.get()));
  const int port = g_uri_get_port(uri.get());
  const std::string path = g_uri_get_path(uri.get()) ? g_uri_get_path(uri.get()) : "";
  // An origin is later joined directly with a path, so user info, a query, a fragment or a path of
  // its own is refused; a lone "/" is accepted and dropped.
  if (g_uri_get_userinfo(uri.get()) || g_uri_get_query(uri.get()) || g_uri_get_fragment(uri.get()) ||
      (!path.empty() && path != "/")) {
    throw refuse();
  }
  // A port of -1 means none was given. The host was lower-cased, so the configured service host
  // must itself be lower case to match.
  if (scheme == "https" && host == dorod3oServiceHost() && (port == -1 || port == 443)) return "https://" + host;
  if (scheme == "http" && (host == "127.0.0.1" || host == "::1")) {
    const std::string shown = host == "::1" ? "[::1]" : host;
    return "http://" + shown + (port == -1 ? "" : ":" + std::to_string(port));
  }
  throw refuse();
}

}  // namespace

const std::string& dorod3oServiceHost() {
  static const std::string host = DIRO_DOROD3O_HOST;
  return host;
}

std::string dorod3oProductionOrigin() { return "https://" + dorod3oServiceHost(); }

// An empty origin selects the production one, which passes through the same check. A bad origin
// throws ArgumentError before the engine is built.
Dorod3oClient::Dorod3oClient(Setup setup) : state_(std::make_shared<State>()) {
  state_->origin = checkedOrigin(setup.origin.empty() ? dorod3oProductionOrigin() : setup.origin);
  state_->accountId = std::move(setup.accountId);
  state_->accountIdProvider = std::move(setup.accountIdProvider);
  state_->tokenProvider = std::move(setup.tokenProvider);
  state_->clock = setup.dependencies.clock ? setup.dependencies.clock : &platform::systemClock();
  accounts::DiroApiEngine::Setup engine;
  // One foreground job and no queue, in line with the busy flag: a second request is refused
  // rather than made to wait.
  engine.foregroundLimit = 1;
  engine.queueLimit = 0;
  engine.dependencies.clock = state_->clock;
  engine.dependencies.httpClientFactory = std::move(setup.dependencies.httpClientFactory);
  state_->engine = std::make_unique<accounts::DiroApiEngine>(std::move(engine));
}

// Requests still running own a share of the state and find it closed at their next check.
Dorod3oClient::~Dorod3oClient() { close(); }

bool Dorod3oClient::isClosed() const { return state_->closed; }
bool Dorod3oClient::busy() const { return state_->busy; }
const std::string& Dorod3oClient::origin() const { return state_->origin; }

Task<Dorod3oSimulation> Dorod3oClient::simulate(Dorod3oScenario scenario) {
  OrderedJson body = OrderedJson::object();
  body["scenario"] = scenario.toJson();
  auto sending = send(state_, "POST", "/dorod3o/simulate", std::move(body));
  Dorod3oSimulation simulation = Dorod3oSimulation::fromJson(co_await std::move(sending));
  // A well-formed reply is not enough: the returned inputs must equal the sent ones, or results of
  // another scenario could be shown as this run's.
  if (!simulation.experience().scenario().matches(scenario)) {
    throw FormatError("The returned scenario does not match this run.");
  }
  co_return simulation;
}

Task<Dorod3oExperience> Dorod3oClient::getExperience(std::string entityId, std::string experienceId) {
  const std::string path = experiencePath(entityId, experienceId);
  auto sending = send(state_, "GET", path, std::nullopt);
  Dorod3oExperience experience = Dorod3oExperience::fromJson(co_await std::move(sending));
  if (experience.id() != experienceId || experience.scenario().entityId() != entityId) {
    throw FormatError("The saved experience does not match this run.");
  }
  co_return experience;
}

Task<Dorod3oExperience> Dorod3oClient::feedback(Dorod3oExperience experience, std::string signal) {
  // "unrated" is a valid value in a stored record but cannot be sent as a rating.
  if (signal != "useful" && signal != "questionable") throw FormatError("Invalid quality rating.");
  const std::string path = experiencePath(experience.scenario().entityId(), experience.id()) + "/feedback";
  OrderedJson body = OrderedJson::object();
  body["signal"] = signal;
  auto sending = send(state_, "POST", path, std::move(body));
  Dorod3oExperience rated = Dorod3oExperience::fromJson(co_await std::move(sending));
  // Confirms two things: the reply is still the same record, and the new signal was in fact stored
  // in it.
  if (!rated.sameRecord(experience) || rated.userSignal() != signal) {
    throw FormatError("The quality rating does not match this experience.");
  }
  co_return rated;
}

Task<Dorod3oAnswer> Dorod3oClient::interview(Dorod3oExperience experience, std::string question) {
  const std::string path = experiencePath(experience.scenario().entityId(), experience.id()) + "/interview";
  OrderedJson body = OrderedJson::object();
  // Checked before send(), so a refused question causes no request and leaves busy alone.
  body["question"] = checkedQuestion(question);
  auto sending = send(state_, "POST", path, std::move(body));
  co_return Dorod3oAnswer::fromJson(co_await std::move(sending));
}

Task<Dorod3oAnswer> Dorod3oClient::query(std::string question, Dorod3oScenario scenario) {
  const std::string asked = checkedQuestion(question);
  OrderedJson body = OrderedJson::object();
  body["entity_id"] = scenario.entityId();
  body["environment"] = scenario.environment();
  body["question"] = asked;
  body["limit"] = 10;
  auto sending = send(state_, "POST", "/dorod3o/brain/query", std::move(body));
  co_return Dorod3oAnswer::fromJson(co_await std::move(sending));
}

Task<Dorod3oStatus> Dorod3oClient::status() {
  auto sending = send(state_, "GET", "/dorod3o/model/status", std::nullopt);
  co_return Dorod3oStatus::fromJson(co_await std::move(sending));
}

// The generation moves first, so the request being canceled sees a stale ticket and does not touch
// busy. That is why busy has to be cleared here.
void Dorod3oClient::cancel() {
  state_->requests.nextGeneration();
  state_->busy = false;
  if (!state_->engine->isClosed()) state_->engine->cancelRoute(kJobLabel);
}

// Can be called repeatedly, and the destructor relies on that. closed is set before the engine
// shuts down, so a request woken by the shutdown already fails checkClient().
void Dorod3oClient::close() {
  if (state_->closed) return;
  state_->closed = true;
  state_->requests.nextGeneration();
  state_->busy = false;
  state_->engine->close();
}

}  // namespace diro::university
