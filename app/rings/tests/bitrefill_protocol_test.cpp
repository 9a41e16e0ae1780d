/*
 * Tests how the client reads tool replies, which provider addresses it accepts and how failures
 * are reported. SetUp connects the client first, so the tests start with a grant. Replies are
 * scripted through answerWith for whole responses, addTool for tool results and route for
 * discovery documents. A recurring rule is that a purchase whose reply cannot be obtained or read
 * is reported as an unknown outcome, while the same trouble in a search keeps its own error.
 */
#include "bitrefill_fixture.h"

#include <diro/testing/look_alikes.h>

namespace diro::rings::test {
namespace {

using testing::FakeBitrefillProvider;
using testing::ScriptedResponse;

class BitrefillProtocol : public BitrefillFixture {
 protected:
  void SetUp() override { runUntilComplete(connect(*client_)); }

  // Answers the next tool-endpoint requests with `reply` (its id follows the request's).
  void answerWith(std::function<ScriptedResponse(const Json& rpc)> reply) {
    // The wrapper answers whatever request comes, so the fake's registered tools are bypassed
    // while it is in place. It holds `reply` by value because it is called after answerWith has
    // returned.
    provider_.scriptMcp([reply](const Json& rpc) -> std::optional<ScriptedResponse> {
      return reply(rpc);
    });
  }
};

TEST_F(BitrefillProtocol, DecodesJsonAndEventStreamReplies) {
  // The id 7 is the one passed to decodeReply below, so this is the reply that counts as matching.
  const std::string matching = R"({"jsonrpc":"2.0","id":7,"result":{"ok":true}})";
  const std::string progress = R"({"jsonrpc":"2.0","method":"notifications/progress"})";
  struct Case {
    const char* label;
    std::string body;
    std::string contentType;
    std::string outcome;  // the result as JSON, or the failure's text
  };
  // Builds `count` notifications followed by `last`, so the stream holds count + 1 events: 255
  // gives the 256 that are still accepted, and 256 gives one too many.
  auto events = [](int count, const std::string& last) {
    std::string body;
    for (int i = 0; i < count; ++i) body += "data: {\"jsonrpc\":\"2.0\",\"method\":\"n\"}\n\n";
    return body + "data: " + last + "\n\n";
  };
  // A reply matches on version "2.0" and on the numeric id, so the text "7" does not count.
  // Notifications and [DONE] are passed over, and data lines of one event are joined before
  // parsing. A null error counts as no error. The oversized body is one byte more than 1048576.
  const std::vector<Case> cases = {
      {"plain JSON", matching, "application/json", R"({"ok":true})"},
      {"notification first", "event: message\ndata: " + progress + "\n\ndata: " + matching + "\n\n",
       "text/event-stream", R"({"ok":true})"},
      {"CR LF and data split over lines",
       "data: [DONE]\r\n\r\ndata: {\"jsonrpc\":\"2.0\",\r\ndata:\"id\":7,\"result\":{}}\r\n\r\n",
       "Text/Event-Stream; charset=utf-8", "{}"},
      {"256 events", events(255, matching), "text/event-stream", R"({"ok":true})"},
      {"257 events", events(256, matching), "text/event-stream",
       "BitrefillProtocolException: Too many SSE events"},
      {"no matching id", "data: " + progress + "\n\n", "text/event-stream",
       "BitrefillProtocolException: Mismatched MCP response"},
      {"other id", R"({"jsonrpc":"2.0","id":8,"result":{}})", "application/json",
       "BitrefillProtocolException: Mismatched MCP response"},
      {"id as text", R"({"jsonrpc":"2.0","id":"7","result":{}})", "application/json",
       "BitrefillProtocolException: Mismatched MCP response"},
      {"wrong version", R"({"jsonrpc":"1.0","id":7,"result":{}})", "application/json",
       "BitrefillProtocolException: Mismatched MCP response"},
      {"error member", R"({"jsonrpc":"2.0","id":7,"error":{"code":1}})", "application/json",
       "BitrefillProviderException: rpc_error"},
      {"null error", R"({"jsonrpc":"2.0","id":7,"error":null,"result":{}})", "application/json", "{}"},
      {"result not an object", R"({"jsonrpc":"2.0","id":7,"result":[1]})", "application/json",
       "BitrefillProtocolException: Missing MCP result"},
      {"oversized", std::string(1048577, ' '), "application/json",
       "BitrefillProtocolException: Response exceeds limit"},
  };
  for (const Case& c : cases) {
    std::string outcome;
    try {
      // The result and the failure text go into the same string, so one column of the table can
      // describe both.
      outcome = client_->decodeReply(c.body, c.contentType, 7).dump();
    } catch (const std::exception& error) {
      outcome = error.what();
    }
    EXPECT_EQ(outcome, c.outcome) << c.label;
  }
  // Broken JSON inside an event raises FormatError and is not passed over like a notification.
  EXPECT_THROW(client_->decodeReply("data: {broken\n\n", "text/event-stream", 7), FormatError);
}

TEST_F(BitrefillProtocol, EveryAddressIsPinnedToTheProviderHost) {
  // These differ from the provider's address in host, port, scheme, user part or fragment, one at
  // a time.
  std::vector<std::string> servers = {"https://auth.elsewhere.test", "https://api.bitrefill.com:8443",
                                      "http://api.bitrefill.com", "https://user@api.bitrefill.com",
                                      "https://api.bitrefill.com#frag"};
  for (const std::string& host : diro::testing::lookAlikeHosts("api.bitrefill.com")) servers.push_back("https://" + host);
  for (const std::string& server : servers) {
    // Discovery is kept for a client's life, so each address needs a client that has not fetched
    // it yet.
    auto client = makeClient();
    provider_.server().route(
        "/.well-known/oauth-protected-resource",
        ScriptedResponse::json({{"authorization_servers", {server}}}));
    EXPECT_EQ(failureOf(client->discover()), "BitrefillProtocolException: Untrusted provider endpoint")
        << server;
  }
  provider_.server().route("/.well-known/oauth-protected-resource",
                           ScriptedResponse::json({{"authorization_servers", Json::array()}}));
  EXPECT_EQ(failureOf(makeClient()->discover()),
            "BitrefillProtocolException: Missing authorization server");

  // The server's path /tenant goes after the well-known part of the metadata address, which is why
  // the next route ends in /tenant. The host itself is accepted here, so the failures that follow
  // come from the metadata.
  provider_.server().route(
      "/.well-known/oauth-protected-resource",
      ScriptedResponse::json({{"authorization_servers", {"https://api.bitrefill.com/tenant"}}}));
  // One foreign endpoint is enough to refuse the whole document, even with the other two on the
  // provider's host.
  provider_.server().route("/.well-known/oauth-authorization-server/tenant",
                           ScriptedResponse::json({{"authorization_endpoint", provider_.url("/a")},
                                                   {"token_endpoint", "https://evil.test/token"},
                                                   {"registration_endpoint", provider_.url("/r")}}));
  EXPECT_EQ(failureOf(makeClient()->discover()), "BitrefillProtocolException: Untrusted provider endpoint");
  // The token endpoint is left out here, which is reported as incomplete and not as untrusted.
  provider_.server().route("/.well-known/oauth-authorization-server/tenant",
                           ScriptedResponse::json({{"authorization_endpoint", provider_.url("/a")},
                                                   {"registration_endpoint", provider_.url("/r")}}));
  EXPECT_EQ(failureOf(makeClient()->discover()), "BitrefillProtocolException: Incomplete OAuth discovery");

  // A redirect is a reply like any other failure; its target is never asked.
  ScriptedResponse redirect;
  redirect.status = 302;
  redirect.headers.set("Location", provider_.url("/.well-known/oauth-authorization-server"));
  provider_.server().route("/.well-known/oauth-protected-resource", redirect);
  // Connecting in SetUp has already used this path, so the test compares the count before and
  // after instead of expecting zero.
  const std::size_t before = provider_.server().requestsTo("/.well-known/oauth-authorization-server").size();
  EXPECT_EQ(failureOf(makeClient()->discover()), "BitrefillProviderException: http_error");
  EXPECT_EQ(provider_.server().requestsTo("/.well-known/oauth-authorization-server").size(), before);

  // The body is valid JSON, but discovery needs an object at the top.
  provider_.server().route("/.well-known/oauth-protected-resource",
                           ScriptedResponse::text("[1]", 200, "application/json"));
  EXPECT_EQ(failureOf(makeClient()->discover()), "BitrefillProtocolException: Invalid JSON object");
  // A 401 becomes an authorization failure, unlike the 302 above, which is a plain http_error.
  provider_.server().route("/.well-known/oauth-protected-resource",
                           ScriptedResponse::text("no", 401));
  EXPECT_EQ(failureOf(makeClient()->discover()),
            "BitrefillAuthException: Provider authorization rejected");
}

TEST_F(BitrefillProtocol, ToolCallsOverJsonAndEventStreams) {
  provider_.setEventStream(true);
  auto tools = runUntilComplete(client_->listTools());
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[0]["name"], "buy-products");

  auto call = provider_.server().requestsTo("/mcp").back();
  EXPECT_EQ(call.headers.get("Accept"), "application/json, text/event-stream");
  EXPECT_EQ(call.headers.get("Content-Type"), "application/json");
  EXPECT_FALSE(call.headers.contains("Mcp-Session-Id"));
  EXPECT_EQ(call.json()["method"], "tools/list");
  // Request ids go up by one per request. The first is read from the request because its value is
  // not what matters here.
  const int firstId = call.json()["id"];
  runUntilComplete(client_->listTools());
  EXPECT_EQ(provider_.server().requestsTo("/mcp").back().json()["id"], firstId + 1);

  struct Case {
    const char* label;
    std::string text;
    std::optional<std::string> structured;
  };
  // Text is turned into structured content when it is a JSON object or a TOON table. In the table,
  // [2] is the row count and {id,name} gives the columns, so "p1,Coffee" becomes
  // {"id":"p1","name":"Coffee"}; the quotes keep the comma in "Tea, green" inside one cell. An
  // array or prose leaves structuredContent empty.
  const std::vector<Case> cases = {
      {"JSON object text", R"({"products":[{"id":"p1"}]})", R"({"products":[{"id":"p1"}]})"},
      {"JSON of another kind", "[1,2]", std::nullopt},
      {"TOON text", "products[2]{id,name}:\n  p1,Coffee\n  p2,\"Tea, green\"",
       R"({"products":[{"id":"p1","name":"Coffee"},{"id":"p2","name":"Tea, green"}]})"},
      {"prose", "No products match your search.", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    provider_.addTool("get-product-details",
                      [&](const Json&) { return FakeBitrefillProvider::textResult(c.text); });
    BitrefillToolReply reply = runUntilComplete(client_->callTool("get-product-details", {}));
    // The original text is kept in every case, also when structured content was made from it.
    EXPECT_EQ(reply.text, c.text) << c.label;
    if (c.structured) {
      ASSERT_TRUE(reply.structuredContent) << c.label;
      // Parsing and dumping the expected text evens out spacing but keeps the key order, so the
      // order of fields is checked as well.
      EXPECT_EQ(reply.structuredContent->dump(), OrderedJson::parse(*c.structured).dump()) << c.label;
    } else {
      EXPECT_FALSE(reply.structuredContent) << c.label;
    }
  }

  provider_.addTool("get-balances", [](const Json&) {
    return Json{{"content", {{{"type", "text"}, {"text", "a"}}, {{"type", "image"}}, {{"type", "text"}, {"text", 3}}}}};
  });
  // Three parts give a single line break: besides "a", just one of the other two adds an empty
  // piece. The number 3 is not turned into text.
  EXPECT_EQ(runUntilComplete(client_->callTool("get-balances", {})).text, "a\n");
  provider_.addTool("list-invoices", [](const Json&) { return Json{{"isError", true}}; });
  EXPECT_EQ(failureOf(client_->callTool("list-invoices", {})), "BitrefillProviderException: tool_error");
  EXPECT_EQ(failureOf(client_->callTool("no such tool!", {})),
            "BitrefillProtocolException: Invalid tool name");
  // The letters are all ordinary, so it is the length of 81 that is refused.
  EXPECT_EQ(failureOf(client_->callTool(std::string(81, 'a'), {})),
            "BitrefillProtocolException: Invalid tool name");
}

TEST_F(BitrefillProtocol, EventStreamsWithoutACharsetAreUtf8AndNamedCharsetsAreHonoured) {
  // The content type names no charset, and the accented letter and tick come out right only if the
  // bytes are read as UTF-8.
  answerWith([](const Json& rpc) {
    Json answer = {{"jsonrpc", "2.0"}, {"id", rpc["id"]},
                   {"result", FakeBitrefillProvider::textResult("Café gift ✓")}};
    return ScriptedResponse::text(FakeBitrefillProvider::eventStream({answer}), 200,
                                  "text/event-stream");
  });
  EXPECT_EQ(runUntilComplete(client_->callTool("search-products", {})).text, "Café gift ✓");

  answerWith([](const Json& rpc) {
    // The byte E9 is é in ISO-8859-1 but not valid UTF-8 by itself, so the client has to convert
    // it by the named charset. It is added as an ordinary literal because raw strings do not
    // process escapes.
    std::string body = R"({"jsonrpc":"2.0","id":)" + rpc["id"].dump() +
                       R"(,"result":{"content":[{"type":"text","text":"Caf)" + std::string("\xE9") +
                       R"("}]}})";
    return ScriptedResponse::text(body, 200, "application/json; charset=ISO-8859-1");
  });
  EXPECT_EQ(runUntilComplete(client_->callTool("search-products", {})).text, "Café");
}

TEST_F(BitrefillProtocol, FailuresOfARequestMapByKind) {
  answerWith([](const Json&) { return ScriptedResponse::text("expired", 401); });
  EXPECT_EQ(failureOf(client_->callTool("search-products", {})),
            "BitrefillAuthException: Provider authorization expired");
  // An HTTP error status is a definite answer, so even a purchase reports http_error here and not
  // an unknown outcome.
  answerWith([](const Json&) { return ScriptedResponse::text("busy", 503); });
  EXPECT_EQ(failureOf(client_->callTool("buy-products", {})), "BitrefillProviderException: http_error");

  answerWith([](const Json& rpc) {
    // The text alone fills the limit of 1048576 bytes, and the JSON around it takes the reply
    // over.
    Json answer = {{"jsonrpc", "2.0"}, {"id", rpc["id"]},
                   {"result", FakeBitrefillProvider::textResult(std::string(1048576, 'x'))}};
    return ScriptedResponse::json(answer);
  });
  EXPECT_EQ(failureOf(client_->callTool("search-products", {})),
            "BitrefillProtocolException: Response exceeds limit");
  // The script is still in place, so the purchase gets the same oversized reply. The provider may
  // already have acted on it, so the caller is told to reconcile instead of being given an error
  // that invites a retry.
  EXPECT_EQ(failureOf(client_->callTool("buy-products", {})),
            "Purchase outcome unknown. Reconcile before another purchase.");

  // The size of a request is checked before sending, and the unchanged count proves that nothing
  // went out.
  const std::size_t sent = provider_.server().requestsTo("/mcp").size();
  EXPECT_EQ(failureOf(client_->callTool("search-products", {{"q", std::string(1048576, 'q')}})),
            "BitrefillProtocolException: Request exceeds limit");
  EXPECT_EQ(provider_.server().requestsTo("/mcp").size(), sent);

  answerWith([](const Json& rpc) {
    return ScriptedResponse::json({{"jsonrpc", "2.0"}, {"id", rpc["id"]}, {"error", {{"code", 5}}}});
  });
  // An error in the protocol's own reply is readable and matches the request, so a purchase
  // reports it as it is.
  EXPECT_EQ(failureOf(client_->callTool("buy-products", {})), "BitrefillProviderException: rpc_error");
  provider_.scriptMcp({});
  provider_.setTokenLifetime(3600);
  // The tool list itself is well formed, but without version and id the reply cannot be tied to
  // the request.
  answerWith([](const Json&) {
    return ScriptedResponse::json({{"result", {{"tools", Json::array()}}}});
  });
  EXPECT_EQ(failureOf(client_->listTools()), "BitrefillProtocolException: Mismatched MCP response");
  // The names run from t0 to t100, which makes 101 tools; the list is refused as a whole and not
  // cut short.
  answerWith([](const Json& rpc) {
    Json tools = Json::array();
    for (int i = 0; i < 101; ++i) tools.push_back({{"name", "t" + std::to_string(i)}});
    return ScriptedResponse::json({{"jsonrpc", "2.0"}, {"id", rpc["id"]}, {"result", {{"tools", tools}}}});
  });
  EXPECT_EQ(failureOf(client_->listTools()), "BitrefillProtocolException: Invalid tool list");
}

TEST_F(BitrefillProtocol, ATimedOutPurchaseHasAnUnknownOutcome) {
  // The request time-out runs on real time; it must outlast connecting on a busy machine.
  client_ = makeClient(platform::Milliseconds(3000));
  // The new client starts without a grant, since the one from SetUp belonged to the client it
  // replaced.
  runUntilComplete(connect(*client_));
  answerWith([](const Json&) {
    ScriptedResponse never = ScriptedResponse::json({});
    // The reply is held under a label that is not released until the end of the test, so both
    // calls below run into the time-out.
    never.holdUntil = "never";
    return never;
  });
  EXPECT_EQ(failureOf(client_->callTool("buy-products", {})),
            "Purchase outcome unknown. Reconcile before another purchase.");
  // The same time-out in a search stays an HttpError, because repeating a search buys nothing. It
  // is caught by type so that the kind of failure can be checked.
  try {
    runUntilComplete(client_->callTool("search-products", {}));
    ADD_FAILURE() << "the search did not time out";
  } catch (const platform::HttpError& error) {
    EXPECT_EQ(error.failure(), platform::HttpFailure::timedOut);
  }
  // Lets go of the replies still held for the two requests that timed out.
  provider_.server().release("never");
}

}  // namespace
}  // namespace diro::rings::test
