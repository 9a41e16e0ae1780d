#include <diro/devices/diro_ostrel_local_context.h>

#include <diro/accounts/ostrel_errors.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <chrono>

namespace diro::devices {

using namespace std::chrono_literals;
using platform::ChildProcess;
using platform::ChildProcessOptions;
using platform::OrderedJson;
using platform::Task;

namespace {

constexpr platform::Milliseconds kReplyWait = 60s;
constexpr int kQueryLimit = 4000;
constexpr std::size_t kStandardLimit = 131072;
constexpr std::size_t kSurferLimit = 1048576;

struct Mode {
  const char* name;
  bool includeKeywords;
  std::size_t replyLimit;
};

constexpr Mode kStandard{"standard", false, kStandardLimit};
constexpr Mode kInternet{"standard", true, kStandardLimit};
constexpr Mode kConqueror{"conqueror", false, kStandardLimit};
constexpr Mode kSurfer{"surfer", true, kSurferLimit};

[[noreturn]] void sessionEnded() { throw StateError("Local corpus session ended."); }

bool isBlank(const std::string& text) {
  for (const char* at = text.c_str(); *at != '\0'; at = g_utf8_next_char(at)) {
    const gunichar c = g_utf8_get_char_validated(at, -1);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return false;
    if (!(c == 0x85 || c == 0xFEFF || g_unichar_isspace(c))) return false;
  }
  return true;
}

// The request the worker is answering.
struct Pending {
  platform::Completer<void> done;
  std::optional<OrderedJson> reply;
  bool failed = false;
  bool timedOut = false;
};

}  // namespace

struct OstrelLocalContext::State : std::enable_shared_from_this<State> {
  OwnerCallback ownerCallback;
  std::string ownerId;
  Starter starter;
  platform::Clock* clock = nullptr;
  std::unique_ptr<ChildProcess> worker;
  // Which worker the output belongs to: a killed worker's late end must not close a new one.
  std::uint64_t workerSerial = 0;
  std::shared_ptr<Pending> pending;
  platform::SerialQueue queue;
  bool closed = false;
  std::size_t replyLimit = kStandardLimit;

  void close() {
    closed = true;
    ++workerSerial;
    worker.reset();  // SIGKILL to the worker's group; no callback runs afterwards
    if (pending && !pending->done.isCompleted()) {
      pending->failed = true;
      pending->done.tryComplete();
    }
  }

  // Closes the client unless it is still bound to its signed-in owner.
  void check() {
    if (closed || ownerId.empty() || ownerCallback() != ownerId) {
      close();
      sessionEnded();
    }
  }

  void receive(std::uint64_t serial, const std::string& line) {
    if (closed || serial != workerSerial) return;
    if (line.size() > replyLimit || !pending || pending->done.isCompleted()) {
      close();
      return;
    }
    OrderedJson reply = OrderedJson::parse(line, nullptr, false);
    if (reply.is_discarded() || !reply.is_object() || reply.contains("error")) {
      close();
      return;
    }
    pending->reply = std::move(reply);
    pending->done.tryComplete();
  }

  void ended(std::uint64_t serial) {
    if (serial == workerSerial) close();
  }

  static Task<void> watchEnd(std::weak_ptr<State> weak, std::uint64_t serial, Task<platform::ChildExit> exited) {
    co_await std::move(exited);
    if (auto self = weak.lock()) self->ended(serial);
  }

  Task<void> startWorker() {
    std::shared_ptr<State> self = shared_from_this();
    const std::uint64_t serial = ++workerSerial;
    std::weak_ptr<State> weak = self;
    ChildProcessOptions options;
    // One byte past the largest reply: a longer line arrives cut and is refused by its size.
    options.maxLineBytes = kSurferLimit + 1;
    options.onOutputLine = [weak, serial](std::string line) {
      if (auto state = weak.lock()) state->receive(serial, line);
    };
    options.onErrorLine = [](std::string) {};
    options.clock = clock;
    Task<std::unique_ptr<ChildProcess>> starting = starter(std::move(options));
    std::unique_ptr<ChildProcess> started = co_await std::move(starting);
    if (closed || serial != workerSerial || ownerId.empty() || ownerCallback() != ownerId) {
      started.reset();
      check();
      sessionEnded();
    }
    Task<platform::ChildExit> exited = started->exited();
    worker = std::move(started);
    platform::spawn(watchEnd(weak, serial, std::move(exited)), "Local corpus worker end");
  }

  Task<OrderedJson> select(std::string query, Mode mode) {
    std::shared_ptr<State> self = shared_from_this();
    check();
    if (isBlank(query) || platform::utf16Length(query) > kQueryLimit) throw FormatError("Invalid corpus query.");
    if (!worker) co_await startWorker();
    check();

    auto request = std::make_shared<Pending>();
    pending = request;
    replyLimit = mode.replyLimit;
    OrderedJson line = OrderedJson::object();
    line["owner"] = "firebase:" + ownerId;
    line["message"] = query;
    line["include_interest_keywords"] = mode.includeKeywords;
    line["context_mode"] = mode.name;
    try {
      worker->write(line.dump() + "\n");
      platform::TimerHandle timer = clock->startTimer(kReplyWait, [request] {
        request->timedOut = true;
        request->done.tryComplete();
      });
      co_await request->done;
      timer.cancel();
      if (request->timedOut && !request->reply) {
        throw accounts::OstrelTimeoutError("The local corpus did not answer within 60 seconds.");
      }
      if (request->failed) sessionEnded();
      check();
    } catch (...) {
      close();
      if (pending == request) pending.reset();
      throw;
    }
    if (pending == request) pending.reset();
    co_return std::move(*request->reply);
  }

  Task<OrderedJson> enqueue(std::string query, Mode mode) {
    std::shared_ptr<State> self = shared_from_this();
    auto step = [self, query = std::move(query), mode] { return self->select(query, mode); };
    Task<OrderedJson> inTurn = queue.run(std::move(step));
    co_return co_await std::move(inTurn);
  }
};

OstrelLocalContext::OstrelLocalContext(OwnerCallback ownerCallback, std::string ownerId)
    : OstrelLocalContext(std::move(ownerCallback), std::move(ownerId), Dependencies{}) {}

OstrelLocalContext::OstrelLocalContext(OwnerCallback ownerCallback, std::string ownerId,
                                       Dependencies dependencies)
    : state_(std::make_shared<State>()) {
  state_->ownerCallback = std::move(ownerCallback);
  state_->ownerId = std::move(ownerId);
  state_->starter = dependencies.starter ? std::move(dependencies.starter)
                                         : installedStarter(std::move(dependencies.home));
  state_->clock = dependencies.clock ? dependencies.clock : &platform::systemClock();
}

OstrelLocalContext::~OstrelLocalContext() { state_->close(); }

Task<OrderedJson> OstrelLocalContext::select(std::string query) { return state_->enqueue(std::move(query), kStandard); }
Task<OrderedJson> OstrelLocalContext::selectInternet(std::string query) {
  return state_->enqueue(std::move(query), kInternet);
}
Task<OrderedJson> OstrelLocalContext::selectConqueror(std::string query) {
  return state_->enqueue(std::move(query), kConqueror);
}
Task<OrderedJson> OstrelLocalContext::selectSurfer(std::string query) { return state_->enqueue(std::move(query), kSurfer); }

void OstrelLocalContext::close() { state_->close(); }

bool OstrelLocalContext::isClosed() const { return state_->closed; }

std::string OstrelLocalContext::installedDirectory(const std::string& home) {
  if (home.empty() || home.front() != '/') {
    throw ArgumentError("home", home, "The home directory must be an absolute path");
  }
  return home + "/.local/share/diro/ostrel-corpus";
}

OstrelLocalContext::Starter OstrelLocalContext::installedStarter(HomeReader home) {
  accounts::OstrelInstalledWorker worker{
      .unavailable = "Local corpus is unavailable.",
      .directory = &OstrelLocalContext::installedDirectory,
      .script = "ostrel_local_context.py",
      .arguments = {"--serve"},
      .environment = [](const std::string& directory) -> std::vector<std::pair<std::string, std::string>> {
        return {{"PYTHONPATH", directory + "/runtime"}};
      }};
  return accounts::ostrelInstalledWorkerStarter(std::move(worker), std::move(home));
}

}  // namespace diro::devices
