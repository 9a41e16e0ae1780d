/*
 * Sends the coordinator's requests over HTTP and keeps a saved receipt for each journaled one, so
 * that a call whose outcome is unknown is not sent twice. send() looks up the receipt, writes
 * "started", runs exchange() and then writes "done" or "rejected". exchange() owns one HTTP call
 * with its deadline and size limits, and turns transport failures into the coordinator's errors.
 * StatusFailure carries from exchange() to send() whether the service refused the request, which
 * decides if it may be sent again. Running calls share the triggers_ map, through which abortAll()
 * reaches them.
 */
#include <diro/coordinator/riduzoviv_transport.h>

#include <diro/coordinator/riduzoviv_digest.h>
#include <diro/coordinator/riduzoviv_errors.h>
#include <diro/coordinator/riduzoviv_replies.h>

#include "riduzoviv_text.h"

#include <exception>
#include <optional>

namespace diro::coordinator {
namespace {

using platform::OrderedJson;
using platform::Task;
namespace sentences = riduzoviv_sentences;

// A reply of another status than 200. Refused requests had no effect and may be sent again.
class StatusFailure : public StateError {
 public:
  StatusFailure(int status, bool refused, std::optional<std::string> partialSection)
      : StateError(status == 404 || status == 503 ? sentences::kServiceUnavailable
                                                  : sentences::kBeyondLimits),
        refused_(refused),
        partialSection_(std::move(partialSection)) {}
  bool refused() const { return refused_; }
  const std::optional<std::string>& partialSection() const { return partialSection_; }

 private:
  bool refused_;
  std::optional<std::string> partialSection_;
};

// Sorts a reply into refused or not. A 401 or 404 is refused whatever the body says, and a 422
// only when its body has "retryable" set to the JSON value true. A 500 is not refused, so send()
// reports a journaled request's outcome as unknown.
StatusFailure statusFailureOf(int status, const std::string& body, const OrderedJson& request) {
  OrderedJson decoded = platform::parseOrderedJsonOrDiscarded(body);
  if (decoded.is_discarded()) decoded = nullptr;  // a body that does not decode counts as absent
  const bool retryable = status == 422 && decoded.is_object() &&
                         decoded.value("retryable", OrderedJson()) == true;
  const bool refused = status == 401 || status == 404 || retryable;
  std::optional<std::string> partial;
  // Only a retryable 422 of the section phase can carry a partial section. One that is too long is
  // dropped whole, not cut, and the refusal still stands.
  if (retryable && request.value("phase", "") == "section") {
    const OrderedJson section = decoded.value("partialSection", OrderedJson());
    if (section.is_object()) {
      const OrderedJson text = section.value("section", OrderedJson());
      if (text.is_string() &&
          platform::utf16Length(text.get_ref<const std::string&>()) <=
              RiduzovivTransport::kMaxPartialSectionUnits) {
        partial = text.get<std::string>();
      }
    }
  }
  return StatusFailure(status, refused, std::move(partial));
}

std::string receiptOf(const char* state, const std::string& digest,
                      const OrderedJson* envelope = nullptr) {
  OrderedJson receipt = {{"state", state}, {"digest", digest}};
  if (envelope != nullptr) receipt["result"] = *envelope;
  return receipt.dump();
}

}  // namespace

RiduzovivTransport::RiduzovivTransport(RiduzovivTransportSetup setup) : setup_(std::move(setup)) {
  if (setup_.clock == nullptr) setup_.clock = &platform::systemClock();
}

// Phases not named here are sent without a receipt, and so is a section request whose savedSection
// has a "note".
bool RiduzovivTransport::isJournaled(const OrderedJson& request) {
  const std::string phase = request.value("phase", "");
  if (phase == "section") {
    // A complete saved section only re-establishes what the coordinator already wrote.
    const OrderedJson saved = request.value("savedSection", OrderedJson());
    return !(saved.is_object() && saved.contains("note"));
  }
  return phase == "plan" || phase == "fusion" || phase == "condense" || phase == "report";
}

// An operationId wins over an issueId, and absent parts stay empty. Report "r1", phase "condense",
// operation "op2" and chunk 1003 give "r1/@request/condense/op2/1003", while a plan with none of
// these gives "r1/@request/plan//".
std::string RiduzovivTransport::receiptKey(const OrderedJson& request) {
  std::string a;
  if (request.contains("operationId") && request["operationId"].is_string()) {
    a = request["operationId"].get<std::string>();
  } else if (request.contains("issueId") && request["issueId"].is_string()) {
    a = request["issueId"].get<std::string>();
  }
  std::string b;
  if (request.contains("chunk")) b = request["chunk"].dump();
  return request.value("reportId", "") + "/@request/" + request.value("phase", "") + "/" + a +
         "/" + b;
}

void RiduzovivTransport::abortAll() {
  for (auto& [id, trigger] : triggers_) trigger.cancel();
}

// The session is checked after the wait because it may have ended while the token was being
// fetched.
Task<std::string> RiduzovivTransport::token() {
  std::string token = co_await setup_.idToken();
  setup_.checkSession();
  if (platform::diroIsBlank(token)) throw StateError(sentences::kSignIn);
  co_return token;
}

Task<OrderedJson> RiduzovivTransport::send(OrderedJson request) {
  if (setup_.origin.empty()) throw StateError(sentences::kServiceUnavailable);
  const std::string reportId = request.value("reportId", "");
  if (!isJournaled(request)) {
    setup_.checkSession();
    std::string idToken = co_await token();
    co_return co_await exchange(request, std::move(idToken));
  }

  const std::string key = receiptKey(request);
  // The key names the place of a request and the digest its contents. A receipt with the same key
  // but another digest stops the send, so an answer to older inputs is not returned for new ones.
  const std::string digest = riduzovivRequestDigest(request);
  setup_.checkSession();
  auto saved = setup_.operations->find(key);
  if (saved != setup_.operations->end()) {
    OrderedJson receipt = platform::parseOrderedJsonOrDiscarded(saved->second);
    if (receipt.is_discarded()) receipt = nullptr;
    if (!receipt.is_object() || receipt.value("digest", OrderedJson()) != digest) {
      throw StateError(sentences::kInputsChanged);
    }
    const OrderedJson state = receipt.value("state", OrderedJson());
    // A finished request is answered from its receipt without network use. The stored envelope
    // passes the same check as a fresh reply.
    if (state == "done") {
      OrderedJson envelope = receipt.value("result", OrderedJson());
      checkRiduzovivEnvelope(envelope, reportId);
      co_return envelope;
    }
    // "started" means that no final state was saved after the call began, so the service may
    // already have acted. Only "rejected" goes on to a new attempt.
    if (state == "started") throw RiduzovivOutcomeUnknown();
    if (state != "rejected") throw FormatError(sentences::kInvalidReceipt);
  }

  // The token comes before the "started" receipt. In the other order a failed sign-in would leave
  // a receipt that blocks later attempts.
  std::string idToken = co_await token();
  co_await setup_.checkpoint(key, receiptOf("started", digest));

  std::optional<OrderedJson> envelope;
  // The failure is held here because co_await is not allowed inside a catch handler, and the
  // receipts below must be written before it is rethrown.
  std::exception_ptr failure;
  bool refused = false;
  std::optional<std::string> partialSection;
  try {
    envelope = co_await exchange(request, std::move(idToken));
  } catch (const StatusFailure& status) {
    failure = std::current_exception();
    refused = status.refused();
    partialSection = status.partialSection();
  } catch (...) {
    failure = std::current_exception();
  }
  if (envelope) {
    co_await setup_.checkpoint(key, receiptOf("done", digest, &*envelope));
    co_return std::move(*envelope);
  }
  // The receipt stays "started" here, so a later send with the same key also reports an unknown
  // outcome. Timeouts, cancellations and invalid replies end this way too.
  if (!refused) throw RiduzovivOutcomeUnknown();
  co_await setup_.checkpoint(key, receiptOf("rejected", digest));
  // What the service had finished of the section is saved under the issue's own key, such as
  // "r1/@section/i3", before the refusal is passed on.
  if (partialSection) {
    const OrderedJson section = {{"section", *partialSection}};
    co_await setup_.checkpoint(reportId + "/@section/" + request.value("issueId", std::string()),
                               section.dump());
  }
  std::rethrow_exception(failure);
}

Task<OrderedJson> RiduzovivTransport::exchange(const OrderedJson& request, std::string token) {
  setup_.checkSession();
  const std::string reportId = request.value("reportId", "");

  // The request's own abort trigger, fired by abortAll() or by the deadline, and dropped when
  // the call ends either way.
  const std::uint64_t triggerId = nextTrigger_++;
  platform::CancellationSource abort = triggers_[triggerId];
  struct DropTrigger {
    std::map<std::uint64_t, platform::CancellationSource>& triggers;
    std::uint64_t id;
    ~DropTrigger() { triggers.erase(id); }
  } dropTrigger{triggers_, triggerId};
  // Both abortAll() and the deadline cancel the same trigger. This flag, set before the cancel,
  // lets the handler below tell a timeout from an ended session.
  auto timedOut = std::make_shared<bool>(false);
  platform::TimerHandle deadline = setup_.clock->startTimer(kTimeout, [abort, timedOut]() mutable {
    *timedOut = true;
    abort.cancel();
  });

  platform::HttpRequest http;
  http.method = "POST";
  http.url = setup_.origin + kPath;
  http.headers.set("Content-Type", "application/json");
  http.headers.set("X-Firebase-Auth", token);
  http.body = request.dump();
  http.contentType = "application/json";
  // A redirect is not followed, so it ends as a status other than 200 in statusFailureOf().
  http.followRedirects = false;
  http.timeout = kTimeout;
  http.cancel = abort.token();

  try {
    platform::HttpBodyStream reply = co_await setup_.http->open(std::move(http));
    std::string body;
    if (reply.status() != 200) {
      // What fits of the refusal body; the rest is not read.
      for (;;) {
        std::optional<std::string> piece = co_await reply.readChunk(64 * 1024);
        // A piece that would pass the limit is dropped whole. A body cut short this way usually no
        // longer decodes and then counts as absent, but 401 and 404 are still recognised by
        // status.
        if (!piece || body.size() + piece->size() > kMaxRefusalBytes) break;
        body += *piece;
      }
      throw statusFailureOf(reply.status(), body, request);
    }
    for (;;) {
      std::optional<std::string> piece = co_await reply.readChunk(64 * 1024);
      if (!piece) break;
      setup_.checkSession();
      // The size is tested before the piece is added, so the body never grows past the limit; a
      // reply of exactly kMaxReplyBytes is accepted.
      if (body.size() + piece->size() > kMaxReplyBytes) {
        throw FormatError(sentences::kResponseTooLarge);
      }
      body += *piece;
    }
    OrderedJson envelope = platform::parseOrderedJsonOrDiscarded(body);
    if (envelope.is_discarded()) throw FormatError(sentences::kInvalidResponse);
    checkRiduzovivEnvelope(envelope, reportId);
    co_return envelope;
  } catch (const platform::OperationCancelled&) {
    if (*timedOut) throw RiduzovivTimedOut();
    throw StateError(sentences::kSessionEnded);
  } catch (const platform::HttpError& error) {
    if (error.failure() == platform::HttpFailure::timedOut) throw RiduzovivTimedOut();
    throw StateError(sentences::kServiceUnavailable);
  }
}

}  // namespace diro::coordinator
