// Single exchanges with the coordinator: headers, size limits, status rules, receipts and the
// time-out, against the loopback coordinator fake.

#include <diro/coordinator/riduzoviv_errors.h>

#include <gtest/gtest.h>

#include "riduzoviv_harness.h"

namespace diro::coordinator {
namespace {

using platform::OrderedJson;
using platform::runUntilComplete;
using testing::FakeRiduzovivCoordinator;
using testing::RiduzovivHarness;

// Expected for 401, a retryable 422, 500 and a redirect that is not followed.
constexpr const char* kBeyondLimits =
    "This report could not continue within its limits. Your journal is saved.";
// Expected for 404 in both phases, and for 503 or a dropped connection when the request only asks
// for the status.
constexpr const char* kUnavailable =
    "Riduzoviv report service is unavailable. Your journal is saved.";

// Repeating this request reaches the coordinator each time, which the body limit test relies on.
OrderedJson statusRequest() {
  return {{"phase", "status"}, {"reportId", "r1"}, {"journal", "j"}};
}

// A journaled request. Its receipt is kept under "r1/@request/plan//", where the part that holds
// the issueId of a section request is empty.
OrderedJson planRequest() {
  return {{"phase", "plan"}, {"reportId", "r1"}, {"journal", "j"}, {"available", {"tube.search"}},
          {"resourceContext", OrderedJson::object()}};
}

// Takes the request by value and moves that copy into send, so the caller can send the same
// request again. Returns "" on success.
std::string failureOf(RiduzovivTransport& transport, OrderedJson request) {
  try {
    runUntilComplete(transport.send(std::move(request)));
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

TEST(RiduzovivTransport, PostsTheRequestWithTheTokenAndAnswersTheResponse) {
  RiduzovivHarness phone;
  phone.coordinator.answer("status", {{"state", "new"}});
  auto transport = phone.transport();
  const OrderedJson envelope = runUntilComplete(transport->send(statusRequest()));
  EXPECT_EQ(envelope["response"], OrderedJson({{"state", "new"}}));

  ASSERT_EQ(phone.coordinator.requests().size(), 1u);
  // The server's own record is used here because the method, path, headers and exact body text are
  // checked, not just the decoded request.
  const auto& raw = phone.coordinator.server().requests().at(0);
  EXPECT_EQ(raw.method, "POST");
  EXPECT_EQ(raw.path, "/api/v1/riduzoviv");
  EXPECT_EQ(raw.headers.get("Content-Type"), std::optional<std::string>("application/json"));
  EXPECT_EQ(raw.headers.get("X-Firebase-Auth"), std::optional<std::string>("token-1"));
  EXPECT_EQ(raw.body, R"({"phase":"status","reportId":"r1","journal":"j"})");

  // A blank token stops the request before anything is sent.
  phone.token = " ";
  EXPECT_EQ(failureOf(*transport, statusRequest()), "Sign in to use Riduzoviv.");
  EXPECT_EQ(phone.coordinator.requests().size(), 1u);
}

TEST(RiduzovivTransport, ReplyBodyLimit) {
  RiduzovivHarness phone;
  // The size of an envelope around an empty response. A filler of the limit minus this size brings
  // the whole body to exactly the limit, because 'x' needs no escaping in JSON.
  const std::size_t frame = FakeRiduzovivCoordinator::envelope("r1", "").dump().size();
  const std::string fitting(RiduzovivTransport::kMaxReplyBytes - frame, 'x');
  auto transport = phone.transport();

  phone.coordinator.scriptNext("status", FakeRiduzovivCoordinator::reply(
                                             FakeRiduzovivCoordinator::envelope("r1", fitting)));
  EXPECT_EQ(runUntilComplete(transport->send(statusRequest()))["response"], fitting);

  // One more character makes the body one byte too long, so the limit counts the whole envelope
  // and not just the response.
  phone.coordinator.scriptNext("status", FakeRiduzovivCoordinator::reply(
                                             FakeRiduzovivCoordinator::envelope("r1", fitting + "x")));
  EXPECT_EQ(failureOf(*transport, statusRequest()), "Report response is too large.");

  // Malformed bodies are refused like a bad envelope.
  diro::testing::ScriptedResponse malformed =
      diro::testing::ScriptedResponse::text("{\"reportId\":\"r1\",\"response\":\"\xFF\"}");
  // The byte 0xFF cannot occur in UTF-8, so this body is refused although its quotes and braces
  // match.
  phone.coordinator.scriptNext("status", malformed);
  EXPECT_EQ(failureOf(*transport, statusRequest()), "Invalid Riduzoviv response.");
}

// For a plan, only a clear refusal (401, 404, or 422 with retryable set to true) marks the receipt
// "rejected". After the other plan failures here the coordinator may have acted on the request, so
// the receipt stays "started" and the outcome is reported as unknown. A status request has no such
// doubt and gets a plain failure.
TEST(RiduzovivTransport, StatusRulesAndReceipts) {
  struct Case {
    const char* name;
    OrderedJson request;
    diro::testing::ScriptedResponse reply;
    std::string failure;
    const char* receipt;  // the plan receipt's state afterwards ("" none)
  };
  auto refusal = FakeRiduzovivCoordinator::refusal;
  diro::testing::ScriptedResponse redirect = refusal(302, nullptr);
  redirect.headers.set("Location", "https://chat.example.test/api/v1/riduzoviv");
  diro::testing::ScriptedResponse dropped;
  dropped.dropConnection = true;
  const std::string unknown = RiduzovivOutcomeUnknown::kMessage;
  // retryable counts only as a boolean, so the text "true" leaves the outcome unknown. In the size
  // cases, a pad of 262,000 leaves 144 bytes for the rest of the body, enough for the retryable
  // member; a pad of 262,144 fills the limit by itself, so the member lies beyond it.
  const Case cases[] = {
      {"status 503", statusRequest(), refusal(503, nullptr), kUnavailable, ""},
      {"status 404", statusRequest(), refusal(404, nullptr), kUnavailable, ""},
      {"status 500", statusRequest(), refusal(500, {{"detail", "boom"}}), kBeyondLimits, ""},
      {"status redirect is not followed", statusRequest(), redirect, kBeyondLimits, ""},
      {"status dropped", statusRequest(), dropped, kUnavailable, ""},
      {"plan 401 is refused", planRequest(), refusal(401, nullptr), kBeyondLimits, "rejected"},
      {"plan 404 is refused", planRequest(), refusal(404, nullptr), kUnavailable, "rejected"},
      {"plan 422 retryable is refused", planRequest(), refusal(422, {{"retryable", true}}), kBeyondLimits,
       "rejected"},
      {"plan 422 not retryable", planRequest(), refusal(422, {{"retryable", "true"}}), unknown, "started"},
      {"plan 503", planRequest(), refusal(503, nullptr), unknown, "started"},
      {"plan 422 retryable within 262,144 bytes", planRequest(),
       refusal(422, {{"pad", std::string(262000, 'p')}, {"retryable", true}}), kBeyondLimits, "rejected"},
      {"plan 422 whose refusal lies past 262,144 bytes", planRequest(),
       refusal(422, {{"pad", std::string(262144, 'p')}, {"retryable", true}}), unknown, "started"},
      {"plan dropped", planRequest(), dropped, unknown, "started"},
      {"plan with a bad envelope",
       planRequest(), FakeRiduzovivCoordinator::reply({{"reportId", "r1"}, {"reservedMicrodollars", 1}}),
       unknown, "started"},
  };
  for (const Case& c : cases) {
    // A new harness for each case keeps receipts, scripted replies and request counts apart.
    RiduzovivHarness phone;
    auto transport = phone.transport();
    phone.coordinator.scriptNext(c.request["phase"], c.reply);
    EXPECT_EQ(failureOf(*transport, c.request), c.failure) << c.name;
    EXPECT_EQ(phone.requestState("r1/@request/plan//"), c.receipt) << c.name;
    // Exactly one request also shows that a failed exchange is not repeated automatically.
    EXPECT_EQ(phone.coordinator.requests().size(), 1u) << c.name;
  }
}

TEST(RiduzovivTransport, JournaledRequestsFollowTheirReceipts) {
  RiduzovivHarness phone;
  auto transport = phone.transport();
  // A refusal marks the receipt "rejected", which is what lets the same plan be sent again below.
  phone.coordinator.scriptNext("plan", FakeRiduzovivCoordinator::refusal(401));
  EXPECT_EQ(failureOf(*transport, planRequest()), kBeyondLimits);

  // Refused: sent again, then answered from the saved envelope without a token or a request.
  phone.coordinator.answer("plan", {{"operations", OrderedJson::array()}}, {{"usage", {{"calls", 1}}}});
  EXPECT_EQ(runUntilComplete(transport->send(planRequest()))["usage"], OrderedJson({{"calls", 1}}));
  const int tokens = phone.tokenRequests;
  EXPECT_EQ(runUntilComplete(transport->send(planRequest()))["usage"], OrderedJson({{"calls", 1}}));
  EXPECT_EQ(phone.tokenRequests, tokens);
  // The two requests are the refused one and the answered one; the third send added none.
  EXPECT_EQ(phone.coordinator.requestsOf("plan").size(), 2u);

  // Other inputs under the same key can never be answered from it.
  OrderedJson changed = planRequest();
  // The journal text is not part of the receipt's key, so the changed request finds the old
  // receipt, and its different inputs must be noticed before the saved answer is used.
  changed["journal"] = "another journal";
  EXPECT_EQ(failureOf(*transport, changed), "Saved request inputs changed. Existing work is retained.");

  // A receipt of an unknown state is refused.
  const OrderedJson odd = {{"state", "paused"}, {"digest", OrderedJson::parse(*phone.receipt("r1/@request/plan//"))["digest"]}};
  (*phone.store->operations())["r1/@request/plan//"] = odd.dump();
  // The forged receipt keeps the original digest, so the inputs still match and the state "paused"
  // is the only reason left to refuse it.
  EXPECT_EQ(failureOf(*transport, planRequest()), "Invalid saved request receipt.");
}

// Both phases get the same refusal body and issueId, but only the section phase stores the partial
// text. It goes under its own "@section" key, apart from the request receipt, which becomes
// "rejected" in both.
TEST(RiduzovivTransport, RefusedSectionKeepsItsPartialText) {
  const OrderedJson refusalBody = {{"retryable", true}, {"partialSection", {{"section", "So far"}}}};
  for (const char* phase : {"section", "report"}) {
    RiduzovivHarness phone;
    auto transport = phone.transport();
    OrderedJson request = {{"phase", phase}, {"reportId", "r1"}, {"journal", "j"}, {"issueId", "i1"}};
    phone.coordinator.scriptNext(phase, FakeRiduzovivCoordinator::refusal(422, refusalBody));
    EXPECT_EQ(failureOf(*transport, request), kBeyondLimits) << phase;
    EXPECT_EQ(phone.requestState(std::string("r1/@request/") + phase + "/i1/"), "rejected") << phase;
    // Converting to std::string makes this compare the characters and not two pointers.
    if (phase == std::string("section")) {
      EXPECT_EQ(phone.receipt("r1/@section/i1"), std::optional<std::string>(R"({"section":"So far"})"));
    } else {
      EXPECT_EQ(phone.receipt("r1/@section/i1"), std::nullopt);
    }
  }
}

// The limit includes 64,000 itself. The text is plain ASCII, so its length is the same counted in
// bytes or in characters.
TEST(RiduzovivTransport, PartialSectionsUpTo64000Units) {
  for (int units : {64000, 64001}) {
    RiduzovivHarness phone;
    auto transport = phone.transport();
    const std::string partial(static_cast<std::size_t>(units), 's');
    phone.coordinator.scriptNext(
        "section", FakeRiduzovivCoordinator::refusal(422, {{"retryable", true}, {"partialSection", {{"section", partial}}}}));
    OrderedJson request = {{"phase", "section"}, {"reportId", "r1"}, {"issueId", "i1"}, {"checkpoint", true}};
    // The failure is the same on both sides of the limit: a partial text that is too long is left
    // out without changing how the refusal is reported.
    EXPECT_EQ(failureOf(*transport, request), kBeyondLimits) << units;
    EXPECT_EQ(phone.receipt("r1/@section/i1").has_value(), units == 64000) << units;
  }
}

TEST(RiduzovivTransport, TimesOutAfterFiveMinutesOnTheClock) {
  RiduzovivHarness phone;
  auto transport = phone.transport();
  phone.coordinator.answer("status", {{"state", "new"}});
  phone.coordinator.holdNext("status");
  auto waiting = testing::start(transport->send(statusRequest()));
  // The clock may move only once the request has reached the coordinator; moved earlier, it could
  // run ahead of the start of the time-out.
  ASSERT_TRUE(testing::pumpUntil([&] { return phone.coordinator.heldCount("status") == 1; }));
  // Stops one millisecond short: of five minutes, or 300,000 ms, 299,999 have passed and the
  // request must still be waiting.
  phone.clock.advance(RiduzovivTransport::kTimeout - platform::Milliseconds(1));
  // The condition is never true, so the loop runs for the full 20 ms of real time and a time-out
  // that fired too early would show up in the next check.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(20));
  EXPECT_FALSE(waiting->done);
  phone.clock.advance(platform::Milliseconds(1));
  ASSERT_TRUE(testing::pumpUntil([&] { return waiting->done; }));
  EXPECT_EQ(waiting->failure, "Report request timed out. Reopen the saved run to check it.");
  // The time-out also closes the connection, so the held request does not stay open at the
  // coordinator.
  EXPECT_TRUE(testing::pumpUntil([&] { return phone.coordinator.server().requestsClosedBeforeAnswer() == 1; }));
}

TEST(RiduzovivTransport, AbortEndsEveryRequestInFlight) {
  RiduzovivHarness phone;
  auto transport = phone.transport();
  phone.coordinator.answer("status", {{"state", "new"}});
  // Each call holds a single request, so two are needed to keep both sends waiting.
  phone.coordinator.holdNext("status");
  phone.coordinator.holdNext("status");
  auto first = testing::start(transport->send(statusRequest()));
  auto second = testing::start(transport->send(statusRequest()));
  ASSERT_TRUE(testing::pumpUntil([&] { return phone.coordinator.heldCount("status") == 2; }));
  // The account changes before abortAll runs, as when another user signs in while requests are
  // open.
  phone.signedIn = "user-2";
  transport->abortAll();
  // One abortAll must end both sends; neither is answered by the coordinator, which still holds
  // them.
  ASSERT_TRUE(testing::pumpUntil([&] { return first->done && second->done; }));
  EXPECT_EQ(first->failure, "Your Riduzoviv session ended. Reopen it to continue.");
  EXPECT_EQ(second->failure, "Your Riduzoviv session ended. Reopen it to continue.");
}

}  // namespace
}  // namespace diro::coordinator
