/*
 * Puts questions to a local helper over lines of JSON and turns its replies into checked evidence.
 * A serial queue lets one question at a time write its line and read until its own reply arrives.
 * A timeout leaves the helper running and remembers the question's id, so that the late reply can
 * be skipped; an overlong line or a reply that does not match closes the helper for good. Queued
 * steps share ownership of the state, but destroying the context closes the helper all the same.
 */
#include <diro/accounts/ostrel_conqueror_context.h>

#include <diro/accounts/ostrel_errors.h>
#include <diro/accounts/ostrel_line_helper.h>

#include "ostrel_text.h"

#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/serial_queue.h>

#include <chrono>
#include <cstdint>
#include <set>

namespace diro::accounts {

using namespace std::chrono_literals;
using platform::ChildProcess;
using platform::ChildProcessOptions;
using platform::OrderedJson;
using platform::Task;

namespace {

constexpr platform::Milliseconds kReplyWait = 60s;
// Twenty passages of 16,000 characters stay far below this; a longer line is not a reply.
constexpr std::size_t kLineLimit = 4u * 1024u * 1024u;

[[noreturn]] void unavailable() { throw StateError("Vizudavar context is unavailable."); }

}  // namespace

struct DiroOstrelConquerorContext::State : std::enable_shared_from_this<State> {
  std::shared_ptr<OstrelLineHelper> helper;
  std::uint64_t requestCounter = 0;
  // Turns must not overlap: they read from the same helper, and one would take the other's lines.
  platform::SerialQueue turns;
  // Requests that timed out; their replies are skipped when they arrive.
  std::set<std::string> abandoned;

  void close() { helper->close(); }

  Task<OstrelConquerorEvidence> selectInTurn(std::string question);
};

Task<OstrelConquerorEvidence> DiroOstrelConquerorContext::State::selectInTurn(std::string question) {
  // Keeps the state alive across the suspensions below, so State must be owned by a shared_ptr.
  std::shared_ptr<State> self = shared_from_this();
  // Repeats the test in select(), because the helper may have been closed while this question
  // waited for its turn.
  if (helper->closed()) unavailable();
  Task<bool> starting = helper->ensureStarted();
  if (!co_await std::move(starting)) unavailable();

  const std::string requestId = std::to_string(++requestCounter);
  OrderedJson request = OrderedJson::object();
  request["requestId"] = requestId;
  request["question"] = question;
  // The newline ends the request. dump() without indentation escapes line breaks inside strings,
  // so a question of several lines still goes out as one.
  helper->write(request.dump() + "\n");

  // Opened once, outside the loop, so skipping late replies does not begin a fresh wait.
  const OstrelLineHelper::Window window = helper->openWindow(kReplyWait);
  OrderedJson reply;
  while (true) {
    Task<OstrelLineHelper::Line> reading = helper->nextLine(window);
    const OstrelLineHelper::Line line = co_await std::move(reading);
    switch (line.kind) {
      case OstrelLineHelper::Line::Kind::closed:
        unavailable();
      case OstrelLineHelper::Line::Kind::timedOut:
        // Example: question 3 times out and its id is kept. Question 4 then reads the late line
        // for 3, erases that id, and reads on for its own reply.
        abandoned.insert(requestId);
        throw OstrelTimeoutError("The Vizudavar helper did not answer within 60 seconds.");
      case OstrelLineHelper::Line::Kind::ended:
        close();
        throw StateError("Vizudavar context ended.");
      case OstrelLineHelper::Line::Kind::overlong:
        close();
        throw FormatError("Invalid Vizudavar context.");
      case OstrelLineHelper::Line::Kind::text:
        break;
    }
    reply = platform::parseOrderedJson(line.text, "The Vizudavar context reply");
    if (reply.is_object()) {
      auto id = reply.find("requestId");
      // erase() returns how many ids it removed, so this both recognises a late reply and forgets
      // it.
      if (id != reply.end() && id->is_string() && abandoned.erase(id->get<std::string>()) > 0) {
        continue;  // the late answer to a question that already timed out
      }
    }
    break;
  }

  auto id = reply.is_object() ? reply.find("requestId") : reply.end();
  auto protocol = reply.is_object() ? reply.find("protocol") : reply.end();
  auto passages = reply.is_object() ? reply.find("passages") : reply.end();
  // The order of the tests matters: each iterator is compared with end() before it is read.
  const bool matches = reply.is_object() && id != reply.end() && id->is_string() &&
                       id->get<std::string>() == requestId && protocol != reply.end() &&
                       protocol->is_string() &&
                       protocol->get<std::string>() == kOstrelConquerorContextProtocol &&
                       passages != reply.end() && passages->is_array();
  // Closing here makes later questions fail as unavailable. The evidence errors further down
  // reject this question alone and leave the helper open.
  if (!matches) {
    close();
    throw FormatError("Invalid Vizudavar context.");
  }
  auto revision = reply.find("corpusRevision");
  if (revision == reply.end() || !revision->is_string()) {
    throw FormatError("Invalid Vizudavar evidence.");
  }
  std::vector<OstrelConquerorPassage> selected;
  // One bad passage rejects the whole reply; no partial list is returned.
  for (const OrderedJson& passage : *passages) {
    if (!passage.is_object()) throw FormatError("Invalid Vizudavar passage.");
    selected.push_back(OstrelConquerorPassage::fromJson(passage));
  }
  co_return OstrelConquerorEvidence(revision->get<std::string>(), std::move(selected));
}

DiroOstrelConquerorContext::DiroOstrelConquerorContext(Dependencies dependencies)
    : state_(std::make_shared<State>()) {
  // A supplied starter wins; the home reader is used only without one.
  Starter starter = dependencies.starter ? std::move(dependencies.starter)
                                         : installedStarter(std::move(dependencies.home));
  platform::Clock& clock = dependencies.clock ? *dependencies.clock : platform::systemClock();
  state_->helper = OstrelLineHelper::create(std::move(starter), clock, kLineLimit);
}

DiroOstrelConquerorContext::DiroOstrelConquerorContext()
    : DiroOstrelConquerorContext(Dependencies{}) {}

DiroOstrelConquerorContext::~DiroOstrelConquerorContext() { state_->close(); }

// A home of "/home/u" gives "/home/u/.local/share/diro/judah-library/conqueror". A relative home
// is refused, as its meaning would shift with the working directory.
std::string DiroOstrelConquerorContext::installedRoot(const std::string& home) {
  if (home.empty() || home.front() != '/') {
    throw ArgumentError("home", home, "The home directory must be an absolute path");
  }
  return home + "/.local/share/diro/judah-library/conqueror";
}

DiroOstrelConquerorContext::Starter DiroOstrelConquerorContext::installedStarter(HomeReader home) {
  OstrelInstalledWorker helper{
      .unavailable = "Vizudavar library is unavailable.",
      .directory = &DiroOstrelConquerorContext::installedRoot,
      .script = "diro_conqueror_context.py",
      .arguments = {},
      .environment = [](const std::string& root) -> std::vector<std::pair<std::string, std::string>> {
        return {{"PYTHONPATH", root + "/runtime"}, {"OSTREL_CONQUEROR_MANIFEST", root + "/CONQUEROR_INDEX.json"}};
      }};
  return ostrelInstalledWorkerStarter(std::move(helper), std::move(home));
}

Task<OstrelConquerorEvidence> DiroOstrelConquerorContext::select(std::string question) {
  std::shared_ptr<State> state = state_;
  // Tested before queueing, so an unusable question neither takes a turn nor starts the helper.
  // Blank and overlong questions give the same error as a closed helper.
  if (state->helper->closed() || !detail::hasVisibleCharacters(question) ||
      detail::textLength(question) > kOstrelConquerorQuestionLimit) {
    unavailable();
  }
  // The step owns the state and the question because it may have to wait for earlier turns.
  // selectInTurn() takes its own copy of the question, so it does not depend on this lambda once
  // it runs.
  auto step = [state, question = std::move(question)] { return state->selectInTurn(question); };
  Task<OstrelConquerorEvidence> inTurn = state->turns.run(std::move(step));
  co_return co_await std::move(inTurn);
}

void DiroOstrelConquerorContext::close() { state_->close(); }

bool DiroOstrelConquerorContext::isClosed() const { return state_->helper->closed(); }

}  // namespace diro::accounts
