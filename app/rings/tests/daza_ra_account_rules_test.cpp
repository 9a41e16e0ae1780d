// What the account page reads out of provider replies and checks before an invoice.

#include <diro/rings/daza_ra_catalog.h>
#include <diro/rings/daza_ra_invoice_rules.h>

#include <gtest/gtest.h>

namespace diro::rings {
namespace {

using platform::OrderedJson;

// `value` wrapped in `levels` lists.
OrderedJson nested(OrderedJson value, int levels) {
  // Calling array() by name always adds one list level; bare braces around a string and a value
  // could be read as an object instead. Zero levels return the value unchanged.
  for (int i = 0; i < levels; ++i) value = OrderedJson::array({value});
  return value;
}

std::vector<std::string> ids(const std::vector<OrderedJson>& products) {
  std::vector<std::string> found;
  for (const OrderedJson& product : products) found.push_back(dazaRaProductId(product));
  return found;
}

TEST(DazaRaCatalogTest, ProductsAreFoundWhereverTheReplyNestsThem) {
  // Braces become an object only when each element is a pair that starts with a string, and a list
  // otherwise, so one pair of braces more or less changes the nesting under test.
  const OrderedJson reply = {
      {"meta", {{"page", 1}}},
      {"results",
       {{{"id", 42}, {"name", "Numbered"}, {"variants", {{{"id", "inner"}, {"name", "Not walked"}}}}},
        {{"product_id", nullptr}, {"slug", "by-slug"}, {"product_name", "Slugged"}},
        {{"id", "nameless"}},
        {{"id", ""}, {"name", "Empty id"}},
        {{"group", {{"items", {{{"product_id", "deep"}, {"name", "Deep"}}}}}}}}}};
  // A null product_id falls through to the slug, and entries without a name or with an empty id
  // are left out. Once an entry counts as a product its inside is not searched, so the variant
  // "inner" is missing, while "deep" is found through group and items.
  EXPECT_EQ(ids(dazaRaCatalog(reply)), (std::vector<std::string>{"42", "by-slug", "deep"}));
  EXPECT_EQ(dazaRaProductName(dazaRaCatalog(reply)[1]), "Slugged");

  const OrderedJson product = {{"id", "p"}, {"name", "P"}};
  EXPECT_EQ(dazaRaCatalog(nested(product, 8)).size(), 1u) << "eight levels down is still read";
  EXPECT_TRUE(dazaRaCatalog(nested(product, 9)).empty()) << "nothing below eight levels";
  EXPECT_TRUE(dazaRaCatalog(OrderedJson("text")).empty());

  OrderedJson many = OrderedJson::array();
  for (int i = 0; i < 130; ++i) many.push_back({{"id", std::to_string(i)}, {"name", "n"}});
  const std::vector<OrderedJson> kept = dazaRaCatalog(many);
  ASSERT_EQ(kept.size(), 100u);
  // The ids start at 0, so the hundredth product kept is "99": the surplus is cut from the end.
  EXPECT_EQ(dazaRaProductId(kept.back()), "99");
}

TEST(DazaRaCatalogTest, ReviewFactsNameTheirKeysAndReadTheirValues) {
  const OrderedJson details = {
      {"product",
       {{"name", "Amazon Kenya"},
        {"face_value", 10.5},
        {"terms", ""},
        {"denominations", {10, "", 25, nullptr}},
        {"fees", {{"card_fee", 1.5}, {"network", {{"usd", 0}}}}},
        {"internal_id", "skip me"},
        {"details", {{"redemption_instructions", "Use online."}, {"restrictions", {{"country", "KE"}}}}}}}};
  // Underscores in keys become spaces. The empty terms and the empty and null denominations
  // vanish, but the fee of 0 stays, as zero is a real value. The product and details objects are
  // only walked through and add no name, and internal_id is passed over because it is not one of
  // the wanted keys.
  EXPECT_EQ(dazaRaReviewFacts(details),
            (std::vector<std::string>{"name: Amazon Kenya", "face value: 10.5", "denominations: 10; 25",
                                      "fees: card fee 1.5; network usd 0", "redemption instructions: Use online.",
                                      "restrictions: country KE"}));

  // Facts are found through six lists, fewer than the eight for products; a single fact value,
  // tested below, is read through five.
  EXPECT_EQ(dazaRaReviewFacts(nested(OrderedJson{{"price", 5}}, 6)), (std::vector<std::string>{"price: 5"}));
  EXPECT_TRUE(dazaRaReviewFacts(nested(OrderedJson{{"price", 5}}, 7)).empty());

  OrderedJson longList = OrderedJson::array();
  for (int i = 0; i < 45; ++i) longList.push_back({{"amount", i}});
  EXPECT_EQ(dazaRaReviewFacts(longList).size(), 40u) << "the first 40 entries of a list";
  OrderedJson manyKeys = OrderedJson::array();
  // 30 entries with 3 facts each make 90. The entry limit of 40 is not reached, so it is the limit
  // on the total that cuts them to 80.
  for (int i = 0; i < 30; ++i) manyKeys.push_back({{"min", i}, {"max", i}, {"value", i}});
  EXPECT_EQ(dazaRaReviewFacts(manyKeys).size(), 80u);

  EXPECT_EQ(dazaRaFactValue(OrderedJson(true)), "true");
  EXPECT_EQ(dazaRaFactValue(OrderedJson(nullptr)), "");
  EXPECT_EQ(dazaRaFactValue(nested(OrderedJson("x"), 5)), "x");
  EXPECT_EQ(dazaRaFactValue(nested(OrderedJson("x"), 6)), "");
  OrderedJson wide = OrderedJson::object();
  // Numbering from 100 gives every key the same width, so none is the beginning of another and the
  // searches below cannot match by accident. The thirtieth member is k129 with the value 29.
  for (int i = 0; i < 35; ++i) wide["k" + std::to_string(100 + i)] = i;
  const std::string joined = dazaRaFactValue(wide);
  EXPECT_NE(joined.find("k129 29"), std::string::npos);
  EXPECT_EQ(joined.find("k130"), std::string::npos) << "the first 30 members";
  OrderedJson sparse = OrderedJson::array();
  // The 40 empty entries use up the limit although they yield nothing, so the text after them is
  // not reached. Dropping empties before counting would return "41st".
  for (int i = 0; i < 40; ++i) sparse.push_back("");
  sparse.push_back("41st");
  EXPECT_EQ(dazaRaFactValue(sparse), "") << "the first 40 entries, then the empty ones dropped";
}

TEST(DazaRaInvoiceRulesTest, BillingLinesAndPackageValues) {
  // The country code is in lower case with spaces around it and still counts as complete, as the
  // request puts it in order later.
  const DazaRaBillingAddress good{" us ", "Austin", "78701", "1 Main Street"};
  EXPECT_TRUE(dazaRaBillingComplete(good));
  struct Case {
    const char* label;
    DazaRaBillingAddress billing;
    bool complete;
  };
  // The limit of 200 counts characters, not bytes: the two-byte letter plus 199 others is 201
  // bytes long and still accepted.
  const std::vector<Case> cases = {
      {"a 200-character city", {"US", std::string(200, 'c'), "1", "a"}, true},
      {"a 201-character city", {"US", std::string(201, 'c'), "1", "a"}, false},
      {"200 characters, one of two bytes", {"US", "Austin", "1", "\xc3\xa9" + std::string(199, 'a')}, true},
      {"a three-letter code", {"USA", "Austin", "1", "a"}, false},
      {"a code with a digit", {"U1", "Austin", "1", "a"}, false},
      {"an empty address", {"US", "Austin", "1", ""}, false},
      {"a blank postal code", {"US", "Austin", "   ", "a"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(dazaRaBillingComplete(c.billing), c.complete) << c.label;

  // A value may have spaces around it and one or two decimals, but needs digits on both sides of
  // the point and must be above zero.
  for (const char* value : {"10", "10.5", "10.50", " 7 ", "0.01", "100000"}) {
    EXPECT_TRUE(dazaRaPackageValueValid(value)) << value;
  }
  for (const char* value : {"10.555", "0", "0.00", "", ".5", "5.", "-1", "1e3", "1,5", "\xd9\xa1"}) {
    EXPECT_FALSE(dazaRaPackageValueValid(value)) << value;
  }
}

TEST(DazaRaInvoiceRulesTest, TheRequestCarriesTheReviewedDigestInItsOrder) {
  const OrderedJson request = dazaRaInvoiceRequest({.giftId = "g-1",
                                                    .countryCode = "KE",
                                                    .productId = "amazon-ke",
                                                    .denomination = " 10.50 ",
                                                    .recipientEmail = "custodian@example.org",
                                                    .reviewedDetails = "abc",
                                                    .billing = {" us ", " Austin ", " 78701 ", " 1 Main "}});
  // The member names are collected in the order the object holds them, so the comparison fails on
  // a changed order as well as on a missing or extra name.
  std::vector<std::string> members;
  for (const auto& [key, value] : request.items()) members.push_back(key);
  EXPECT_EQ(members, (std::vector<std::string>{"giftId", "countryCode", "productId", "denomination", "currency",
                                               "recipientEmail", "paymentMethod", "approvedDetailsDigest",
                                               "billingAddress"}));
  EXPECT_EQ(request.at("denomination"), "10.50");
  // Currency and payment method are not among the arguments; the function sets them itself.
  EXPECT_EQ(request.at("currency"), "USD");
  EXPECT_EQ(request.at("paymentMethod"), "fiat_card");
  // The reviewed text is represented only by its digest, and no member carries the text. Any
  // change to the text changes this value.
  EXPECT_EQ(request.at("approvedDetailsDigest"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Each line is trimmed and the country is put in upper case, so " us " becomes "US".
  EXPECT_EQ(request.at("billingAddress").dump(),
            R"({"country":"US","city":"Austin","postal_code":"78701","address_line1":"1 Main"})");
}

TEST(DazaRaInvoiceRulesTest, PaymentLinksOnlyOnTheProvidersTwoWebHostsOverHttps) {
  for (const char* link : {"https://www.bitrefill.com/pay/1", "https://bitrefill.com/checkout?x=1",
                           "https://WWW.Bitrefill.com/pay/1"}) {
    EXPECT_TRUE(dazaRaPaymentLinkAllowed(link, "bitrefill.com")) << link;
  }
  // The whole host must match, so neither a longer name that begins with the right one nor another
  // subdomain passes. What stands before an @ is user information and not the host, and a link
  // that has any is refused even when its host is right.
  for (const char* link : {"http://www.bitrefill.com/pay/1", "https://pay.bitrefill.com/1", "https://evil.example/pay",
                           "https://bitrefill.com.evil.example/", "https://user@www.bitrefill.com/pay",
                           "https://www.bitrefill.com@evil.example/", "javascript:alert(1)", "not a link", ""}) {
    EXPECT_FALSE(dazaRaPaymentLinkAllowed(link, "bitrefill.com")) << link;
  }
  // Without a provider host nothing can match, so even a link that passes above is refused.
  EXPECT_FALSE(dazaRaPaymentLinkAllowed("https://bitrefill.com/", ""));
}

}  // namespace
}  // namespace diro::rings
