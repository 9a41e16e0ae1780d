/*
 * Asks a remote service for a study of a question and returns its answer with the Codex passages
 * it rests on. study validates the input at once and hands a job to the engine; runStudy then
 * gathers the owner's context, finds published passages, fetches a token, posts the request and
 * checks the reply. Each of these phases runs through guarded, which checks the session and a
 * StudyScope before and after it. The scope ties the request to one owner, an open client and a
 * deadline, and settled checks it a last time before the outcome reaches the caller.
 */
#include <diro/study/dizododav_study_client.h>

#include "study_uri.h"

#include <diro/accounts/ostrel_conqueror_reply.h>
#include <diro/accounts/ostrel_transport.h>
#include <diro/codex/codex_library.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/study/dizododav_codex_passage.h>
#include <diro/study/dizododav_public_fetch.h>
#include <diro/study/study_text.h>

#include <chrono>
#include <optional>
#include <set>

namespace diro::study {

using accounts::DiroApiRequest;
using accounts::DiroApiResponse;
using accounts::DiroApiSession;
using accounts::OstrelConquerorPassage;
using platform::OrderedJson;
using platform::Task;

// Owned by the client and seen by scopes through a weak pointer, so a running request does not
// keep it alive. The clock is not owned and must outlast the requests that use it.
struct DizododavStudyClient::State {
  DizododavStudyProviders providers;
  // The service URI resolved with the service path.
  std::string serviceAddress;
  platform::Clock* clock = nullptr;
  std::unique_ptr<accounts::DiroApiEngine> engine;
  bool closed = false;
  std::uint64_t nextRequest = 0;
};

namespace {

using State = DizododavStudyClient::State;

constexpr const char* kJobLabel = "dizododav-study";
constexpr int kQuestionLimit = 1000;
constexpr int kOwnerLimit = 247;
constexpr const char* kOwnerPrefix = "firebase:";
constexpr std::size_t kContextBytes = 131072;
constexpr std::size_t kRequestBytes = 262144;
constexpr std::int64_t kReplyBytes = 262144;
constexpr int kTokenLimit = 16384;
constexpr std::size_t kSearchedKeywords = 3;
constexpr std::size_t kReadEntries = 4;

// One request's owner and time budget. It holds no ownership of the client: a client that is
// gone counts as closed.
class StudyScope {
 public:
  StudyScope(const std::shared_ptr<State>& state, std::string owner)
      : client_(state),
        ownerId_(state->providers.ownerId),
        owner_(std::move(owner)),
        clock_(state->clock),
        started_(clock_->steadyNow()) {}

  // StateError "Your study session changed. Request a new study." once the client is closed or
  // another owner is signed in; DizododavStudyTimeout once 180 seconds have passed.
  void check() const {
    const std::shared_ptr<State> state = client_.lock();
    // This test comes before the deadline, so a request that is both late and orphaned reports the
    // changed session.
    if (!state || state->closed || ownerId_() != owner_) {
      throw StateError("Your study session changed. Request a new study.");
    }
    if (clock_->steadyNow() - started_ >= DizododavStudyClient::kDeadline) {
      throw DizododavStudyTimeout(DizododavStudyClient::kDeadline);
    }
  }
  const std::string& owner() const { return owner_; }

 private:
  std::weak_ptr<State> client_;
  std::function<std::string()> ownerId_;
  std::string owner_;
  // Must stay declared before started_, whose initializer reads the clock through it; members are
  // initialized in declaration order.
  platform::Clock* clock_;
  std::chrono::steady_clock::time_point started_;
};

// What a job needs, copied at the start so that it depends on nothing the client owns.
struct StudyRequest {
  std::string question;
  std::vector<DizododavScripture> passages;
  std::vector<std::string> keywords;
  std::uint64_t number = 0;
  std::string id;
  std::string serviceAddress;
  DizododavStudyProviders providers;
};

// A named phase between two checks of the session and the scope. A failure of the step itself
// becomes `ownFailure` when there is one; an ended session or a broken scope reports itself.
template <class T>
Task<T> guarded(DiroApiSession& session, const StudyScope& scope, std::string label,
                std::function<Task<T>()> step, std::optional<DizododavStudyFailureCode> ownFailure = {}) {
  session.check();
  scope.check();
  std::optional<T> value;
  std::exception_ptr failure;
  try {
    auto running = session.phase<T>(std::move(label), std::move(step));
    value.emplace(co_await std::move(running));
  } catch (...) {
    // Kept rather than thrown on, so that the checks below speak first. If the token step fails
    // because the user signed out, the caller hears that the session changed, not that a sign-in
    // is required.
    failure = std::current_exception();
  }
  session.check();
  scope.check();
  if (failure) {
    if (ownFailure) throw DizododavStudyStateFailure(*ownFailure);
    std::rethrow_exception(failure);
  }
  co_return std::move(*value);
}

// The local context, checked to belong to the owner, as a fresh copy within its budget.
OrderedJson checkedContext(const OrderedJson& context, const std::string& owner) {
  const bool usable = context.is_object() && !context.empty() && !context.contains("error");
  const auto named = usable ? context.find("owner") : context.end();
  // The owner member is optional, but when present it must be the prefixed id: for owner "abc"
  // that is "firebase:abc".
  if (!usable || (named != context.end() && *named != kOwnerPrefix + owner)) {
    throw DizododavStudyStateFailure(DizododavStudyFailureCode::ulUnavailable);
  }
  // Dumping gives the size to hold against the budget, and parsing that text gives a copy that
  // shares nothing with the provider's value.
  const std::string text = context.dump();
  if (text.size() > kContextBytes) throw FormatError("Personal study context exceeds its budget.");
  return platform::parseOrderedJson(text, "The personal study context");
}

// Published Codex text for the first keywords: at most 3 searches and 4 distinct books.
Task<std::vector<OstrelConquerorPassage>> codexPassages(DiroApiSession& session, const StudyScope& scope,
                                                        const std::vector<std::string>& keywords) {
  const codex::DiroCodexLibrary library(dizododavPublicFetch(session, [&scope] { scope.check(); }));
  std::vector<OstrelConquerorPassage> passages;
  std::set<std::string> taken;
  // The limit of 4 counts books tried, not passages gained. If two of four books yield no passage,
  // the result has two, and it may be empty.
  for (std::size_t k = 0; k < std::min(kSearchedKeywords, keywords.size()) && taken.size() < kReadEntries; ++k) {
    std::function<Task<codex::DiroCodexSearchPage>()> search = [&library, &keywords, k] {
      return library.search(keywords[k]);
    };
    auto searching = guarded(session, scope, "search", std::move(search));
    const codex::DiroCodexSearchPage page = co_await std::move(searching);
    for (const codex::DiroCodexEntry& entry : page.results) {
      if (taken.size() >= kReadEntries) break;
      // A book found under two keywords is read once. Its id is recorded before the read, so it
      // uses up a place even if no passage comes of it.
      if (!taken.insert(entry.id()).second) continue;
      // Refers to an entry of the current page, which must stay alive until the read is awaited
      // below.
      std::function<Task<codex::DiroCodexBook>()> read = [&library, &entry] { return library.read(entry); };
      auto reading = guarded(session, scope, "read", std::move(read));
      const codex::DiroCodexBook book = co_await std::move(reading);
      if (auto passage = dizododavCodexPassage(entry.id(), book, keywords)) passages.push_back(std::move(*passage));
      session.check();
      scope.check();
    }
  }
  co_return passages;
}

// Whether the reply's sources are the passages sent, one to one and in order.
bool citesExactly(const std::vector<OrderedJson>& sources, const std::vector<OstrelConquerorPassage>& passages) {
  // Equal lengths are required first, so the loop can index both lists with the same i.
  if (sources.size() != passages.size()) return false;
  for (std::size_t i = 0; i < passages.size(); ++i) {
    const OrderedJson& source = sources[i];
    const auto same = [&source](const char* key, const std::string& expected) {
      const auto found = source.find(key);
      return found != source.end() && found->is_string() && found->get_ref<const std::string&>() == expected;
    };
    if (!same("bookId", passages[i].bookId()) || !same("title", passages[i].title()) ||
        !same("source", passages[i].source())) {
      return false;
    }
  }
  return true;
}

// The answer of a 200 reply; any fault of its form is the incomplete-study failure.
DizododavStudyAnswer checkedAnswer(const std::string& replyText, const std::string& requestId,
                                   const std::string& corpusRevision,
                                   const std::vector<OstrelConquerorPassage>& passages) {
  try {
    if (!isStrictUtf8(replyText)) throw FormatError("The study reply is not UTF-8.");
    const OrderedJson reply = platform::parseOrderedJson(replyText, "The study reply");
    if (!reply.is_object()) throw FormatError("The study reply is not an object.");
    const auto checked = accounts::OstrelConquerorReply::fromJson(reply, requestId, corpusRevision);
    if (!citesExactly(checked.sources(), passages)) throw FormatError("The study cites other passages.");
    // Only FormatError is turned into the incomplete-study failure by the handler below; other
    // exceptions pass through unchanged.
    return dizododavParseStudyAnswer(checked.answer());
  } catch (const FormatError&) {
    throw DizododavStudyFormatFailure();
  }
}

// A coroutine that takes references: the address, token and body must outlive it, which holds
// because runStudy awaits it while its own frame owns them.
Task<DiroApiRequest> openServiceRequest(DiroApiSession& session, const StudyScope& scope, const std::string& address,
                                        const std::string& token, const std::string& body) {
  DiroApiRequest request = session.open("POST", address);
  session.check();
  scope.check();
  request.http.contentType = "application/json";
  request.http.headers.set("accept", "application/json");
  request.http.headers.set("X-Firebase-Auth", token);
  request.http.body = body;
  co_return request;
}

// Scope and request are taken by value so that the coroutine's frame owns them; the step lambdas
// below refer to them across suspensions.
Task<DizododavStudyResult> runStudy(DiroApiSession& session, StudyScope scope, StudyRequest request) {
  session.check();
  scope.check();
  const std::string prompt = dizododavStudyPrompt(request.question, request.passages, {}, request.number);

  std::function<Task<OrderedJson>()> selectContext = [&request] {
    return request.providers.contextSelector(request.question);
  };
  auto selecting = guarded(session, scope, "ul", std::move(selectContext), DizododavStudyFailureCode::ulUnavailable);
  const OrderedJson context = checkedContext(co_await std::move(selecting), scope.owner());

  auto gathering = codexPassages(session, scope, request.keywords);
  std::vector<OstrelConquerorPassage> passages = co_await std::move(gathering);
  // Without passages there is nothing to cite, so the study ends here, before a token is asked for
  // or anything is posted to the study service.
  if (passages.empty()) {
    throw StateError("No matching published Codex text was found. Offline study remains available.");
  }

  OrderedJson passageList = OrderedJson::array();
  for (const OstrelConquerorPassage& passage : passages) passageList.push_back(passage.toJson());
  // A hash of the exact passage list that is sent. The same value goes into the body and into the
  // check of the reply. It has to be taken before the list is moved into the body.
  const std::string corpusRevision = platform::sha256Hex(passageList.dump());
  OrderedJson ul = OrderedJson::object();
  ul["owner"] = kOwnerPrefix + scope.owner();
  ul["context"] = context;
  OrderedJson body = OrderedJson::object();
  body["protocol"] = accounts::kOstrelConquerorProtocol;
  body["requestId"] = request.id;
  body["question"] = prompt;
  body["corpusRevision"] = corpusRevision;
  body["ul"] = std::move(ul);
  body["passages"] = std::move(passageList);
  const std::string bodyText = body.dump();
  // Measured on the final text, so prompt, context and passages share this one budget on top of
  // the context's own.
  if (bodyText.size() > kRequestBytes) throw FormatError("Divizivir study exceeds its request budget.");

  std::function<Task<std::string>()> fetchToken = [&request] { return request.providers.idToken(); };
  auto fetchingToken = guarded(session, scope, "token", std::move(fetchToken),
                               DizododavStudyFailureCode::signInRequired);
  const std::string token = trimmedText(co_await std::move(fetchingToken));
  const int tokenUnits = utf16Units(token);
  // The token becomes a header value, where a line break would end the header early. Trimming
  // removes breaks at the ends, so this catches those inside.
  if (tokenUnits < 1 || tokenUnits > kTokenLimit || token.find_first_of("\r\n") != std::string::npos) {
    throw DizododavStudyStateFailure(DizododavStudyFailureCode::signInRequired);
  }

  std::function<Task<DiroApiRequest>()> open = [&] {
    return openServiceRequest(session, scope, request.serviceAddress, token, bodyText);
  };
  auto opening = guarded(session, scope, "open", std::move(open));
  DiroApiRequest http = co_await std::move(opening);
  // Moves the opened request out, so this step can run only once.
  std::function<Task<DiroApiResponse>()> receive = [&session, &http] { return session.receive(std::move(http)); };
  auto receiving = guarded(session, scope, "headers", std::move(receive));
  const DiroApiResponse response = co_await std::move(receiving);
  std::function<Task<std::string>()> read = [&session, &response] { return session.read(response, kReplyBytes); };
  auto reading = guarded(session, scope, "body", std::move(read));
  const std::string replyText = co_await std::move(reading);

  // Judged after the body has been read, so a failed read is reported ahead of a 401. Codes other
  // than 200, 401 and 403 count as an unavailable service, including other 2xx codes.
  const int status = response.status();
  if (status == 401 || status == 403) throw DizododavStudyHttpFailure(DizododavStudyFailureCode::signInRequired);
  if (status != 200) throw DizododavStudyHttpFailure(DizododavStudyFailureCode::serviceUnavailable);
  DizododavStudyAnswer answer = checkedAnswer(replyText, request.id, corpusRevision, passages);
  session.check();
  scope.check();
  // The passages are moved out last, since checkedAnswer compares the reply's sources with them.
  co_return DizododavStudyResult{std::move(answer.bibleStudy), std::move(answer.codexStudy), std::move(passages)};
}

// The job's outcome counts only while the scope holds: after a change of owner or a close, the
// result (or failure) is replaced by the scope's own failure.
Task<DizododavStudyResult> settled(Task<DizododavStudyResult> running, StudyScope scope) {
  std::optional<DizododavStudyResult> result;
  std::exception_ptr failure;
  try {
    result.emplace(co_await std::move(running));
  } catch (...) {
    failure = std::current_exception();
  }
  scope.check();
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*result);
}

Task<DizododavStudyResult> failed(std::exception_ptr failure) {
  std::rethrow_exception(failure);
  // Never reached, but it makes this function a coroutine, so the exception travels in the task
  // instead of being thrown at the call.
  co_return DizododavStudyResult{};
}

std::string checkedServiceAddress(const std::string& uri) {
  const std::optional<detail::StudyUri> parts = detail::parseStudyUri(uri);
  const bool loopback = parts && (parts->host == "127.0.0.1" || parts->host == "::1");
  if (!parts || parts->host.empty() || parts->hasUserInfo || parts->hasQuery || parts->hasFragment ||
      !(parts->scheme == "https" || (parts->scheme == "http" && loopback))) {
    throw ArgumentError("Divizivir requires an HTTPS endpoint.");
  }
  return detail::resolveStudyUri(uri, DizododavStudyClient::kServicePath);
}

}  // namespace

std::string dizododavStudyFailureMessage(DizododavStudyFailureCode code) {
  switch (code) {
    case DizododavStudyFailureCode::ulUnavailable:
      return "Personal Redez Azedaruz is unavailable.";
    case DizododavStudyFailureCode::signInRequired:
      return "Sign in again to generate a study.";
    case DizododavStudyFailureCode::serviceUnavailable:
      return "The study service is temporarily unavailable. Try again.";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

DizododavStudyClient::DizododavStudyClient(DizododavStudyProviders providers, DizododavStudyDependencies dependencies)
    : state_(std::make_shared<State>()) {
  // An unusable address throws from the constructor, before an engine exists. An empty serviceUri
  // selects the default origin.
  state_->serviceAddress =
      checkedServiceAddress(dependencies.serviceUri.empty() ? accounts::ostrelBackendOrigin() : dependencies.serviceUri);
  state_->providers = std::move(providers);
  state_->clock = dependencies.clock ? dependencies.clock : &platform::systemClock();
  accounts::DiroApiEngine::Setup setup;
  setup.foregroundLimit = 1;
  setup.queueLimit = 2;
  setup.dependencies.clock = state_->clock;
  setup.dependencies.httpClientFactory = std::move(dependencies.httpClientFactory);
  state_->engine = std::make_unique<accounts::DiroApiEngine>(std::move(setup));
}

DizododavStudyClient::~DizododavStudyClient() { close(); }

// May be called repeatedly; the destructor calls it too. The flag is set before the engine closes,
// so scopes checked while jobs wind down already see a closed client.
void DizododavStudyClient::close() {
  if (state_->closed) return;
  state_->closed = true;
  state_->engine->close();
}

// Not a coroutine itself: input is checked and the owner read during the call, before the task is
// awaited. Errors found here still arrive through the returned task, by way of failed.
Task<DizododavStudyResult> DizododavStudyClient::study(std::string question, std::vector<DizododavScripture> passages) {
  StudyRequest request;
  std::optional<StudyScope> opened;
  try {
    if (state_->closed) throw StateError("Divizivir study is closed.");
    request.question = trimmedText(question);
    const int units = utf16Units(request.question);
    if (units < 1 || units > kQuestionLimit) {
      throw ArgumentError("Enter a study question of at most 1000 characters.");
    }
    request.keywords = dizododavStudyKeywords(request.question, passages);
    const std::string owner = state_->providers.ownerId();
    const int ownerUnits = utf16Units(owner);
    // The id must come without the prefix, since it is added later. With its 9 characters, the
    // longest id of 247 units makes 256.
    if (ownerUnits < 1 || ownerUnits > kOwnerLimit || owner.starts_with(kOwnerPrefix)) {
      throw StateError("Sign in to request a personal study.");
    }
    // The scope's clock starts here, so time spent waiting in the engine's queue counts toward the
    // deadline.
    opened.emplace(state_, owner);
    request.passages = std::move(passages);
    request.number = state_->nextRequest++;
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(state_->clock->now().time_since_epoch()).count();
    // At 1700000000000000 microseconds the first request gets "1700000000000000-0". The counter
    // keeps ids of one client distinct even when the clock gives the same time twice.
    request.id = std::to_string(micros) + "-" + std::to_string(request.number);
    request.serviceAddress = state_->serviceAddress;
    request.providers = state_->providers;
  } catch (...) {
    return failed(std::current_exception());
  }
  std::function<Task<DizododavStudyResult>(DiroApiSession&)> job =
      [scope = *opened, request = std::move(request)](DiroApiSession& session) {
        // Passes copies into the coroutine, so it does not depend on this closure after it starts.
        return runStudy(session, scope, request);
      };
  auto running =
      state_->engine->execute<DizododavStudyResult>(accounts::kApiForegroundLane, std::move(job), kJobLabel, kDeadline);
  // Uses the same scope as the job, with the same start time, so the final check measures from the
  // moment of the call.
  return settled(std::move(running), *opened);
}

}  // namespace diro::study
