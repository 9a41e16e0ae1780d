/*
 * Feeds product, cart and cart result replies, mostly altered in one place, to the strict readers
 * of those three snapshot types. A refusal is compared by its whole text through outcome, so a
 * test also notices when the wrong reader complains. An offer nested in a cart goes through the
 * product rules too and keeps the product text when it fails. Accepted replies are checked
 * further: names stay untouched, written JSON reads back equal, and a cart result has to match the
 * operation, offer and quantity asked for.
 */
#include <diro/browser/ostrel_product_snapshot.h>
#include <diro/platform/errors.h>

#include "merchant_wire.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace diro::browser {
namespace {

using platform::Json;

const std::string kProduct = "Unverified product summary";
const std::string kCart = "Unverified cart summary";

using testing::cartReply;
using testing::cartResultReply;
using testing::merchantCart;
using testing::productReply;
using testing::merchantOffer;

// The error text of reading `reply` with `reader`, or "" when it is read.
std::string outcome(const std::function<void()>& read) {
  try {
    read();
    return "";
  } catch (const FormatError& error) {
    return error.what();
  }
}

// Each repeat adds four UTF-8 bytes, so emoji(1) plus 511 letters is 515 bytes and 513 UTF-16
// units but 512 code points. A limit of 512 counted in bytes or UTF-16 units would refuse that
// name, which the table expects to pass.
std::string emoji(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\xF0\x9F\x98\x80";  // one code point, two UTF-16 units
  return text;
}

TEST(OstrelSnapshotTest, ProductReaderTable) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;  // on the snapshot object
    bool accepted;
  };
  // Pack and unitsPerPack have to agree: Single and 1 Pack both go with 1, a leading zero is
  // refused, and 100 Pack fails even with 100 matching units. Prices run from 1 to 100,000,000 and
  // must be JSON integers, so 499.0 fails although its value is whole.
  const Case cases[] = {
      {"as sent", [](Json&) {}, true},
      {"a twelfth key", [](Json& s) { s["color"] = "white"; }, false},
      {"a missing key", [](Json& s) { s.erase("seller"); }, false},
      {"Single with one unit", [](Json& s) { s["pack"] = "Single"; s["unitsPerPack"] = 1; }, true},
      {"1 Pack with one unit", [](Json& s) { s["pack"] = "1 Pack"; s["unitsPerPack"] = 1; }, true},
      {"Single with two units", [](Json& s) { s["pack"] = "Single"; s["unitsPerPack"] = 2; }, false},
      {"12 Pack with six units", [](Json& s) { s["unitsPerPack"] = 6; }, false},
      {"01 Pack", [](Json& s) { s["pack"] = "01 Pack"; s["unitsPerPack"] = 1; }, false},
      {"100 Pack", [](Json& s) { s["pack"] = "100 Pack"; s["unitsPerPack"] = 100; }, false},
      {"12 pack in lower case", [](Json& s) { s["pack"] = "12 pack"; }, false},
      {"12 Pack and a space", [](Json& s) { s["pack"] = "12 Pack "; }, false},
      {"price 0", [](Json& s) { s["unitPriceMinor"] = 0; }, false},
      {"price 1", [](Json& s) { s["unitPriceMinor"] = 1; }, true},
      {"price 100,000,000", [](Json& s) { s["unitPriceMinor"] = 100000000; }, true},
      {"price 100,000,001", [](Json& s) { s["unitPriceMinor"] = 100000001; }, false},
      {"price 499.0", [](Json& s) { s["unitPriceMinor"] = 499.0; }, false},
      {"productId 0", [](Json& s) { s["productId"] = "0"; s["productUrl"] = ostrelMerchantItemPrefix() + "0"; }, true},
      {"productId of 21 digits",
       [](Json& s) {
         // The address changes along with the id, as in the row for product 0, so that the two
         // still agree and the 21 digits are what gets refused.
         s["productId"] = std::string(21, '1');
         s["productUrl"] = ostrelMerchantItemPrefix() + std::string(21, '1');
       },
       false},
      {"productUrl with a trailing slash", [](Json& s) { s["productUrl"] = s["productUrl"].get<std::string>() + "/"; }, false},
      {"productUrl with a query", [](Json& s) { s["productUrl"] = s["productUrl"].get<std::string>() + "?a=1"; }, false},
      {"name kept with its spaces", [](Json& s) { s["name"] = "  Oat Milk "; }, true},
      {"name of spaces", [](Json& s) { s["name"] = "   "; }, false},
      {"name with a tab", [](Json& s) { s["name"] = "Oat\tMilk"; }, false},
      {"name ending in a line feed", [](Json& s) { s["name"] = "Oat Milk\n"; }, false},
      {"name with a format character", [](Json& s) { s["name"] = "Oat\xE2\x80\x8BMilk"; }, false},
      {"name of 512 code points", [](Json& s) { s["name"] = emoji(1) + std::string(511, 'a'); }, true},
      {"name of 513 code points", [](Json& s) { s["name"] = emoji(1) + std::string(512, 'a'); }, false},
      {"another seller", [](Json& s) { s["seller"] = "Marketplace"; }, false},
      {"another fulfilment", [](Json& s) { s["fulfillmentMethod"] = "drone"; }, false},
      {"price as text", [](Json& s) { s["unitPriceMinor"] = "1299"; }, false},
  };
  for (const Case& c : cases) {
    Json snapshot = merchantOffer();
    c.change(snapshot);
    const std::string error = outcome([&] { OstrelProductSnapshot::parse(productReply(snapshot)); });
    EXPECT_EQ(error, c.accepted ? "" : kProduct) << c.name;
  }
  Json third = productReply(merchantOffer());
  // This extra key sits in the reply around the snapshot, while the twelfth key in the table sits
  // inside it; both levels refuse unknown keys.
  third["extra"] = true;
  EXPECT_EQ(outcome([&] { OstrelProductSnapshot::parse(third); }), kProduct);
  // The table proves just that the padded name is accepted; this reads it back to show that it
  // wasn't trimmed.
  const auto kept = OstrelProductSnapshot::parse(productReply([] {
    Json s = merchantOffer();
    s["name"] = "  Oat Milk ";
    return s;
  }()));
  EXPECT_EQ(kept->name(), "  Oat Milk ");
}

TEST(OstrelSnapshotTest, ToJsonParsesBackEqual) {
  const auto snapshot = OstrelProductSnapshot::parse(productReply(merchantOffer()));
  const platform::OrderedJson written = snapshot->toJson();
  EXPECT_EQ(written.begin().key(), "merchant");
  EXPECT_EQ((--written.end()).key(), "fulfillmentMethod");
  const auto again = OstrelProductSnapshot::parse(productReply(Json::parse(written.dump())));
  EXPECT_EQ(*again, *snapshot);
  // The handles differ while the values are equal, so the comparison above looked at contents and
  // not at one shared object.
  EXPECT_NE(again, snapshot);
}

TEST(OstrelSnapshotTest, CartReaderTable) {
  // Ids count up from 1000, so 50 items are 50 different products and the duplicate rule stays out
  // of the size rows.
  auto items = [](int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(Json{{"offer", merchantOffer(std::to_string(1000 + i))}, {"quantity", 1}});
    return list;
  };
  struct Case {
    const char* name;
    Json reply;
    std::string error;
  };
  Json repeated = items(2);
  repeated[1]["offer"] = merchantOffer("1000");
  Json quantity0 = items(1);
  quantity0[0]["quantity"] = 0;
  Json quantity100 = items(1);
  quantity100[0]["quantity"] = 100;
  Json badOffer = items(1);
  badOffer[0]["offer"]["pack"] = "01 Pack";
  Json placed = cartReply(items(1));
  placed["orderPlaced"] = true;
  Json placedText = cartReply(items(1));
  placedText["orderPlaced"] = "false";
  Json badToken = cartReply(items(1));
  badToken["snapshot"]["cartId"] = "cart 1";
  // From 0 to 50 items pass. orderPlaced is refused both as true and as the text "false", so a
  // loosely typed flag doesn't get through either.
  const Case cases[] = {
      {"no items", cartReply(Json::array()), ""},
      {"50 items", cartReply(items(50)), ""},
      {"51 items", cartReply(items(51)), kCart},
      {"a repeated productId", cartReply(repeated), kCart},
      {"quantity 0", cartReply(quantity0), kCart},
      {"quantity 100", cartReply(quantity100), kCart},
      {"an offer that fails", cartReply(badOffer), kProduct},
      {"orderPlaced true", placed, kCart},
      {"orderPlaced as text", placedText, kCart},
      {"a cart id with a space", badToken, kCart},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome([&] { OstrelCartSnapshot::parse(c.reply); }), c.error) << c.name;
  }
  EXPECT_EQ(OstrelCartSnapshot::parse(cartReply(items(3)))->items().size(), 3u);
}

TEST(OstrelSnapshotTest, TheInnerCartIsAtMost32KiBAsCompactJson) {
  // Items with long names up to just under the limit, then names grown byte by byte to it.
  auto item = [](int i) {
    Json o = merchantOffer(std::to_string(2000 + i));
    o["name"] = std::string(400, 'n');
    return Json{{"offer", o}, {"quantity", 2}};
  };
  Json exact = cartReply(Json::array());
  int count = 0;
  while (true) {
    exact["snapshot"]["items"].push_back(item(count));
    // The item that overshoots is taken out again, so the cart ends at or below 32,768 bytes with
    // too little room for another item.
    if (exact["snapshot"].dump().size() > 32768) {
      exact["snapshot"]["items"].erase(exact["snapshot"]["items"].size() - 1);
      break;
    }
    ++count;
  }
  std::size_t left = 32768 - exact["snapshot"].dump().size();
  for (int i = 0; i < count && left > 0; ++i) {
    // Names start at 400 letters and may reach 512, so each can take 112 more, one byte per
    // letter. With 250 bytes left, the first three names grow by 112, 112 and 26.
    const std::size_t grow = std::min<std::size_t>(left, 112);
    exact["snapshot"]["items"][i]["offer"]["name"] = std::string(400 + grow, 'n');
    left -= grow;
  }
  ASSERT_EQ(exact["snapshot"].dump().size(), 32768u);
  EXPECT_EQ(outcome([&] { OstrelCartSnapshot::parse(exact); }), "");
  // The new revision is one character longer than the helper's, which the next assertion confirms,
  // so a single byte turns an accepted cart into a refused one.
  exact["snapshot"]["revision"] = "r-78";
  ASSERT_EQ(exact["snapshot"].dump().size(), 32769u);
  EXPECT_EQ(outcome([&] { OstrelCartSnapshot::parse(exact); }), kCart);
}

TEST(OstrelSnapshotTest, ResultsVerifyTheWholeOfferAndTheOperation) {
  const std::string id15(15, 'A');
  const std::string id16(16, 'A');
  const Json items = Json::array({Json{{"offer", merchantOffer()}, {"quantity", 3}}});
  // An operation id of 15 characters is already refused while reading, whereas 16 is accepted, so
  // the short id doesn't get as far as verifies.
  EXPECT_EQ(outcome([&] { OstrelCartResult::parse(cartResultReply(id15, items)); }), kCart);
  const auto result = OstrelCartResult::parse(cartResultReply(id16, items));
  ASSERT_TRUE(result);
  const auto asked = OstrelProductSnapshot::parse(productReply(merchantOffer()));
  EXPECT_TRUE(result->verifies(id16, *asked, 3));
  EXPECT_FALSE(result->verifies(id16, *asked, 2));
  EXPECT_FALSE(result->verifies(std::string(16, 'B'), *asked, 3));
  // Same product and quantity but another price: verifies compares the whole offer, not just the
  // product id.
  Json cheaper = merchantOffer();
  cheaper["unitPriceMinor"] = 1298;
  EXPECT_FALSE(result->verifies(id16, *OstrelProductSnapshot::parse(productReply(cheaper)), 3));
  Json otherStatus = cartResultReply(id16, items);
  otherStatus["status"] = "queued";
  EXPECT_EQ(outcome([&] { OstrelCartResult::parse(otherStatus); }), kCart);
}

}  // namespace
}  // namespace diro::browser
