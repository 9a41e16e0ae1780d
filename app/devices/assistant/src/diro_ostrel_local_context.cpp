#include <diro/devices/diro_ostrel_local_context.h>

#include <diro/accounts/ostrel_errors.h>
#include <diro/accounts/ostrel_line_helper.h>
#include <diro/platform/errors.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <chrono>

namespace diro::devices {

using namespace std::chrono_literals;
using platform::OrderedJson;
using platform::Task;

namespace {

using Line = accounts::OstrelLineHelper::Line;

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

}  // namespace

struct OstrelLocalContext::State : std::enable_shared_from_this<State> {
  OwnerCallback ownerCallback;
  std::string ownerId;
  std::shared_ptr<accounts::OstrelLineHelper> worker;
  platform::SerialQueue queue;
  bool closed = false;

  // Final: kills the worker and wakes a request waiting for its reply.
  void close() {
    closed = true;
    worker->close();
  }

  // Closes the client unless it is still bound to its signed-in owner.
  void check() {
    if (closed || ownerId.empty() || ownerCallback() != ownerId) {
      close();
      sessionEnded();
    }
  }

  // The reply object of one line; anything else ends the session.
  OrderedJson replyOf(const Line& line, const Mode& mode) {
    if (line.kind == Line::Kind::timedOut) {
      close();
      throw accounts::OstrelTimeoutError("The local corpus did not answer within 60 seconds.");
    }
    if (line.kind != Line::Kind::text || line.text.size() > mode.replyLimit) {
      close();
      sessionEnded();
    }
    OrderedJson reply = platform::parseOrderedJsonOrDiscarded(line.text);
    if (reply.is_discarded() || !reply.is_object() || reply.contains("error")) {
      close();
      sessionEnded();
    }
    return reply;
  }

  Task<OrderedJson> select(std::string query, Mode mode) {
    std::shared_ptr<State> self = shared_from_this();
    check();
    if (isBlank(query) || platform::utf16Length(query) > kQueryLimit) throw FormatError("Invalid corpus query.");
    Task<bool> starting = worker->ensureStarted();
    if (!co_await std::move(starting)) sessionEnded();
    check();
    // A line nobody asked for (or the worker's end) came while the client was idle.
    if (worker->hasWaitingLine()) {
      close();
      sessionEnded();
    }

    OrderedJson line = OrderedJson::object();
    line["owner"] = "firebase:" + ownerId;
    line["message"] = query;
    line["include_interest_keywords"] = mode.includeKeywords;
    line["context_mode"] = mode.name;
    worker->write(line.dump() + "\n");
    const accounts::OstrelLineHelper::Window window = worker->openWindow(kReplyWait);
    Task<Line> reading = worker->nextLine(window);
    const Line answer = co_await std::move(reading);
    OrderedJson reply = replyOf(answer, mode);
    check();
    co_return reply;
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
  Starter starter = dependencies.starter ? std::move(dependencies.starter)
                                         : installedStarter(std::move(dependencies.home));
  platform::Clock& clock = dependencies.clock ? *dependencies.clock : platform::systemClock();
  // One byte past the largest reply: a longer line arrives cut and counts as overlong.
  state_->worker = accounts::OstrelLineHelper::create(std::move(starter), clock, kSurferLimit + 1);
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
