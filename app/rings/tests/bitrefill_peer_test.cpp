/*
 * Checks the client against a separate tool-protocol server: the provider fake still handles the
 * connection, then forwards tool requests to the peer. The same listing and calls run once with
 * JSON replies and once with event streams.
 */
#include "bitrefill_fixture.h"

#include <diro/testing/provider_tool_peer.h>

namespace diro::rings::test {
namespace {

// The tool protocol's own server transport answers the client's requests, as JSON and as
// event streams, with no handshake and no session.
TEST_F(BitrefillFixture, TheProtocolsOwnServerAnswersListingsAndCalls) {
  testing::ProviderToolPeer peer;
  runUntilComplete(connect(*client_));
  for (bool eventStream : {false, true}) {
    provider_.forwardToolsTo(peer.port(), eventStream);
    std::vector<OrderedJson> tools = runUntilComplete(client_->listTools());
    ASSERT_EQ(tools.size(), 2u) << eventStream;
    // The fixture's own fake lists buy-products first, so this name also shows that the peer
    // answered.
    EXPECT_EQ(tools[0]["name"], "search-products");

    BitrefillToolReply search =
        runUntilComplete(client_->callTool("search-products", {{"query", "coffee"}}));
    ASSERT_TRUE(search.structuredContent) << eventStream;
    EXPECT_EQ((*search.structuredContent)["query"], "coffee");
    EXPECT_EQ((*search.structuredContent)["products"][0]["name"], "Café card") << eventStream;

    BitrefillToolReply balances = runUntilComplete(client_->callTool("get-balances", OrderedJson::object()));
    ASSERT_TRUE(balances.structuredContent) << eventStream;
    // Comparing the dumped text checks key order and number form too: currency stays before
    // amount, and 3 does not become 3.0.
    EXPECT_EQ(balances.structuredContent->dump(),
              R"({"balances":[{"currency":"USD","amount":12.5},{"currency":"EUR","amount":3}]})");
  }
  const auto last = provider_.server().requestsTo("/mcp").back();
  EXPECT_EQ(last.headers.get("Content-Type"), "application/json");
}

}  // namespace
}  // namespace diro::rings::test
