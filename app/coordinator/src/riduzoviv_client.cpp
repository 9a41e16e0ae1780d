/*
 * Takes one report from the journal to its finished text and leaves checkpoints along the way, so
 * that an interrupted run can resume. run checks the session and the journal, then runSteps asks
 * for the status, restores or requests the plan, gathers the contributions, writes a section for
 * each issue and reads the report. Server calls made here pass through request, which also
 * refreshes the usage and recommendations the client exposes. Checkpoints are written through
 * setup_.checkpoint and looked up in setup_.operations. The session is checked again after long
 * waits, because the account may change while a step is suspended.
 */
#include <diro/coordinator/riduzoviv_client.h>

#include <diro/coordinator/riduzoviv_errors.h>
#include <diro/coordinator/riduzoviv_plan.h>
#include <diro/coordinator/riduzoviv_replies.h>
#include <diro/platform/crypto.h>
#include <diro/platform/iso_time.h>

#include "riduzoviv_run.h"
#include "riduzoviv_text.h"

#include <algorithm>
#include <chrono>

namespace diro::coordinator {
namespace {

using platform::OrderedJson;
using platform::Task;
namespace sentences = riduzoviv_sentences;

// Applied in runSteps when the server calls a run new although this phone has a creation date for
// it.
constexpr auto kServerCopyLifetime = std::chrono::hours(24);

// Clears the running mark however the run ends.
class RunningMark {
 public:
  explicit RunningMark(bool& running) : running_(running) { running_ = true; }
  ~RunningMark() { running_ = false; }
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;

 private:
  bool& running_;
};

// Text that does not parse and JSON that is not an object both give nullopt, so an unreadable
// checkpoint counts as a missing one.
std::optional<OrderedJson> decodedObject(const std::string& text) {
  OrderedJson value = platform::parseOrderedJsonOrDiscarded(text);
  if (value.is_object()) return value;
  return std::nullopt;
}

// A missing date and a malformed one look the same to the caller. runSteps treats both as having
// no creation date.
std::optional<platform::UtcTime> parsedTime(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  try {
    return platform::parseIsoDateTime(*text);
  } catch (const FormatError&) {
    return std::nullopt;
  }
}

// Elements of other types are dropped rather than refused, so [{"a":1}, 3, null] becomes
// [{"a":1}].
OrderedJson objectsOf(const OrderedJson& list) {
  OrderedJson objects = OrderedJson::array();
  for (const OrderedJson& element : list) {
    if (element.is_object()) objects.push_back(element);
  }
  return objects;
}

}  // namespace

std::shared_ptr<RiduzovivClient> RiduzovivClient::create(RiduzovivClientSetup setup,
                                                         RiduzovivClientDependencies dependencies) {
  return std::make_shared<RiduzovivClient>(Private(), std::move(setup), std::move(dependencies));
}

// The settings are moved into setup_ first, so everything after that reads the member and not the
// emptied parameter. Without a clock in the dependencies the system clock is used, and the
// transport shares whichever was chosen.
RiduzovivClient::RiduzovivClient(Private, RiduzovivClientSetup setup,
                                 RiduzovivClientDependencies dependencies)
    : setup_(std::move(setup)),
      clock_(dependencies.clock != nullptr ? dependencies.clock : &platform::systemClock()) {
  if (!setup_.operations) throw ArgumentError("A Riduzoviv client needs the store's receipts.");
  RiduzovivTransportSetup transport;
  transport.origin = std::move(dependencies.origin);
  transport.http = accounts::makeHttpClient(dependencies.makeHttpClient);
  transport.clock = clock_;
  transport.idToken = setup_.idToken;
  // Capturing a bare this works because the client owns the transport. A shared pointer here would
  // make the two keep each other alive.
  transport.checkSession = [this] { checkSession(); };
  transport.operations = setup_.operations;
  transport.checkpoint = setup_.checkpoint;
  transport_ = std::make_unique<RiduzovivTransport>(std::move(transport));
}

RiduzovivClient::~RiduzovivClient() { transport_->abortAll(); }

// The flag is set before the requests are aborted, so a step that resumes because of the abort
// already finds the session ended. Nothing here clears closed_ again, so a closed client cannot
// start another run.
void RiduzovivClient::close() {
  closed_ = true;
  transport_->abortAll();
}

// True only while the client is open and the signed-in account is the one it was set up for. An
// empty uid, a missing signedInUid callback or nobody signed in all count as no session.
bool RiduzovivClient::sessionHolds() const {
  if (closed_ || setup_.uid.empty() || !setup_.signedInUid) return false;
  std::optional<std::string> current = setup_.signedInUid();
  return current && *current == setup_.uid;
}

void RiduzovivClient::checkSession() const {
  if (!sessionHolds()) throw StateError(sentences::kSessionEnded);
}

void RiduzovivClient::progress(const Run& run, const std::string& line) const {
  if (run.onProgress) run.onProgress(line);
}

// The value is returned as a copy, so it stays valid when a later checkpoint changes the receipts.
std::optional<std::string> RiduzovivClient::saved(const std::string& key) const {
  auto found = setup_.operations->find(key);
  if (found == setup_.operations->end()) return std::nullopt;
  return found->second;
}

std::optional<OrderedJson> RiduzovivClient::savedObject(const std::string& key) const {
  std::optional<std::string> text = saved(key);
  return text ? decodedObject(*text) : std::nullopt;
}

// The response of a "done" receipt whose envelope holds an object: a reply that arrived but
// was not yet taken into use.
std::optional<OrderedJson> RiduzovivClient::doneResponse(const std::string& receiptKey) const {
  std::optional<OrderedJson> receipt = savedObject(receiptKey);
  if (!receipt || receipt->value("state", OrderedJson()) != "done") return std::nullopt;
  const OrderedJson envelope = receipt->value("result", OrderedJson());
  if (!envelope.is_object()) return std::nullopt;
  const OrderedJson response = envelope.value("response", OrderedJson());
  if (!response.is_object()) return std::nullopt;
  return response;
}

// A key the envelope lacks leaves the earlier value standing. Recommendations that are present
// replace the former list and are not merged with it.
void RiduzovivClient::takeEnvelope(const OrderedJson& envelope) {
  if (envelope.contains("usage")) usage_ = envelope["usage"];
  if (envelope.contains("recommendations")) {
    OrderedJson objects = objectsOf(envelope["recommendations"]);
    recommendations_.assign(objects.begin(), objects.end());
  }
}

// Unlike takeEnvelope, this empties the recommendations even when the plan has none, so nothing
// from an earlier report lingers. The topics are rebuilt from the issue titles in plan order.
void RiduzovivClient::takePlanFacts(const OrderedJson& plan) {
  const OrderedJson recommendations = plan.value("recommendations", OrderedJson());
  recommendations_.clear();
  if (recommendations.is_array()) {
    OrderedJson objects = objectsOf(recommendations);
    recommendations_.assign(objects.begin(), objects.end());
  }
  topics_.clear();
  const OrderedJson issues = plan.value("issues", OrderedJson());
  if (!issues.is_array()) return;
  for (const OrderedJson& issue : issues) {
    // Only accepted titles count toward the limit, so an unusable issue does not use up a place.
    if (topics_.size() == kMaxTopics) break;
    const OrderedJson title = issue.is_object() ? issue.value("title", OrderedJson()) : OrderedJson();
    if (!title.is_string()) continue;
    // Length is counted in UTF-16 units and not in bytes. A title of 100 units is kept, while an
    // empty one or one of 101 units is skipped.
    const int units = platform::utf16Length(title.get_ref<const std::string&>());
    if (units >= 1 && units <= 100) topics_.push_back(title.get<std::string>());
  }
}

// The envelope's usage and recommendations are taken over before the caller sees the response. Any
// later assignment to recommendations_ therefore overrides what this reply brought.
Task<OrderedJson> RiduzovivClient::request(OrderedJson request) {
  OrderedJson envelope = co_await transport_->send(std::move(request));
  takeEnvelope(envelope);
  co_return envelope["response"];
}

Task<std::string> RiduzovivClient::run(std::string reportId, std::string journal,
                                       RiduzovivProgress onProgress) {
  // Holds the client alive until the coroutine ends, even if the caller drops its last pointer
  // during a wait.
  auto self = shared_from_this();
  checkSession();
  // This test has to come before the mark below. A refused second call that had already built a
  // RunningMark would clear the first run's mark on its way out.
  if (running_) throw StateError("A report is already running.");
  // The limit counts UTF-16 units, so an emoji outside the basic plane uses two of them.
  if (platform::diroIsBlank(journal) || platform::utf16Length(journal) > kMaxJournalUnits) {
    throw FormatError("Write between 1 and 12,000 characters for this report.");
  }
  // The mark lives in this coroutine's frame, and the co_await in the return below keeps that
  // frame until runSteps has finished or thrown.
  RunningMark mark(running_);
  auto state = std::make_shared<Run>();
  state->reportId = std::move(reportId);
  state->journal = std::move(journal);
  state->onProgress = std::move(onProgress);
  // The ids are copied once, so the plan request and the check of its operations work from the
  // same list.
  state->available = setup_.capabilities.ids();
  co_return co_await runSteps(state);
}

// Each stage first looks for what an earlier attempt left behind and asks for new work only when
// there is none. The reply variable carries the server's view of the run and may be replaced by
// the restore step, so the checks after that step apply to either reply.
Task<std::string> RiduzovivClient::runSteps(std::shared_ptr<Run> run) {
  OrderedJson statusRequest = run->requestOf("status");
  statusRequest["journal"] = run->journal;
  OrderedJson reply = co_await request(std::move(statusRequest));
  if (!reply.is_object()) throw FormatError("Invalid run status.");

  // A finished report is only read back, without any plan or section request. Any completion value
  // other than "partial" counts as complete.
  if (reply.value("state", OrderedJson()) == "completed") {
    completion_ = reply.value("completion", OrderedJson()) == "partial" ? "partial" : "complete";
    std::string text = co_await readReport(run, reply.value("report", OrderedJson()));
    const OrderedJson plan = reply.value("plan", OrderedJson());
    // The plan facts are taken after readReport, because chunk replies can change recommendations_
    // through request. The reply's own list comes last and wins over the plan's.
    if (plan.is_object()) takePlanFacts(plan);
    const OrderedJson recommendations = reply.value("recommendations", OrderedJson());
    if (recommendations.is_array()) {
      OrderedJson objects = objectsOf(recommendations);
      recommendations_.assign(objects.begin(), objects.end());
    }
    checkSession();
    co_return text;
  }

  // What this phone already holds of the run.
  std::optional<OrderedJson> savedPlan = savedObject(run->key("@plan"));
  if (!savedPlan) {
    // The plan reply may have been received without reaching its checkpoint, for example when the
    // app stopped between the two. The receipt is then promoted to "@plan", so the plan need not
    // be requested again.
    if (std::optional<OrderedJson> received = doneResponse(run->key("@request/plan//"))) {
      co_await setup_.checkpoint(run->key("@plan"), received->dump());
      savedPlan = std::move(received);
    }
  }
  const std::optional<platform::UtcTime> createdAt = parsedTime(saved(run->key("@createdAt")));
  const auto now = std::chrono::time_point_cast<std::chrono::microseconds>(clock_->now());
  const bool fresh = reply.value("state", OrderedJson()) == "new";
  // The age matters only when the server has no run of its own to continue. A run begun 23 hours
  // ago may still be restored, while one begun exactly 24 hours ago is refused.
  if (fresh && createdAt && now - *createdAt >= kServerCopyLifetime) {
    throw StateError(
        "The temporary server copy expired. Start a new report; your local journal and evidence "
        "are retained.");
  }
  // The server does not know the run but this phone has its plan, so the plan is sent back instead
  // of being made anew.
  if (fresh && savedPlan) {
    if (!createdAt) {
      throw StateError(
          "The saved run has no verified creation date. Start a new report; existing evidence "
          "is retained.");
    }
    progress(*run, "Restoring your saved report progress…");
    OrderedJson restore = run->requestOf("restore");
    restore["journal"] = run->journal;
    restore["plan"] = *savedPlan;
    // The request carries whole seconds since the epoch. The integer division drops the rest, so
    // 1500 milliseconds become 1.
    restore["createdAt"] =
        std::chrono::duration_cast<std::chrono::milliseconds>(createdAt->time_since_epoch())
            .count() /
        1000;
    OrderedJson restored = co_await request(std::move(restore));
    if (!restored.is_object() || !restored.value("plan", OrderedJson()).is_object()) {
      throw FormatError("Invalid restored run.");
    }
    // From here the restored run stands in for the status reply, so its state and plan decide what
    // happens next.
    reply = std::move(restored);
  }
  // Written once, before any plan is requested, so that a plan saved later has a date to go with
  // it. A resumed run keeps its first date, and its 24 hours do not start over.
  if (!createdAt) co_await setup_.checkpoint(run->key("@createdAt"), platform::formatIsoUtc(now));

  if (reply.value("state", OrderedJson()) == "needs_attention") {
    throw StateError(
        "A previous provider outcome is unknown. This run needs review before paid calls can "
        "resume.");
  }
  const bool replyHasPlan = reply.contains("plan") && !reply["plan"].is_null();
  // Capabilities are needed only to make a plan. A run that already has one can go on without
  // them.
  if (setup_.capabilities.empty() && !replyHasPlan) {
    throw StateError("No Riduzoviv resources are available.");
  }

  progress(*run, "Matching your issues to resources…");
  bool askedForPlan = false;
  if (replyHasPlan) {
    run->plan = reply["plan"];
  } else {
    OrderedJson planRequest = run->requestOf("plan");
    planRequest["journal"] = run->journal;
    planRequest["available"] = run->available;
    planRequest["resourceContext"] = setup_.resourceContext;
    run->plan = co_await request(std::move(planRequest));
    askedForPlan = true;
  }
  // The shape is checked before anything else, because the code below indexes operations, gaps,
  // issues and their fields without testing them again.
  checkRiduzovivPlanShape(run->plan);
  co_await setup_.checkpoint(run->key("@plan"), run->plan.dump());
  checkRiduzovivPlanCoverage(run->plan);
  checkRiduzovivPlanUrgency(run->plan, run->journal);
  takePlanFacts(run->plan);
  // Only a plan requested in this attempt is compared with run->available. A plan from an earlier
  // attempt may have been made from a different set of ids, so nullptr is passed for it.
  checkRiduzovivOperations(run->plan, askedForPlan ? &run->available : nullptr);
  run->calls.assign(run->plan["operations"].begin(), run->plan["operations"].end());
  // A single gap is enough to make the report "partial". The value is set here, before the
  // sections are written, and is not changed later in this run.
  completion_ = run->plan["gaps"].empty() ? "complete" : "partial";
  // The metadata of every call is stored before the contributions are gathered. A call with the id
  // "a1" is stored under "@metadata/a1" within the run.
  for (const OrderedJson& call : run->calls) {
    OrderedJson metadata = {{"capability", call["capability"]},
                            {"issueIds", call["issueIds"]},
                            {"input", call["input"]}};
    co_await setup_.checkpoint(run->key("@metadata/" + call["id"].get<std::string>()),
                               metadata.dump());
  }

  co_await gatherContributions(run);
  checkSession();
  // Sorting by operation id makes localResults independent of the order in which the contributions
  // came in. Arrays keep their order in riduzovivCanonicalJson, so the same results in another
  // order would give a different request digest.
  std::sort(run->contributions.begin(), run->contributions.end(),
            [](const Contribution& a, const Contribution& b) {
              return detail::utf16Less(a.operationId, b.operationId);
            });
  checkSession();
  OrderedJson localResults = OrderedJson::array();
  for (const Contribution& contribution : run->contributions) {
    localResults.push_back({{"operationId", contribution.operationId},
                            {"result", contribution.result},
                            {"status", contribution.status}});
  }

  OrderedJson osContext = co_await osContextFor(run);
  co_await writeSections(run, localResults, osContext);

  progress(*run, "Putting your personal report together…");
  OrderedJson reportRequest = run->requestOf("report");
  reportRequest["localResults"] = localResults;
  reportRequest["format"] = "expanded";
  reportRequest["osContext"] = osContext;
  reportRequest["journal"] = run->journal;
  OrderedJson report = co_await request(std::move(reportRequest));
  std::string text = co_await readReport(run, std::move(report));
  checkSession();
  co_return text;
}

// The first context obtained is stored and reused, so a resumed run sends the same one even if the
// provider would now answer differently. No provider, or a null answer, gives an empty object,
// which is stored as well.
Task<OrderedJson> RiduzovivClient::osContextFor(std::shared_ptr<Run> run) {
  if (std::optional<OrderedJson> frozen = savedObject(run->key("@osContext"))) co_return *frozen;
  OrderedJson context = OrderedJson::object();
  if (setup_.osContext) {
    OrderedJson provided = co_await setup_.osContext();
    if (!provided.is_null()) context = std::move(provided);
  }
  // The provider may have taken a while, so the session is checked before anything is written for
  // this account.
  checkSession();
  co_await setup_.checkpoint(run->key("@osContext"), context.dump());
  co_return context;
}

// Sections are written one after another in plan order, and each is stored before the next is
// requested. After an interruption the finished ones are sent along as savedSection.
Task<void> RiduzovivClient::writeSections(std::shared_ptr<Run> run, OrderedJson localResults,
                                          OrderedJson osContext) {
  for (const OrderedJson& issue : run->plan["issues"]) {
    checkSession();
    const std::string issueId = issue["id"].get<std::string>();
    progress(*run, "Writing the full section for " + issue["title"].get<std::string>() + "…");
    const std::string sectionKey = run->key("@section/" + issueId);
    std::optional<OrderedJson> savedSection = savedObject(sectionKey);
    if (!savedSection) {
      // The same recovery as for the plan: a section that was received but not yet stored is taken
      // from its receipt.
      if (std::optional<OrderedJson> received =
              doneResponse(run->key("@request/section/" + issueId + "/"))) {
        co_await setup_.checkpoint(sectionKey, received->dump());
        savedSection = std::move(received);
      }
    }
    OrderedJson section = run->requestOf("section");
    section["journal"] = run->journal;
    section["localResults"] = localResults;
    section["issueId"] = issueId;
    section["osContext"] = osContext;
    // This field and savedSection are the two that riduzovivRequestDigest leaves out. A section
    // request therefore has the same digest with a saved section as without one.
    section["checkpoint"] = true;
    if (savedSection) section["savedSection"] = *savedSection;
    OrderedJson response = co_await request(std::move(section));
    if (!response.is_object()) continue;  // nothing to keep
    // Both fields are required before storing, since rebuiltReport later reads the section text
    // from this checkpoint.
    if (!response.value("section", OrderedJson()).is_string() ||
        !response.value("note", OrderedJson()).is_string()) {
      throw FormatError("Invalid section checkpoint.");
    }
    co_await setup_.checkpoint(sectionKey, response.dump());
  }
}

// The value is either the text itself or a description of a paged report. A paged report is first
// rebuilt from local sections, which needs no requests. Failing that, its chunks are read in
// order, so three chunks mean requests 0, 1 and 2, and the joined text must match the digest.
Task<std::string> RiduzovivClient::readReport(std::shared_ptr<Run> run, OrderedJson value) {
  auto report = readRiduzovivReportValue(value);
  if (auto* text = std::get_if<std::string>(&report)) co_return *text;
  const RiduzovivPagedReport paged = std::get<RiduzovivPagedReport>(report);
  if (std::optional<std::string> rebuilt = rebuiltReport(*run, paged.recovery, paged.sha256)) {
    co_return *rebuilt;
  }
  std::string text;
  for (int index = 0; index < paged.chunks; ++index) {
    OrderedJson chunkRequest = run->requestOf("read-report");
    chunkRequest["chunk"] = index;
    OrderedJson chunk = co_await request(std::move(chunkRequest));
    text += readRiduzovivReportChunk(chunk, index, paged.chunks);
  }
  // A damaged or incomplete read is never taken for the report.
  if (platform::sha256Hex(text) != paged.sha256) {
    throw FormatError(sentences::kInvalidReport);
  }
  co_return text;
}

// The report rebuilt from the sections this phone saved, when the descriptor offers it and the
// result has the report's digest.
std::optional<std::string> RiduzovivClient::rebuiltReport(const Run& run,
                                                          const OrderedJson& recovery,
                                                          const std::string& digest) const {
  // Every missing or mistyped piece leads to nullopt and not to an error, because readReport can
  // still fetch the chunks.
  if (!recovery.is_object() || !recovery.value("overview", OrderedJson()).is_string() ||
      !recovery.value("actionPlan", OrderedJson()).is_string() ||
      !recovery.value("codexSections", OrderedJson()).is_array()) {
    return std::nullopt;
  }
  std::optional<OrderedJson> plan = savedObject(run.key("@plan"));
  if (!plan || !plan->value("issues", OrderedJson()).is_array()) return std::nullopt;
  // The order is fixed: overview, one part per issue in plan order, the codex sections, then the
  // action plan. A different order would change the digest.
  std::vector<std::string> parts{recovery["overview"].get<std::string>()};
  for (const OrderedJson& issue : (*plan)["issues"]) {
    if (!issue.is_object() || !issue.value("id", OrderedJson()).is_string() ||
        !issue.value("title", OrderedJson()).is_string()) {
      return std::nullopt;
    }
    std::optional<OrderedJson> section =
        savedObject(run.key("@section/" + issue["id"].get<std::string>()));
    if (!section || !section->value("section", OrderedJson()).is_string()) return std::nullopt;
    // The blank line between title and body is part of the hashed text. The title "Sleep" with the
    // section "Rest" becomes "Sleep\n\nRest".
    parts.push_back(issue["title"].get<std::string>() + "\n\n" +
                    (*section)["section"].get<std::string>());
  }
  for (const OrderedJson& codexSection : recovery["codexSections"]) {
    if (!codexSection.is_string()) return std::nullopt;
    parts.push_back(codexSection.get<std::string>());
  }
  parts.push_back(recovery["actionPlan"].get<std::string>());
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += "\n\n";
    text += parts[i];
  }
  // Locally saved sections may differ from those in the server's report. A mismatch just means
  // that the local copy is not used.
  if (platform::sha256Hex(text) != digest) return std::nullopt;
  return text;
}

}  // namespace diro::coordinator
