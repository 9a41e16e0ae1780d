#include <diro/accounts/ostrel_conqueror_context.h>

#include <diro/accounts/ostrel_errors.h>

#include "ostrel_text.h"

#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/serial_queue.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <set>

namespace diro::accounts {

using namespace std::chrono_literals;
using platform::ChildProcess;
using platform::ChildProcessOptions;
using platform::Completer;
using platform::OrderedJson;
using platform::Task;

namespace {

constexpr platform::Milliseconds kReplyWait = 60s;
// Twenty passages of 16,000 characters stay far below this; a longer line is not a reply.
constexpr std::size_t kLineLimit = 4u * 1024u * 1024u;

[[noreturn]] void unavailable() { throw StateError("Vizudavar context is unavailable."); }

std::optional<std::string> environmentHome() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return std::nullopt;
  return std::string(home);
}

// One line of the helper's output, or the end of it.
struct OutputLine {
  enum class Kind { text, overlong, ended };
  Kind kind = Kind::text;
  std::string text;
};

// What one select waits for: a line, the time-out, or the context's close.
struct Wait {
  Completer<void> wake;
  bool timedOut = false;
};

}  // namespace

struct DiroOstrelConquerorContext::State : std::enable_shared_from_this<State> {
  Starter starter;
  platform::Clock* clock = nullptr;
  bool closed = false;
  std::unique_ptr<ChildProcess> helper;
  // Which helper the output belongs to: a killed helper's late exit must not end a new one.
  std::uint64_t helperSerial = 0;
  std::uint64_t requestCounter = 0;
  platform::SerialQueue turns;
  std::deque<OutputLine> lines;
  std::shared_ptr<Wait> waiting;
  // Requests that timed out; their replies are skipped when they arrive.
  std::set<std::string> abandoned;

  void wakeWaiter() {
    if (waiting) waiting->wake.tryComplete();
  }

  void receive(std::uint64_t serial, OutputLine line) {
    if (closed || serial != helperSerial) return;
    lines.push_back(std::move(line));
    wakeWaiter();
  }

  void close() {
    if (closed) return;
    closed = true;
    ++helperSerial;
    // Destroying the process object kills its group at once and silences its output.
    helper.reset();
    lines.clear();
    wakeWaiter();
  }

  Task<void> ensureHelper();
  static Task<void> watchExit(std::weak_ptr<State> weak, std::uint64_t serial,
                              Task<platform::ChildExit> exited);
  Task<OutputLine> nextLine(std::shared_ptr<Wait> wait);
  Task<OstrelConquerorEvidence> selectInTurn(std::string question);
};

Task<void> DiroOstrelConquerorContext::State::watchExit(std::weak_ptr<State> weak,
                                                        std::uint64_t serial,
                                                        Task<platform::ChildExit> exited) {
  co_await std::move(exited);
  if (auto self = weak.lock()) self->receive(serial, {OutputLine::Kind::ended, {}});
}

Task<void> DiroOstrelConquerorContext::State::ensureHelper() {
  if (helper) co_return;
  std::shared_ptr<State> self = shared_from_this();
  const std::uint64_t serial = ++helperSerial;
  std::weak_ptr<State> weak = self;
  ChildProcessOptions options;
  options.maxLineBytes = kLineLimit;
  options.onOutputLine = [weak, serial](std::string text) {
    auto state = weak.lock();
    if (!state) return;
    OutputLine::Kind kind =
        text.size() >= kLineLimit ? OutputLine::Kind::overlong : OutputLine::Kind::text;
    state->receive(serial, {kind, std::move(text)});
  };
  // Standard error is read to its end and dropped: the helper's diagnostics are its own.
  options.onErrorLine = [](std::string) {};
  options.clock = clock;
  Task<std::unique_ptr<ChildProcess>> starting = starter(std::move(options));
  std::unique_ptr<ChildProcess> started = co_await std::move(starting);
  if (!started) throw StateError("stdio is not connected");
  if (closed || serial != helperSerial) {
    started.reset();  // killed at once
    unavailable();
  }
  Task<platform::ChildExit> exited = started->exited();
  helper = std::move(started);
  platform::spawn(watchExit(weak, serial, std::move(exited)), "Vizudavar helper exit");
}

Task<OutputLine> DiroOstrelConquerorContext::State::nextLine(std::shared_ptr<Wait> wait) {
  while (true) {
    if (closed) unavailable();
    if (!lines.empty()) {
      OutputLine line = std::move(lines.front());
      lines.pop_front();
      co_return line;
    }
    if (wait->timedOut) {
      throw OstrelTimeoutError("The Vizudavar helper did not answer within 60 seconds.");
    }
    waiting = wait;
    co_await wait->wake;
    waiting.reset();
    wait->wake = Completer<void>();
  }
}

Task<OstrelConquerorEvidence> DiroOstrelConquerorContext::State::selectInTurn(std::string question) {
  std::shared_ptr<State> self = shared_from_this();
  if (closed) unavailable();
  co_await ensureHelper();
  if (closed) unavailable();

  const std::string requestId = std::to_string(++requestCounter);
  OrderedJson request = OrderedJson::object();
  request["requestId"] = requestId;
  request["question"] = question;
  helper->write(request.dump() + "\n");

  auto wait = std::make_shared<Wait>();
  platform::TimerHandle timer = clock->startTimer(kReplyWait, [wait] {
    wait->timedOut = true;
    wait->wake.tryComplete();
  });
  OrderedJson reply;
  while (true) {
    OutputLine line;
    try {
      line = co_await nextLine(wait);
    } catch (const OstrelTimeoutError&) {
      abandoned.insert(requestId);
      throw;
    }
    if (line.kind == OutputLine::Kind::ended) {
      close();
      throw StateError("Vizudavar context ended.");
    }
    if (line.kind == OutputLine::Kind::overlong) {
      close();
      throw FormatError("Invalid Vizudavar context.");
    }
    reply = platform::parseOrderedJson(line.text, "The Vizudavar context reply");
    if (reply.is_object()) {
      auto id = reply.find("requestId");
      if (id != reply.end() && id->is_string() && abandoned.erase(id->get<std::string>()) > 0) {
        continue;  // the late answer to a question that already timed out
      }
    }
    break;
  }
  timer.cancel();

  auto id = reply.is_object() ? reply.find("requestId") : reply.end();
  auto protocol = reply.is_object() ? reply.find("protocol") : reply.end();
  auto passages = reply.is_object() ? reply.find("passages") : reply.end();
  const bool matches = reply.is_object() && id != reply.end() && id->is_string() &&
                       id->get<std::string>() == requestId && protocol != reply.end() &&
                       protocol->is_string() &&
                       protocol->get<std::string>() == kOstrelConquerorContextProtocol &&
                       passages != reply.end() && passages->is_array();
  if (!matches) {
    close();
    throw FormatError("Invalid Vizudavar context.");
  }
  auto revision = reply.find("corpusRevision");
  if (revision == reply.end() || !revision->is_string()) {
    throw FormatError("Invalid Vizudavar evidence.");
  }
  std::vector<OstrelConquerorPassage> selected;
  for (const OrderedJson& passage : *passages) {
    if (!passage.is_object()) throw FormatError("Invalid Vizudavar passage.");
    selected.push_back(OstrelConquerorPassage::fromJson(passage));
  }
  co_return OstrelConquerorEvidence(revision->get<std::string>(), std::move(selected));
}

DiroOstrelConquerorContext::DiroOstrelConquerorContext(Dependencies dependencies)
    : state_(std::make_shared<State>()) {
  state_->starter = dependencies.starter ? std::move(dependencies.starter)
                                         : installedStarter(std::move(dependencies.home));
  state_->clock = dependencies.clock ? dependencies.clock : &platform::systemClock();
}

DiroOstrelConquerorContext::DiroOstrelConquerorContext()
    : DiroOstrelConquerorContext(Dependencies{}) {}

DiroOstrelConquerorContext::~DiroOstrelConquerorContext() { state_->close(); }

std::string DiroOstrelConquerorContext::installedRoot(const std::string& home) {
  if (home.empty() || home.front() != '/') {
    throw ArgumentError("home", home, "The home directory must be an absolute path");
  }
  return home + "/.local/share/diro/judah-library/conqueror";
}

namespace {

Task<std::unique_ptr<ChildProcess>> startInstalled(std::optional<std::string> home,
                                                   ChildProcessOptions options) {
  if (!home || home->empty() || home->front() != '/') {
    throw StateError("Vizudavar library is unavailable.");
  }
  const std::string root = DiroOstrelConquerorContext::installedRoot(*home);
  options.inheritEnvironment = true;
  options.environment = {{"PYTHONPATH", root + "/runtime"},
                         {"OSTREL_CONQUEROR_MANIFEST", root + "/CONQUEROR_INDEX.json"}};
  co_return ChildProcess::start("/usr/bin/python3", {"-u", root + "/diro_conqueror_context.py"},
                                std::move(options));
}

}  // namespace

DiroOstrelConquerorContext::Starter DiroOstrelConquerorContext::installedStarter(HomeReader home) {
  if (!home) home = environmentHome;
  return [home](ChildProcessOptions options) { return startInstalled(home(), std::move(options)); };
}

Task<OstrelConquerorEvidence> DiroOstrelConquerorContext::select(std::string question) {
  std::shared_ptr<State> state = state_;
  if (state->closed || !detail::hasVisibleCharacters(question) ||
      detail::textLength(question) > kOstrelConquerorQuestionLimit) {
    unavailable();
  }
  auto step = [state, question = std::move(question)] { return state->selectInTurn(question); };
  Task<OstrelConquerorEvidence> inTurn = state->turns.run(std::move(step));
  co_return co_await std::move(inTurn);
}

void DiroOstrelConquerorContext::close() { state_->close(); }

bool DiroOstrelConquerorContext::isClosed() const { return state_->closed; }

}  // namespace diro::accounts
