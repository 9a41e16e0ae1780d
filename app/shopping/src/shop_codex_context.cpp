/*
 * Asks a local Python script for passages that match a list of keywords, exchanging one JSON line
 * per request and reply. select() checks the keywords and queues a turn; the turn starts the
 * script if needed, writes a numbered request and waits for its reply. A timeout leaves the script
 * open and records the request's id, so that its late answer can be skipped. An ended script, an
 * overlong line or a reply that does not fit the request closes it, and later selects then fail as
 * unavailable.
 */
#include <diro/shopping/shop_codex_context.h>

#include "shop_text.h"

#include <diro/accounts/ostrel_line_helper.h>
#include <diro/platform/child_process.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/serial_queue.h>
#include <diro/shopping/shop_errors.h>

#include <cstdint>
#include <cstdlib>
#include <set>

namespace diro::shopping {

using platform::ChildProcess;
using platform::ChildProcessOptions;
using platform::OrderedJson;
using platform::Task;

namespace {

constexpr std::size_t kMaxKeywords = 20;
constexpr int kMaxKeyword = 80;
// Twenty passages of 16,000 characters stay far below this; a longer line is no reply.
constexpr std::size_t kLineLimit = 4u * 1024u * 1024u;

[[noreturn]] void unavailable() { throw StateError(kOstrelShopCodexUnavailable); }

[[noreturn]] void invalidContext() { throw FormatError("Invalid Shop Codex context."); }

std::optional<std::string> environmentHome() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return std::nullopt;
  return std::string(home);
}

// Needs 1 to 20 keywords, each with 1 to 80 units after trimming. Trimming is for the measurement
// only: the keywords are sent as they were given.
bool acceptable(const std::vector<std::string>& keywords) {
  if (keywords.empty() || keywords.size() > kMaxKeywords) return false;
  return std::all_of(keywords.begin(), keywords.end(), [](const std::string& keyword) {
    const std::string trimmed = detail::trimmed(keyword);
    return !trimmed.empty() && detail::units(trimmed) <= kMaxKeyword;
  });
}

Task<std::unique_ptr<ChildProcess>> startInstalled(std::optional<std::string> home,
                                                   ChildProcessOptions options) {
  // A missing or relative home is refused, since the script's path is built from it.
  if (!home || !home->starts_with("/")) unavailable();
  const std::string root = accounts::DiroOstrelConquerorContext::installedRoot(*home);
  options.inheritEnvironment = true;
  // The runtime directory comes first in the search path: a root of /r gives "/r/runtime:/r", so
  // its modules win over those of the same name in the root.
  options.environment = {{"PYTHONPATH", root + "/runtime:" + root},
                         {"OSTREL_CONQUEROR_MANIFEST", root + "/CONQUEROR_INDEX.json"}};
  // -u turns off Python's output buffering; otherwise a reply line could sit in the script's
  // buffer while this side waits for it.
  co_return ChildProcess::start("/usr/bin/python3", {"-u", root + "/diro_shop_context.py"},
                                std::move(options));
}

}  // namespace

// Held by shared pointer so that a running turn can outlast the context that started it.
struct DiroOstrelShopCodexContext::State : std::enable_shared_from_this<State> {
  std::shared_ptr<accounts::OstrelLineHelper> script;
  std::uint64_t requestCounter = 0;
  // Turns go through this queue because replyTo() takes the next line that is not a late one as
  // its answer, which works only with one exchange under way.
  platform::SerialQueue turns;
  // Requests that timed out; their late replies are skipped.
  std::set<std::string> abandoned;

  void close() { script->close(); }

  // The reply line for `requestId`, skipping late replies to requests that timed out.
  Task<OrderedJson> replyTo(std::string requestId) {
    // Keeps the state alive while this coroutine is suspended.
    std::shared_ptr<State> self = shared_from_this();
    // One window serves the whole loop, so skipping a late line does not open a fresh wait.
    const accounts::OstrelLineHelper::Window window = script->openWindow(kOstrelShopCodexReplyWait);
    while (true) {
      Task<accounts::OstrelLineHelper::Line> reading = script->nextLine(window);
      const accounts::OstrelLineHelper::Line line = co_await std::move(reading);
      switch (line.kind) {
        case accounts::OstrelLineHelper::Line::Kind::closed:
          unavailable();
        case accounts::OstrelLineHelper::Line::Kind::timedOut:
          abandoned.insert(requestId);
          throw TimeoutError("Shop Codex context did not answer in time.");
        case accounts::OstrelLineHelper::Line::Kind::ended:
          close();
          throw StateError("Shop Codex context ended.");
        case accounts::OstrelLineHelper::Line::Kind::overlong:
          close();
          invalidContext();
        case accounts::OstrelLineHelper::Line::Kind::text:
          break;
      }
      OrderedJson reply = platform::parseOrderedJson(line.text, "The Shop Codex context reply");
      const auto id = reply.is_object() ? reply.find("requestId") : reply.end();
      // If request 1 timed out, request 2 may first read the line with id "1": erase() returns 1
      // and the loop reads on. The id is then forgotten, so a second line with it would be
      // returned and fail the caller's check.
      if (id != reply.end() && id->is_string() && abandoned.erase(id->get<std::string>()) > 0) {
        continue;  // the late answer to a request that already timed out
      }
      co_return reply;
    }
  }

  Task<OstrelShopCodexEvidence> selectInTurn(std::vector<std::string> keywords) {
    std::shared_ptr<State> self = shared_from_this();
    // Checked again here because the script may have been closed while this turn waited in the
    // queue.
    if (script->closed()) unavailable();
    Task<bool> starting = script->ensureStarted();
    if (!co_await std::move(starting)) unavailable();

    const std::string requestId = std::to_string(++requestCounter);
    OrderedJson request = OrderedJson::object();
    request["requestId"] = requestId;
    request["keywords"] = keywords;
    script->write(request.dump() + "\n");

    Task<OrderedJson> replying = replyTo(requestId);
    const OrderedJson reply = co_await std::move(replying);
    // is_object() must come first, as value() throws on other types. A missing key yields null,
    // which fails its comparison or type check instead of throwing.
    const bool matches = reply.is_object() && reply.value("requestId", OrderedJson()) == requestId &&
                         reply.value("protocol", OrderedJson()) == kOstrelShopCodexProtocol &&
                         reply.value("corpusRevision", OrderedJson()).is_string() &&
                         reply.value("passages", OrderedJson()).is_array();
    if (!matches) {
      // After a reply that does not fit, later lines can no longer be paired with requests, so the
      // script is given up. The failures below concern the passages alone and leave it open.
      close();
      invalidContext();
    }
    std::vector<accounts::OstrelConquerorPassage> passages;
    for (const OrderedJson& passage : reply.at("passages")) {
      if (!passage.is_object()) throw FormatError("Invalid Shop Codex passage.");
      passages.push_back(accounts::OstrelConquerorPassage::fromJson(passage));
    }
    // Must precede the evidence constructor, which would report an empty list as a format error
    // rather than as no match.
    if (passages.empty()) throw StateError("No matching Shop Codex passages were found.");
    co_return OstrelShopCodexEvidence(reply.at("corpusRevision").get<std::string>(),
                                      std::move(passages));
  }
};

DiroOstrelShopCodexContext::DiroOstrelShopCodexContext(Dependencies dependencies)
    : state_(std::make_shared<State>()) {
  // A supplied starter takes precedence, and the home reader is then not used.
  Starter starter = dependencies.starter ? std::move(dependencies.starter)
                                         : installedStarter(std::move(dependencies.home));
  platform::Clock& clock = dependencies.clock ? *dependencies.clock : platform::systemClock();
  state_->script = accounts::OstrelLineHelper::create(std::move(starter), clock, kLineLimit);
}

DiroOstrelShopCodexContext::DiroOstrelShopCodexContext()
    : DiroOstrelShopCodexContext(Dependencies{}) {}

DiroOstrelShopCodexContext::~DiroOstrelShopCodexContext() { state_->close(); }

DiroOstrelShopCodexContext::Starter DiroOstrelShopCodexContext::installedStarter(HomeReader home) {
  if (!home) home = environmentHome;
  // The home is read at each start, not when the starter is made.
  return [home](ChildProcessOptions options) { return startInstalled(home(), std::move(options)); };
}

Task<OstrelShopCodexEvidence> DiroOstrelShopCodexContext::select(std::vector<std::string> keywords) {
  // This copy keeps the state alive if the context is destroyed while the select is pending; the
  // destructor still closes the script.
  std::shared_ptr<State> state = state_;
  if (state->script->closed() || !acceptable(keywords)) unavailable();
  auto step = [state, keywords = std::move(keywords)] { return state->selectInTurn(keywords); };
  Task<OstrelShopCodexEvidence> inTurn = state->turns.run(std::move(step));
  co_return co_await std::move(inTurn);
}

void DiroOstrelShopCodexContext::close() { state_->close(); }

bool DiroOstrelShopCodexContext::isClosed() const { return state_->script->closed(); }

}  // namespace diro::shopping
