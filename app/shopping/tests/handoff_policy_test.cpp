// The merchant handoff: the addresses build() makes and refuses, the addresses validate()
// approves and refuses (one table each), and the handoff record the shop screen sends.

#include <diro/platform/errors.h>
#include <diro/shopping/shop_handoff.h>
#include <diro/shopping/walmart_handoff_policy.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace diro::shopping {
namespace {

// Expected addresses take their host from the policy itself, so these tables pin the scheme, path
// and query but not the value of the host.
const std::string kBase = "https://" + WalmartHandoffPolicy::merchantHost();

// What `step` gave, or "error: " and its message.
std::string outcomeOf(const std::function<std::string()>& step) {
  // ArgumentError is caught first because its message() is compared here, while other exceptions
  // give what(). Successes and refusals share one string, and the "error: " prefix keeps them
  // apart, so one comparison covers both.
  try {
    return step();
  } catch (const ArgumentError& error) {
    return "error: " + error.message();
  } catch (const std::exception& error) {
    return "error: " + std::string(error.what());
  }
}

TEST(WalmartHandoffPolicy, BuildsOnlyApprovedAddresses) {
  struct Case {
    WalmartHandoffKind kind;
    std::optional<std::string> query;
    std::string expected;
  };
  const std::string required = std::string("error: ") + kWalmartSearchQueryRequired;
  // Outer spaces are trimmed and inner runs become one plus sign, but a tab or line break refuses
  // the query instead of being folded. The 256 limit applies after trimming: 256 letters with a
  // space on each side are 258 characters and still pass. Reserved characters and the UTF-8 bytes
  // of an accented letter are percent-encoded. A query on a kind other than search is refused, not
  // ignored.
  const Case cases[] = {
      {WalmartHandoffKind::search, "  warm   winter coat ", kBase + "/search?q=warm+winter+coat"},
      {WalmartHandoffKind::search, "caf\xC3\xA9 & tea/2", kBase + "/search?q=caf%C3%A9+%26+tea%2F2"},
      {WalmartHandoffKind::search, "warm\tcoat", required},
      {WalmartHandoffKind::search, "warm\ncoat", required},
      {WalmartHandoffKind::search, "see https://example.com", required},
      {WalmartHandoffKind::search, "a //b", required},
      {WalmartHandoffKind::search, "JavaScript:alert(1)", required},
      {WalmartHandoffKind::search, "   ", required},
      {WalmartHandoffKind::search, std::nullopt, required},
      {WalmartHandoffKind::search, std::string(256, 'a'), kBase + "/search?q=" + std::string(256, 'a')},
      {WalmartHandoffKind::search, std::string(257, 'a'), required},
      {WalmartHandoffKind::search, " " + std::string(256, 'a') + " ", kBase + "/search?q=" + std::string(256, 'a')},
      {WalmartHandoffKind::account, std::nullopt, kBase + "/account/login"},
      {WalmartHandoffKind::plus, std::nullopt, kBase + "/plus"},
      {WalmartHandoffKind::cart, std::nullopt, kBase + "/cart"},
      {WalmartHandoffKind::orders, std::nullopt, kBase + "/orders"},
      {WalmartHandoffKind::delivery, std::nullopt, kBase + "/orders"},
      {WalmartHandoffKind::help, std::nullopt, kBase + "/help"},
      {WalmartHandoffKind::cart, "milk", std::string("error: ") + kWalmartOnlySearchHasQuery},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toString(c.kind) + " " + c.query.value_or("(none)"));
    EXPECT_EQ(outcomeOf([&] { return WalmartHandoffPolicy::build(c.kind, c.query); }), c.expected);
  }
}

TEST(WalmartHandoffPolicy, ValidatesEveryRuleInOrder) {
  struct Case {
    std::string address;
    // A null refusal also means that validate() must give back the address exactly as it came in,
    // so the row with an explicit :443 keeps its port.
    const char* refusal;  // null: approved
  };
  // The bare host lets rows vary what stands before and after it: the scheme, a user name, a port.
  const std::string host = WalmartHandoffPolicy::merchantHost();
  // Several rows depend on the order of the checks. "/c%61rt" would decode to "/cart", yet it is
  // refused for its encoding before the path is compared. A bare "?" already counts as a query.
  // For a search, a missing, repeated, extra, empty or undecodable parameter is invalid; the
  // length, line-break and link checks then work on the decoded value, so "%0A" and "%3A%2F%2F"
  // are caught.
  const Case cases[] = {
      {kBase + "/cart", nullptr},
      {kBase + "/search?q=oat+milk", nullptr},
      {"https://" + host + ":443/orders", nullptr},
      {"http://" + host + "/cart", kWalmartDestinationNotApproved},
      {"https://shop.example.com/cart", kWalmartDestinationNotApproved},
      {"https://ada@" + host + "/cart", kWalmartDestinationNotApproved},
      {"https://" + host + ":8443/cart", kWalmartDestinationNotApproved},
      {kBase + "/cart#reviews", kWalmartDestinationNotApproved},
      {"https:///cart", kWalmartDestinationNotApproved},
      {kBase + "/%2Fcart", kWalmartEncodedPath},
      {kBase + "/c%61rt", kWalmartEncodedPath},
      {kBase + "/checkout", kWalmartPathNotApproved},
      {kBase, kWalmartPathNotApproved},
      {kBase + "/cart?", kWalmartTakesNoQuery},
      {kBase + "/account/login?next=1", kWalmartTakesNoQuery},
      {kBase + "/search", kWalmartSearchQueryInvalid},
      {kBase + "/search?q=milk&q=tea", kWalmartSearchQueryInvalid},
      {kBase + "/search?q=milk&sort=price", kWalmartSearchQueryInvalid},
      {kBase + "/search?q=", kWalmartSearchQueryInvalid},
      {kBase + "/search?q=%FF", kWalmartSearchQueryInvalid},
      {kBase + "/search?q=" + std::string(257, 'a'), kWalmartSearchQueryUnsafe},
      {kBase + "/search?q=milk%0Atea", kWalmartSearchQueryUnsafe},
      {kBase + "/search?q=https%3A%2F%2Fexample.com", kWalmartSearchQueryUnsafe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const std::string expected = c.refusal ? std::string("error: ") + c.refusal : c.address;
    EXPECT_EQ(outcomeOf([&] { return WalmartHandoffPolicy::validate(c.address); }), expected);
  }
}

TEST(WalmartHandoffPolicy, BuildsFromTheShopHandoff) {
  EXPECT_EQ(WalmartHandoffPolicy::buildFromHandoff(OstrelShopHandoff("search", "oat milk")),
            kBase + "/search?q=oat+milk");
  // Delivery has no page of its own and leads to the same address as orders.
  EXPECT_EQ(WalmartHandoffPolicy::buildFromHandoff(OstrelShopHandoff("delivery")), kBase + "/orders");
  // Kind names are matched with their case, so "Cart" is unknown although "cart" is a kind. The
  // lambda turns the result into a string because outcomeOf compares strings.
  EXPECT_EQ(outcomeOf([] { return std::string(nameOf(WalmartHandoffPolicy::kindNamed("Cart"))); }),
            std::string("error: ") + kWalmartUnknownHandoff);
  EXPECT_EQ(toString(WalmartHandoffKind::delivery), "WalmartHandoffKind.delivery");
}

TEST(OstrelShopHandoff, ChecksItsKindAndQuery) {
  struct Case {
    std::string kind;
    std::optional<std::string> query;
    std::string expected;  // the JSON form, or the refusal
  };
  // The kind is checked before the query, so "checkout" without a query reports the kind. A
  // missing query and a blank one give different refusals. The explicit length 3 keeps the zero
  // byte inside the string; without it the text would end at "a" and the row would test nothing.
  const Case cases[] = {
      {"search", "warm coat", R"({"kind":"search","query":"warm coat"})"},
      {"orders", std::nullopt, R"({"kind":"orders","query":null})"},
      {"Cart", std::nullopt, "error: Unsupported Shop handoff."},
      {"checkout", std::nullopt, "error: Unsupported Shop handoff."},
      {"search", std::nullopt, "error: A search handoff requires a query."},
      {"cart", "milk", "error: Only a search handoff may contain a query."},
      {"search", "  ", "error: Invalid or oversized text."},
      {"search", std::string(257, 'q'), "error: Invalid or oversized text."},
      {"search", std::string("a\0b", 3), "error: Invalid or oversized text."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The record is constructed inside the lambda so that a refusal by the constructor becomes an
    // outcome too. Comparing the dumped text also pins the key order and the explicit null for a
    // missing query.
    EXPECT_EQ(outcomeOf([&] { return OstrelShopHandoff(c.kind, c.query).toJson().dump(); }), c.expected);
  }
}

}  // namespace
}  // namespace diro::shopping
