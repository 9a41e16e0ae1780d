#include <diro/shopping/shop_codex_context.h>

#include "shop_text.h"

#include <diro/platform/child_process.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/serial_queue.h>
#include <diro/shopping/shop_errors.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <set>

namespace diro::shopping {

using platform::ChildProcess;
using platform::ChildProcessOptions;
using platform::Completer;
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

bool acceptable(const std::vector<std::string>& keywords) {
  if (keywords.empty() || keywords.size() > kMaxKeywords) return false;
  return std::all_of(keywords.begin(), keywords.end(), [](const std::string& keyword) {
    const std::string trimmed = detail::trimmed(keyword);
    return !trimmed.empty() && detail::units(trimmed) <= kMaxKeyword;
  });
}

// One line of the script's output, or the end of it.
struct OutputLine {
  enum class Kind { text, overlong, ended };
  Kind kind = Kind::text;
  std::string text;
};

Task<std::unique_ptr<ChildProcess>> startInstalled(std::optional<std::string> home,
                                                   ChildProcessOptions options) {
  if (!home || !home->starts_with("/")) unavailable();
  const std::string root = accounts::DiroOstrelConquerorContext::installedRoot(*home);
  options.inheritEnvironment = true;
  options.environment = {{"PYTHONPATH", root + "/runtime:" + root},
                         {"OSTREL_CONQUEROR_MANIFEST", root + "/CONQUEROR_INDEX.json"}};
  co_return ChildProcess::start("/usr/bin/python3", {"-u", root + "/diro_shop_context.py"},
                                std::move(options));
}

}  // namespace

struct DiroOstrelShopCodexContext::State : std::enable_shared_from_this<State> {
  Starter starter;
  platform::Clock* clock = nullptr;
  bool closed = false;
  std::unique_ptr<ChildProcess> script;
  // Which script the output belongs to: a killed script's late end must not end a new one.
  std::uint64_t scriptSerial = 0;
  std::uint64_t requestCounter = 0;
  platform::SerialQueue turns;
  std::deque<OutputLine> lines;
  // Completed when a line arrives, the wait times out or the context closes.
  std::shared_ptr<Completer<void>> wake;
  // Requests that timed out; their late replies are skipped.
  std::set<std::string> abandoned;

  void wakeWaiter() {
    if (wake) wake->tryComplete();
  }

  void receive(std::uint64_t serial, OutputLine line) {
    if (closed || serial != scriptSerial) return;
    lines.push_back(std::move(line));
    wakeWaiter();
  }

  void close() {
    if (closed) return;
    closed = true;
    ++scriptSerial;
    // Destroying the process object kills its group at once and silences its output.
    script.reset();
    lines.clear();
    wakeWaiter();
  }

  static Task<void> watchEnd(std::weak_ptr<State> weak, std::uint64_t serial,
                             Task<platform::ChildExit> exited) {
    co_await std::move(exited);
    if (auto self = weak.lock()) self->receive(serial, {OutputLine::Kind::ended, {}});
  }

  Task<void> ensureScript() {
    if (script) co_return;
    std::shared_ptr<State> self = shared_from_this();
    const std::uint64_t serial = ++scriptSerial;
    std::weak_ptr<State> weak = self;
    ChildProcessOptions options;
    options.maxLineBytes = kLineLimit;
    options.onOutputLine = [weak, serial](std::string text) {
      auto state = weak.lock();
      if (!state) return;
      const auto kind = text.size() >= kLineLimit ? OutputLine::Kind::overlong : OutputLine::Kind::text;
      state->receive(serial, {kind, std::move(text)});
    };
    // Standard error is read to its end and dropped: the script's diagnostics are its own.
    options.onErrorLine = [](std::string) {};
    options.clock = clock;
    Task<std::unique_ptr<ChildProcess>> starting = starter(std::move(options));
    std::unique_ptr<ChildProcess> started = co_await std::move(starting);
    if (!started) unavailable();
    if (closed || serial != scriptSerial) {
      started.reset();  // killed at once
      unavailable();
    }
    Task<platform::ChildExit> exited = started->exited();
    script = std::move(started);
    platform::spawn(watchEnd(weak, serial, std::move(exited)), "Shop Codex script end");
  }

  // The next output line; TimeoutError once `timedOut` is set with no line waiting.
  Task<OutputLine> nextLine(std::shared_ptr<bool> timedOut) {
    while (true) {
      if (closed) unavailable();
      if (!lines.empty()) {
        OutputLine line = std::move(lines.front());
        lines.pop_front();
        co_return line;
      }
      if (*timedOut) throw TimeoutError("Shop Codex context did not answer in time.");
      auto waiting = std::make_shared<Completer<void>>();
      wake = waiting;
      co_await *waiting;
      wake.reset();
    }
  }

  // The reply line for `requestId`, skipping late replies to requests that timed out.
  Task<OrderedJson> replyTo(std::string requestId) {
    auto timedOut = std::make_shared<bool>(false);
    std::weak_ptr<State> weak = shared_from_this();
    platform::TimerHandle timer = clock->startTimer(kOstrelShopCodexReplyWait, [weak, timedOut] {
      *timedOut = true;
      if (auto self = weak.lock()) self->wakeWaiter();
    });
    while (true) {
      OutputLine line;
      try {
        Task<OutputLine> reading = nextLine(timedOut);
        line = co_await std::move(reading);
      } catch (const TimeoutError&) {
        abandoned.insert(requestId);
        throw;
      }
      if (line.kind == OutputLine::Kind::ended) {
        close();
        throw StateError("Shop Codex context ended.");
      }
      if (line.kind == OutputLine::Kind::overlong) {
        close();
        invalidContext();
      }
      OrderedJson reply = platform::parseOrderedJson(line.text, "The Shop Codex context reply");
      const auto id = reply.is_object() ? reply.find("requestId") : reply.end();
      if (id != reply.end() && id->is_string() && abandoned.erase(id->get<std::string>()) > 0) {
        continue;  // the late answer to a request that already timed out
      }
      co_return reply;
    }
  }

  Task<OstrelShopCodexEvidence> selectInTurn(std::vector<std::string> keywords) {
    std::shared_ptr<State> self = shared_from_this();
    if (closed) unavailable();
    Task<void> starting = ensureScript();
    co_await std::move(starting);
    if (closed) unavailable();

    const std::string requestId = std::to_string(++requestCounter);
    OrderedJson request = OrderedJson::object();
    request["requestId"] = requestId;
    request["keywords"] = keywords;
    script->write(request.dump() + "\n");

    Task<OrderedJson> replying = replyTo(requestId);
    const OrderedJson reply = co_await std::move(replying);
    const bool matches = reply.is_object() && reply.value("requestId", OrderedJson()) == requestId &&
                         reply.value("protocol", OrderedJson()) == kOstrelShopCodexProtocol &&
                         reply.value("corpusRevision", OrderedJson()).is_string() &&
                         reply.value("passages", OrderedJson()).is_array();
    if (!matches) {
      close();
      invalidContext();
    }
    std::vector<accounts::OstrelConquerorPassage> passages;
    for (const OrderedJson& passage : reply.at("passages")) {
      if (!passage.is_object()) throw FormatError("Invalid Shop Codex passage.");
      passages.push_back(accounts::OstrelConquerorPassage::fromJson(passage));
    }
    if (passages.empty()) throw StateError("No matching Shop Codex passages were found.");
    co_return OstrelShopCodexEvidence(reply.at("corpusRevision").get<std::string>(),
                                      std::move(passages));
  }
};

DiroOstrelShopCodexContext::DiroOstrelShopCodexContext(Dependencies dependencies)
    : state_(std::make_shared<State>()) {
  state_->starter = dependencies.starter ? std::move(dependencies.starter)
                                         : installedStarter(std::move(dependencies.home));
  state_->clock = dependencies.clock ? dependencies.clock : &platform::systemClock();
}

DiroOstrelShopCodexContext::DiroOstrelShopCodexContext()
    : DiroOstrelShopCodexContext(Dependencies{}) {}

DiroOstrelShopCodexContext::~DiroOstrelShopCodexContext() { state_->close(); }

DiroOstrelShopCodexContext::Starter DiroOstrelShopCodexContext::installedStarter(HomeReader home) {
  if (!home) home = environmentHome;
  return [home](ChildProcessOptions options) { return startInstalled(home(), std::move(options)); };
}

Task<OstrelShopCodexEvidence> DiroOstrelShopCodexContext::select(std::vector<std::string> keywords) {
  std::shared_ptr<State> state = state_;
  if (state->closed || !acceptable(keywords)) unavailable();
  auto step = [state, keywords = std::move(keywords)] { return state->selectInTurn(keywords); };
  Task<OstrelShopCodexEvidence> inTurn = state->turns.run(std::move(step));
  co_return co_await std::move(inTurn);
}

void DiroOstrelShopCodexContext::close() { state_->close(); }

bool DiroOstrelShopCodexContext::isClosed() const { return state_->closed; }

}  // namespace diro::shopping
