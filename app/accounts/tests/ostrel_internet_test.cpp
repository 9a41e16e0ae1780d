// Website questions: the input limits, a complete reply read back whole, the reply refusals,
// the website-link check and the refusal sentences by status.

#include "ostrel_transport_fixture.h"

#include <diro/accounts/ostrel_internet_reply.h>

namespace diro::accounts::testing {
namespace {

using namespace std::chrono_literals;
using diro::testing::FakeOstrelBackend;
using diro::testing::kOstrelInternetPath;
using Edit = std::function<void(OrderedJson&, const OrderedJson&)>;

using OstrelInternetTest = OstrelTransportFixture;

// A question that passes the input checks; the tests change one thing in it at a time, so a
// refusal can be traced to that change.
OrderedJson question(const std::string& input) {
  return {{"protocol", "ostrel.internet.v2"}, {"requestId", "riduzoviv-1"}, {"mode", "question"},
          {"input", input}, {"url", nullptr}, {"history", OrderedJson::array()},
          {"ul", {{"excerpts", OrderedJson::array()}}}, {"zazev", {{"enabled", false}}}};
}

TEST_F(OstrelInternetTest, ChecksTheInputBeforeAnyRequest) {
  // Four inputs that can't be asked: one character too many, only white space, no input member,
  // and an input that is a number.
  for (OrderedJson refused : {question(std::string(4001, 'a')), question(" \t"), OrderedJson{{"requestId", "r"}},
                              OrderedJson{{"input", 7}}}) {
    EXPECT_EQ(failureOf(transport_->sendInternet(refused)), "Invalid website question.") << refused.dump().substr(0, 40);
  }
  OrderedJson padded = question("ark");
  // The filler alone has 98,304 bytes, the whole budget of 96 KiB, so the object around it is sure
  // to exceed it.
  padded["filler"] = std::string(98304, 'f');
  EXPECT_EQ(failureOf(transport_->sendInternet(padded)), "Ostrel payload exceeds its byte budget.");
  // No token was fetched, so these checks come before the transport does any other work for the
  // question.
  EXPECT_EQ(tokenFetches_, 0);
  EXPECT_EQ(backend_.requestCount(kOstrelInternetPath), 0u);

  // "é" takes two bytes in UTF-8: the text has 3,999 + 2 = 4,001 bytes but 4,000 characters. That
  // it passes shows that the limit counts characters.
  const std::string longest = std::string(3999, 'a') + "é";
  EXPECT_EQ(failureOf(transport_->sendInternet(question(longest))), "");
  EXPECT_EQ(backend_.requestBodies(kOstrelInternetPath).at(0)["input"], longest);
}

TEST_F(OstrelInternetTest, TheBudgetHoldsAgainOnceTheContextIsAdded) {
  OrderedJson nearlyFull = question("ark");
  // The empty filler goes in before the size is taken, so its name, quotes and comma are already
  // counted in room.
  nearlyFull["filler"] = "";
  const std::size_t room = 98304 - nearlyFull.dump().size();
  // An "f" needs no escape and adds one byte, so the object comes out at exactly 98,304 bytes.
  nearlyFull["filler"] = std::string(room, 'f');
  ASSERT_EQ(nearlyFull.dump().size(), 98304u);
  // The question fills the budget without exceeding it and passes the first check; the
  // local_context member added afterwards takes it over.
  EXPECT_EQ(failureOf(transport_->sendInternet(nearlyFull)), "Ostrel payload exceeds its byte budget.");
  // The one fetch shows that the refusal came later than in the test above, where the count stayed
  // 0, but still before the post.
  EXPECT_EQ(tokenFetches_, 1);
  EXPECT_EQ(backend_.requestCount(kOstrelInternetPath), 0u);
}

TEST_F(OstrelInternetTest, AddsTheLocalContextAndReadsACompleteReplyWhole) {
  OstrelInternetReply reply = platform::runUntilComplete(transport_->sendInternet(question("ark size")));

  const OrderedJson sent = backend_.requestBodies(kOstrelInternetPath).at(0);
  OrderedJson expected = question("ark size");
  // The context is added as the last member and the rest goes out as it was given; comparing the
  // dumps checks that order too.
  expected["local_context"] = {{"mode", "internet"}};
  EXPECT_EQ(sent.dump(), expected.dump());
  EXPECT_EQ(backend_.requests(kOstrelInternetPath).at(0).headers.get("X-Firebase-Auth"), "token-alice");

  EXPECT_EQ(reply.requestId, "riduzoviv-1");
  EXPECT_EQ(reply.answer, "The ark was three hundred cubits long.");
  ASSERT_EQ(reply.results.size(), 1u);
  const OstrelWebsiteCard& card = reply.results[0];
  EXPECT_EQ(card.title, "Ark dimensions");
  EXPECT_EQ(card.url.url, "https://www.example.org/ark?size=300");
  EXPECT_EQ(card.domain, "www.example.org");
  EXPECT_EQ(card.summary, "Three hundred cubits long.");
  EXPECT_EQ(card.why, "It measures the ark.");
  EXPECT_EQ(card.thumbnailId, "thumbnail_0123456789abcdef");
  ASSERT_EQ(reply.citations.size(), 1u);
  EXPECT_EQ(reply.citations[0].title, "Ark dimensions");
  EXPECT_EQ(reply.suggestions, std::vector<std::string>{"How wide was it?"});
  ASSERT_EQ(reply.images.size(), 1u);
  EXPECT_EQ(reply.images[0].alt, "A drawing of the ark");
  // The session may be absent from a reply, so it is checked before it is read through.
  ASSERT_TRUE(reply.siteSession);
  EXPECT_EQ(reply.siteSession->id, "site_session_0123456789ab");
  EXPECT_EQ(reply.siteSession->url.url, "https://www.example.org/");

  // Without an internet selector the standard one gives the context; with neither, none.
  DiroOstrelTransport::Providers standard = providers();
  // This transport and the next write to the same backend, so their bodies follow the first one at
  // indexes 1 and 2.
  standard.internetContext = nullptr;
  platform::runUntilComplete(makeTransport(standard)->sendInternet(question("ark")));
  EXPECT_EQ(backend_.requestBodies(kOstrelInternetPath).at(1)["local_context"]["mode"], "standard");
  standard.localContext = nullptr;
  platform::runUntilComplete(makeTransport(standard)->sendInternet(question("ark")));
  // With no selector at all the member is left out, not sent as null.
  EXPECT_FALSE(backend_.requestBodies(kOstrelInternetPath).at(2).contains("local_context"));
}

TEST_F(OstrelInternetTest, RefusesRepliesOutsideTheirRules) {
  auto card = [](const char* member, OrderedJson value) {
    // Member and value are captured by copy because the edit runs only when the backend answers,
    // long after this call has returned.
    return Edit([member, value](OrderedJson& r, const OrderedJson&) { r["results"][0][member] = value; });
  };
  auto link = [card](const char* url) { return card("url", url); };
  struct Case {
    const char* name;
    Edit edit;
    const char* failure;
  };
  const Case cases[] = {
      {"a twelfth member", [](OrderedJson& r, const OrderedJson&) { r["extra"] = 1; }, "Invalid website response."},
      {"no warnings", [](OrderedJson& r, const OrderedJson&) { r.erase("warnings"); }, "Invalid website response."},
      {"other protocol", [](OrderedJson& r, const OrderedJson&) { r["protocol"] = "ostrel.internet.v1"; }, "Invalid website response."},
      {"unknown status", [](OrderedJson& r, const OrderedJson&) { r["status"] = "done"; }, "Invalid website response."},
      {"blank answer", [](OrderedJson& r, const OrderedJson&) { r["answer"] = "  "; }, "Empty website answer."},
      {"seven cards", [](OrderedJson& r, const OrderedJson&) { for (int i = 0; i < 6; ++i) r["results"].push_back(r["results"][0]); }, "Invalid website response."},
      {"long suggestion", [](OrderedJson& r, const OrderedJson&) { r["suggestions"][0] = std::string(241, 's'); }, "Invalid website response."},
      {"a parent domain", card("domain", "example.org"), "Website domain mismatch."},
      {"image id of 21", card("thumbnailId", std::string(21, 'i')), "Invalid image identifier."},
      {"image id of 65", card("thumbnailId", std::string(65, 'i')), "Invalid website response."},
      {"http link", link("http://www.example.org/ark"), "Invalid website link."},
      {"another port", link("https://www.example.org:8443/ark"), "Invalid website link."},
      {"a user", link("https://ada@www.example.org/ark"), "Invalid website link."},
      {".local host", link("https://printer.local/ark"), "Invalid website link."},
      {"127.0.0.1", link("https://127.0.0.1/ark"), "Invalid website link."},
      {"10.0.0.1", link("https://10.0.0.1/ark"), "Invalid website link."},
      {"citation link", [](OrderedJson& r, const OrderedJson&) { r["citations"][0]["url"] = "https://intranet/x"; }, "Invalid website link."},
      {"site session id", [](OrderedJson& r, const OrderedJson&) { r["siteSession"]["id"] = "short"; }, "Invalid image identifier."},
      {"reply for another request", [](OrderedJson& r, const OrderedJson&) { r["requestId"] = "riduzoviv-2"; }, "Website response mismatch."},
  };
  for (const Case& c : cases) {
    // The question always has the id "riduzoviv-1", so in the last case the changed id
    // "riduzoviv-2" is the only thing wrong with the reply.
    backend_.scriptNext(kOstrelInternetPath, {.edit = c.edit});
    EXPECT_EQ(failureOf(transport_->sendInternet(question("ark"))), c.failure) << c.name;
  }
}

TEST_F(OstrelInternetTest, RefusalsGiveOneSentencePerStatus) {
  // The fallback for a status without a sentence of its own, and for a 409 that doesn't carry the
  // expired code.
  const std::string generic = "Ostrel Internet could not complete this website request. Reset Ostrel and try again.";
  struct Case {
    int status;
    std::optional<std::string> body;
    std::string message;
  };
  // For 409 the body decides: the code must stand in an object under "error", so the same text
  // directly as "error" gives the general sentence. For 502 and 504 the status is enough, and a
  // body that is no JSON does no harm.
  const Case cases[] = {
      {401, std::nullopt, "Ostrel Internet could not verify your sign-in. Sign in again and retry."},
      {403, std::nullopt, "Ostrel Internet could not verify your sign-in. Sign in again and retry."},
      {409, R"({"error":{"code":"site_session_expired"}})", "This website session expired. Reset Ostrel and open the website again."},
      {409, R"({"error":{"code":"other"}})", generic},
      {409, R"({"error":"site_session_expired"})", generic},
      {429, std::nullopt, "Ostrel Internet is busy or at its request limit. Please wait a minute and try again."},
      {502, "<html>bad gateway</html>", "Ostrel Internet is temporarily unavailable. Please try again shortly."},
      {503, std::nullopt, "Ostrel Internet is temporarily unavailable. Please try again shortly."},
      {504, "not json", "Ostrel Internet took too long. Reset Ostrel and try again."},
      {500, std::nullopt, generic},
  };
  for (const Case& c : cases) {
    // Cases without a body of their own answer with an empty object.
    backend_.scriptNext(kOstrelInternetPath, {.status = c.status, .body = c.body.value_or("{}")});
    try {
      platform::runUntilComplete(transport_->sendInternet(question("ark")));
      // This only records the failure and throws nothing, so the remaining statuses are still
      // tried.
      ADD_FAILURE() << c.status << " accepted";
    } catch (const OstrelInternetFailure& failure) {
      EXPECT_EQ(failure.what(), c.message) << c.status;
      // The failure carries the status beside its sentence, so a caller can tell 401 from 403
      // although their sentences are the same.
      EXPECT_EQ(failure.status(), c.status);
    }
  }
  backend_.scriptNext(kOstrelInternetPath, {.status = 409, .paddedTo = 262145});
  // The byte budget comes before the status: an oversized 409 gives the budget's sentence, not one
  // of those above.
  EXPECT_EQ(failureOf(transport_->sendInternet(question("ark"))), "API payload exceeds its byte budget.");
  token_ = "";
  // A missing token has its own sentence here, unlike on the conqueror path.
  EXPECT_EQ(failureOf(transport_->sendInternet(question("ark"))), "Phone identity unavailable.");
}

TEST_F(OstrelInternetTest, ARequestWithoutAnIdNeverMatches) {
  // The route answers with a complete reply under a fixed id, whatever the request carries.
  backend_.addRoute(kOstrelInternetPath, diro::testing::JsonRoute{.answer = [](const OrderedJson& request) {
                      OrderedJson reply = FakeOstrelBackend::completeInternetReply(request);
                      // With a proper id in the reply, only the comparison with the request's
                      // missing id is left to refuse it.
                      reply["requestId"] = "riduzoviv-1";
                      return reply;
                    }});
  OrderedJson withoutId = question("ark");
  withoutId.erase("requestId");
  EXPECT_EQ(failureOf(transport_->sendInternet(withoutId)), "Website response mismatch.");
}

TEST_F(OstrelInternetTest, ACancelWhileTheContextIsPreparedFailsAtOnceAndPostsNothing) {
  contextGate_.emplace();
  auto asked = watchTask(transport_->sendInternet(question("ark")));
  // The context selector notes nothing when it is called, so there is no sign to wait for; the two
  // settles give the question time to reach the gate.
  settle();
  settle();
  transport_->cancelInternet();
  // The question ends while the selector is still held at the gate.
  ASSERT_TRUE(finishes(asked));
  EXPECT_EQ(asked->error, "API request cancelled.");
  // The selector is let go only after the cancel, and the settles give a late post the chance to
  // show.
  contextGate_->complete();
  settle();
  settle();
  EXPECT_EQ(backend_.requestCount(kOstrelInternetPath), 0u);
}

TEST(OstrelWebsiteUrlTest, AcceptsOnlyPublicHttpsLinks) {
  struct Case {
    std::string url;
    bool accepted;
  };
  const Case cases[] = {
      {"https://www.example.org/a?b=c#d", true},
      {"https://www.example.org:443/", true},
      {"https://WWW.Example.org/", true},
      {"https://93.184.216.34/", true},
      {"https://www.example.org/" + std::string(4072, 'p'), true},  // 4,096 characters
      {"https://www.example.org/" + std::string(4073, 'p'), false},
      {"https://www.example.org/a b", false},
      {"https://www.example.org/a\\b", false},
      {"https://www.example.org/\u00a0", false},
      {"https://localhost/", false},
      {"https://printer.LOCAL/", false},
      {"https://192.168.1.20/", false},
      {"https://172.16.0.1/", false},
      {"https://169.254.10.1/", false},
      {"https://0.0.0.0/", false},
      {"https://127.0.0.2/", false},
      {"https://[fd00::1.2.3.4]/", false},
      {"https://[fe80::1.2.3.4]/", false},
      {"https:www.example.org", false},
      {"", false},
  };
  for (const Case& c : cases) {
    bool accepted = true;
    try {
      OstrelWebsiteUri uri = ostrelWebsiteUrl(c.url);
      // An accepted link keeps its text exactly, capitals included.
      EXPECT_EQ(uri.url, c.url);
    } catch (const FormatError& error) {
      accepted = false;
      EXPECT_STREQ(error.what(), "Invalid website link.");
    }
    // The message shows 60 characters at most, as two of the links have over 4,000.
    EXPECT_EQ(accepted, c.accepted) << c.url.substr(0, 60);
  }
  // Only the host is put into lower case, so that it can be compared with a domain.
  EXPECT_EQ(ostrelWebsiteUrl(std::string("https://WWW.Example.org/")).host, "www.example.org");
  // The check also takes a JSON value as it stands in a reply, and one that isn't a string is
  // refused like a bad link.
  EXPECT_THROW(ostrelWebsiteUrl(OrderedJson(5)), FormatError);
  // 64 characters is the longest id; the 65 in the reply test above are refused.
  EXPECT_EQ(ostrelImageId(OrderedJson(std::string(64, 'a'))), std::string(64, 'a'));
  // Hyphens and underscores are allowed in an id.
  EXPECT_EQ(ostrelImageId(OrderedJson("abcdefghij-klmnopqrs_12")), "abcdefghij-klmnopqrs_12");
}

}  // namespace
}  // namespace diro::accounts::testing
