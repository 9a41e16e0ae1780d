// The run's workers: at most three capability calls at a time, each answered by the capability
// call rule of the receipt journal, then shaped into the contribution the coordinator reads.

#include <diro/coordinator/riduzoviv_client.h>

#include <diro/coordinator/riduzoviv_errors.h>
#include <diro/platform/completer.h>

#include "riduzoviv_run.h"
#include "riduzoviv_text.h"

#include <algorithm>

namespace diro::coordinator {
namespace {

using platform::OrderedJson;
using platform::Task;

constexpr const char* kNoMatch = "No matching information was returned by this resource.";
constexpr const char* kNoCodexPassages =
    "No relevant Codex passages were retrieved. No Codex summary was invented.";
// A finished call is saved as this prefix followed by its text, so "done:abc" yields "abc".
// kDoneLength must match the prefix, or the saved text is cut in the wrong place.
constexpr const char* kDone = "done:";
constexpr std::size_t kDoneLength = 5;

bool startsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The report pipeline's capabilities journal each of their own steps, so entering them again
// repeats nothing that finished.
bool journalsItsOwnSteps(const std::string& capability) {
  return capability == "boost.3d" || capability == "boost.ministry";
}

// State shared by the workers of one run and the method waiting for them: how many have not ended
// yet, the first failure, and the signal that the last one is through.
struct Gathering {
  std::size_t running = 0;
  std::exception_ptr failure;
  platform::Completer<void> finished;
};

// Catches the worker's exception so that the countdown happens on both paths; otherwise the
// waiting method would never resume. Later failures are dropped in favour of the first.
Task<void> workerUntilDone(Task<void> worker, std::shared_ptr<Gathering> gathering) {
  try {
    co_await std::move(worker);
  } catch (...) {
    if (!gathering->failure) gathering->failure = std::current_exception();
  }
  if (--gathering->running == 0) gathering->finished.tryComplete();
}

// True when at least one coverage entry lists a gap: entries with gaps [] and ["x"] give true, the
// first alone gives false. Missing or malformed coverage counts as no gaps.
bool hasCoverageGaps(const OrderedJson& evidence) {
  const OrderedJson coverage = evidence.value("coverage", OrderedJson());
  if (!coverage.is_array()) return false;
  return std::any_of(coverage.begin(), coverage.end(), [](const OrderedJson& entry) {
    if (!entry.is_object()) return false;
    const OrderedJson gaps = entry.value("gaps", OrderedJson());
    return gaps.is_array() && !gaps.empty();
  });
}

}  // namespace

Task<void> RiduzovivClient::gatherContributions(std::shared_ptr<Run> run) {
  const std::size_t workers = std::min(kWorkers, run->calls.size());
  // With no calls there is no worker to complete `finished`, so waiting for it would never end.
  if (workers == 0) co_return;
  auto gathering = std::make_shared<Gathering>();
  // The full count is set before the first spawn. Counting up inside the loop could let an early
  // worker reach zero while others are still to be started.
  gathering->running = workers;
  auto self = shared_from_this();
  for (std::size_t i = 0; i < workers; ++i) {
    platform::spawn(workerUntilDone(worker(run), gathering), "Riduzoviv worker");
  }
  co_await gathering->finished;
  // Rethrown only after the last worker has ended, so none of them is still changing the run when
  // the caller sees the failure.
  if (gathering->failure) std::rethrow_exception(gathering->failure);
}

Task<void> RiduzovivClient::worker(std::shared_ptr<Run> run) {
  auto self = shared_from_this();
  while (run->nextCall < run->calls.size()) {
    checkSession();
    // The index is read and advanced with no co_await between, so workers that take turns get
    // different calls.
    OrderedJson call = run->calls[run->nextCall++];
    Contribution contribution = co_await prepare(run, std::move(call));
    // Contributions are stored in the order in which calls finish, which can differ from the order
    // of run->calls.
    run->contributions.push_back(std::move(contribution));
    checkSession();
    ++run->finishedCalls;
    progress(*run, "Gathered " + std::to_string(run->finishedCalls) + " of " +
                       std::to_string(run->calls.size()) + " resource contributions…");
  }
}

// Turns a failed call into a contribution with a status, so one bad resource does not end the
// whole run. The exception is an ended session, which is thrown on and stops the worker.
Task<RiduzovivClient::Contribution> RiduzovivClient::prepare(std::shared_ptr<Run> run,
                                                             OrderedJson call) {
  const std::string operationId = call["id"].get<std::string>();
  std::exception_ptr failure;
  try {
    co_return co_await contribute(run, std::move(call));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!sessionHolds()) throw StateError(riduzoviv_sentences::kSessionEnded);
  markPartial();
  // A receipt still at "started" means the call began but no answer was saved, whatever the error
  // was. If the answer was saved and a later step failed, the status is "failed", unless that step
  // itself threw RiduzovivOutcomeUnknown.
  bool unknown = saved(run->key(operationId)) == std::optional<std::string>("started");
  try {
    std::rethrow_exception(failure);
  } catch (const RiduzovivOutcomeUnknown&) {
    unknown = true;
  } catch (...) {
  }
  co_return Contribution{operationId, detail::kNoUsableContribution,
                         unknown ? "outcome_unknown" : "failed"};
}

// Resumes at the furthest saved point: the "/prepared" entry is returned as it is, a "done:"
// receipt skips the capability and is only shaped again, and otherwise the capability is called.
Task<RiduzovivClient::Contribution> RiduzovivClient::contribute(std::shared_ptr<Run> run,
                                                                OrderedJson call) {
  const std::string operationId = call["id"].get<std::string>();
  const std::string capability = call["capability"].get<std::string>();
  const std::string callKey = run->key(operationId);

  if (std::optional<std::string> prepared = saved(callKey + "/prepared")) {
    std::optional<OrderedJson> entry;
    if (OrderedJson parsed = platform::parseOrderedJsonOrDiscarded(*prepared); !parsed.is_discarded()) {
      entry = std::move(parsed);
    }
    const OrderedJson status = entry && entry->is_object() ? entry->value("status", OrderedJson())
                                                          : OrderedJson();
    if (!entry || !entry->is_object() || !entry->value("result", OrderedJson()).is_string() ||
        !(status == "completed" || status == "partial" || status == "empty")) {
      throw FormatError("Invalid saved resource contribution.");
    }
    // The saved status has to mark the run partial again, because the code that first did so is
    // skipped on this path.
    if (status != "completed") markPartial();
    co_return Contribution{operationId, (*entry)["result"].get<std::string>(),
                           status.get<std::string>()};
  }

  const RiduzovivCapability* function = setup_.capabilities.find(capability);
  const std::optional<std::string> receipt = saved(callKey);
  const bool answered = receipt && startsWith(*receipt, kDone);
  // A saved answer can still be used when the capability is no longer available; only a new call
  // needs the function.
  if (function == nullptr && !answered) {
    throw StateError("Selected phone resource is unavailable.");
  }
  if (receipt == std::optional<std::string>("started") && !journalsItsOwnSteps(capability)) {
    throw StateError("Earlier call outcome is unknown; not repeated.");
  }
  std::string result;
  if (answered) {
    result = receipt->substr(kDoneLength);
  } else {
    co_await setup_.checkpoint(callKey, "started");
    checkSession();
    // This copy lives in the coroutine's frame until the call ends, so the running task does not
    // depend on the entry in setup_.capabilities staying in place.
    const RiduzovivCapability capabilityFunction = *function;
    // Named first: g++ 12 destroys an aggregate temporary of a co_await expression twice.
    RiduzovivCallContext context{run->reportId, operationId};
    std::string input = call["input"].get<std::string>();
    Task<std::string> calling = capabilityFunction(std::move(input), std::move(context));
    result = co_await std::move(calling);
    // The raw answer is saved before any shaping. If fusing or condensing fails, a later run
    // starts from this text and does not call the capability again.
    co_await setup_.checkpoint(callKey, kDone + result);
  }

  checkSession();
  std::string status = "completed";
  if (platform::diroIsBlank(result)) {
    status = "empty";
    markPartial();
    result = kNoMatch;
  }
  if (capability == "codex.fusion") {
    OrderedJson evidence = platform::parseOrderedJson(result, "The Codex evidence");
    const OrderedJson passages =
        evidence.is_object() ? evidence.value("passages", OrderedJson()) : OrderedJson();
    if (passages.is_array() && !passages.empty()) {
      // Gaps must be looked for before the evidence is moved into fuse().
      if (hasCoverageGaps(evidence)) {
        status = "partial";
        markPartial();
      }
      result = co_await fuse(run, operationId, std::move(evidence));
    } else {
      status = "empty";
      markPartial();
      result = kNoCodexPassages;
    }
  } else if (capability == "local.prayer") {
    if (startsWith(result, "No matching ELVAR")) {
      status = "empty";
      markPartial();
    }
  } else if (capability == "vuruza.discover") {
    OrderedJson found = platform::parseOrderedJson(result, "The Vuruza result");
    const OrderedJson experiences =
        found.is_object() ? found.value("experiences", OrderedJson()) : OrderedJson();
    // Only an empty list counts as "empty"; a missing or malformed one leaves the status
    // "completed". The result text itself is kept either way.
    if (experiences.is_array() && experiences.empty()) {
      status = "empty";
      markPartial();
    }
  }
  if (result.size() > kMaxContributionBytes) {
    result = co_await condense(run, operationId, std::move(result));
  }
  // Written last, once the text has its final form and size. The status is stored with it so that
  // a resumed run reports the same one.
  const OrderedJson prepared = {{"result", result}, {"status", status}};
  co_await setup_.checkpoint(callKey + "/prepared", prepared.dump());
  co_return Contribution{operationId, result, status};
}

// The fused text has its own receipt under "/fusion", so a run that failed later, for instance
// while condensing, does not ask for the fusion again. A blank or non-text response is refused and
// never saved.
Task<std::string> RiduzovivClient::fuse(std::shared_ptr<Run> run, const std::string& operationId,
                                        OrderedJson evidence) {
  const std::string fusionKey = run->key(operationId + "/fusion");
  if (std::optional<std::string> fused = saved(fusionKey); fused && startsWith(*fused, kDone)) {
    co_return fused->substr(kDoneLength);
  }
  OrderedJson fusion = run->requestOf("fusion");
  fusion["operationId"] = operationId;
  fusion["evidence"] = std::move(evidence);
  OrderedJson response = co_await request(std::move(fusion));
  if (!response.is_string() || platform::diroIsBlank(response.get_ref<const std::string&>())) {
    throw FormatError("Invalid Codex Fusion section.");
  }
  std::string text = response.get<std::string>();
  co_await setup_.checkpoint(fusionKey, kDone + text);
  co_return text;
}

// Each round cuts the text into pieces, has each one condensed and joins the answers with blank
// lines. Rounds repeat while the joined text is over the byte limit, up to kCondenseRounds; a text
// already within it comes back unchanged.
Task<std::string> RiduzovivClient::condense(std::shared_ptr<Run> run,
                                            const std::string& operationId, std::string text) {
  for (int round = 0; round < kCondenseRounds && text.size() > kMaxContributionBytes; ++round) {
    const std::vector<std::string> pieces = detail::codePointPieces(text, kCondensePieceCodePoints);
    std::string joined;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
      checkSession();
      if (index == static_cast<std::size_t>(kMaxPiecesPerRound)) {
        throw FormatError("Resource contribution is too large.");
      }
      OrderedJson piece = run->requestOf("condense");
      piece["operationId"] = operationId;
      // Piece 3 of round 2, both counted from zero, becomes chunk 2003.
      // RiduzovivTransport::receiptKey() puts this number in the key, so pieces of one operation
      // must not share it; that holds for up to 1000 pieces a round.
      piece["chunk"] = round * 1000 + static_cast<int>(index);
      piece["text"] = pieces[index];
      OrderedJson response = co_await request(std::move(piece));
      if (!response.is_string()) throw FormatError("Invalid consolidated contribution.");
      if (index > 0) joined += "\n\n";
      joined += response.get<std::string>();
    }
    text = std::move(joined);
  }
  // Reached with a long text when the rounds ran out. The raw answer is still in the "done:"
  // receipt that contribute() wrote.
  if (text.size() > kMaxContributionBytes) {
    throw FormatError("Resource consolidation is incomplete; original retained.");
  }
  co_return text;
}

}  // namespace diro::coordinator
