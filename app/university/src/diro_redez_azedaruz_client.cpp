/*
 * Sends document and transcript requests to a local worker process as lines of JSON and hands back
 * the JSON object that answers them. A request is first turned into its line, then waits in a
 * serial queue, so that a reply can be matched to the request written just before it. The owner is
 * compared with the signed-in user before the worker starts, after it has started and before a
 * reply is returned. An error reported by the worker ends that call alone, while a timeout, a
 * broken reply or a changed user closes the client for good.
 */
#include <diro/university/diro_redez_azedaruz_client.h>

#include <diro/accounts/ostrel_line_helper.h>
#include <diro/platform/errors.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/time_limit.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <utility>

namespace diro::university {

using platform::OrderedJson;
using platform::Task;
using Line = accounts::OstrelLineHelper::Line;

namespace {

[[noreturn]] void sessionEnded() { throw StateError(DiroRedezAzedaruzClient::kSessionEnded); }

constexpr const char* kGenericFailure = "Redez Azedaruz could not read or save this document. Please try again.";

}  // namespace

// Held by shared_ptr in the client and in its running calls, so a call that still waits for the
// worker keeps valid data after the client object is gone.
struct DiroRedezAzedaruzClient::State : std::enable_shared_from_this<State> {
  CurrentUser currentUser;
  std::string owner;
  std::shared_ptr<accounts::OstrelLineHelper> worker;
  platform::SerialQueue queue;
  // Goes from false to true and is never set back; checkOwner then refuses later requests.
  bool closed = false;

  void close() {
    closed = true;
    worker->close();
  }

  // The client is open and its owner is the user signed in now; otherwise it closes.
  void checkOwner() {
    // Counted in UTF-16 units, so a character outside the basic plane uses up two of the limit.
    // currentUser is asked again at each check, because the user may change while a call waits.
    const int length = platform::utf16Length(owner);
    if (closed || length < 1 || length > kOwnerLimit || currentUser() != owner) {
      close();
      sessionEnded();
    }
  }

  // The reply of one line; a line that breaks the protocol closes the client.
  OrderedJson replyOf(const Line& line) {
    if (line.kind == Line::Kind::timedOut) {
      close();
      throw platform::TimeLimitExceeded("Redez Azedaruz did not answer within 120 seconds.");
    }
    if (line.kind != Line::Kind::text ||
        !g_utf8_validate(line.text.data(), static_cast<gssize>(line.text.size()), nullptr)) {
      close();
      sessionEnded();
    }
    // Text that is not JSON comes back as a discarded value. An array or a bare number does parse,
    // but is refused as well, since callers are promised an object.
    OrderedJson reply = platform::parseOrderedJsonOrDiscarded(line.text);
    if (reply.is_discarded() || !reply.is_object()) {
      close();
      sessionEnded();
    }
    // exchange lets this exception type through without closing, so one document the worker cannot
    // convert does not end the session.
    if (reply.contains("error")) throw DiroRedezAzedaruzException(errorMessage(reply["error"]));
    return reply;
  }

  Task<OrderedJson> exchange(std::string request) {
    std::shared_ptr<State> self = shared_from_this();
    try {
      checkOwner();
      Task<bool> starting = worker->ensureStarted();
      if (!co_await std::move(starting)) sessionEnded();
      // A worker started for an owner who is gone meanwhile is killed by the check.
      checkOwner();
      // A line nobody asked for, or the worker's end, came while the client was idle.
      if (worker->hasWaitingLine()) {
        close();
        sessionEnded();
      }
      worker->write(std::move(request));
      // Opened after the request was written, so the time spent starting the worker does not count
      // against the reply.
      const accounts::OstrelLineHelper::Window window = worker->openWindow(kReplyWait);
      Task<Line> reading = worker->nextLine(window);
      const Line answer = co_await std::move(reading);
      OrderedJson reply = replyOf(answer);
      checkOwner();
      co_return reply;
    } catch (const DiroRedezAzedaruzException&) {
      // Also reached when no usable HOME was found at the start; the next request may try again.
      throw;
    } catch (...) {
      // After any other failure a late answer could still arrive and be taken for the reply to the
      // next request, so the worker is not used again.
      close();
      throw;
    }
  }

  Task<OrderedJson> enqueue(std::string request) {
    std::shared_ptr<State> self = shared_from_this();
    // The step may run long after it was queued, so it holds the state and its own copy of the
    // request instead of references.
    auto step = [self, request = std::move(request)] { return self->exchange(request); };
    Task<OrderedJson> inTurn = queue.run(std::move(step));
    co_return co_await std::move(inTurn);
  }

  // The request line: the owner first, then the operation's own keys.
  std::string requestLine(OrderedJson keys) const {
    OrderedJson line = OrderedJson::object();
    // For owner u1, importing /a.txt gives
    // {"owner":"firebase:u1","operation":"import","path":"/a.txt"} and a line feed. dump() without
    // an indent adds no line breaks and escapes those inside strings, so a transcript of several
    // lines still makes one request line.
    line["owner"] = "firebase:" + owner;
    for (auto& [key, value] : keys.items()) line[key] = std::move(value);
    return line.dump() + "\n";
  }
};

DiroRedezAzedaruzClient::DiroRedezAzedaruzClient(CurrentUser currentUser, std::string owner,
                                                 DiroRedezAzedaruzClientOptions options)
    : state_(std::make_shared<State>()) {
  state_->currentUser = std::move(currentUser);
  state_->owner = std::move(owner);
  // A starter given in the options wins, and options.home is then left unused.
  accounts::OstrelWorkerStarter start = options.start ? std::move(options.start) : installedWorker(std::move(options.home));
  platform::Clock& clock = options.clock ? *options.clock : platform::systemClock();
  // One byte past the longest reply: a longer line arrives cut and counts as overlong.
  state_->worker = accounts::OstrelLineHelper::create(std::move(start), clock, kReplyLimit + 1);
}

DiroRedezAzedaruzClient::~DiroRedezAzedaruzClient() { state_->close(); }

namespace {

Task<OrderedJson> queued(std::shared_ptr<DiroRedezAzedaruzClient::State> state, OrderedJson keys) {
  // Made before the request takes its turn: a text that cannot be written as JSON fails only
  // this call.
  std::string line = state->requestLine(std::move(keys));
  Task<OrderedJson> inTurn = state->enqueue(std::move(line));
  co_return co_await std::move(inTurn);
}

}  // namespace

Task<OrderedJson> DiroRedezAzedaruzClient::importFile(std::string path) {
  OrderedJson keys = OrderedJson::object();
  keys["operation"] = "import";
  keys["path"] = std::move(path);
  return queued(state_, std::move(keys));
}

Task<OrderedJson> DiroRedezAzedaruzClient::recordTranscript(std::string text, std::string recordingId) {
  OrderedJson keys = OrderedJson::object();
  keys["operation"] = "transcript";
  keys["text"] = std::move(text);
  keys["recording_id"] = std::move(recordingId);
  return queued(state_, std::move(keys));
}

void DiroRedezAzedaruzClient::close() { state_->close(); }

bool DiroRedezAzedaruzClient::closed() const { return state_->closed; }

const std::string& DiroRedezAzedaruzClient::owner() const { return state_->owner; }

std::string DiroRedezAzedaruzClient::installedDirectory(const std::string& home) {
  return home + "/.local/share/diro/ostrel-corpus";
}

accounts::OstrelWorkerStarter DiroRedezAzedaruzClient::installedWorker(accounts::OstrelHomeReader home) {
  if (!home) home = accounts::ostrelEnvironmentHome;
  accounts::OstrelWorkerStarter installed = accounts::ostrelInstalledWorkerStarter(
      accounts::OstrelInstalledWorker{
          .unavailable = kUnavailable,
          .directory = &DiroRedezAzedaruzClient::installedDirectory,
          .script = "diro_unity_learning.py",
          .arguments = {"--serve"},
          .environment = [](const std::string& directory) -> std::vector<std::pair<std::string, std::string>> {
            return {{"PYTHONPATH", directory + "/runtime"}};
          }},
      home);
  // Without a usable HOME the worker cannot be found; the client stays open for the next try.
  return [home, installed](platform::ChildProcessOptions options) -> Task<std::unique_ptr<platform::ChildProcess>> {
    const std::optional<std::string> value = home();
    // A relative path is refused like a missing one, before the installed starter is called.
    if (!value || value->empty() || value->front() != '/') throw DiroRedezAzedaruzException(kUnavailable);
    return installed(std::move(options));
  };
}

// Turns a worker's error code into text for the user. A code without a branch here ends in the
// general message, so a new code needs its own branch before users can read its cause.
std::string DiroRedezAzedaruzClient::errorMessage(const OrderedJson& error) {
  const std::string code = error.is_string() ? error.get<std::string>() : "";
  if (code == "doc_converter_unavailable") {
    return "The DOC converter is unavailable on this phone. Use DOCX or TXT, or install the DOC converter with the phone "
           "update.";
  }
  if (code == "pdf_converter_unavailable") return "The PDF converter is unavailable on this phone.";
  if (code == "no_extractable_text") return "No readable text was found. Image-only PDFs need OCR before upload.";
  if (code == "unsupported_document") return "Choose a DOC, DOCX, TXT, TEXT, Markdown or PDF document.";
  if (code == "document_conversion_failed") {
    return "This document could not be converted. Check whether it is damaged or password-protected.";
  }
  return kGenericFailure;
}

}  // namespace diro::university
