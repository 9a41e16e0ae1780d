/*
 * Checks how evidence is drawn from an asset, how two JSON values are compared in canonical form,
 * and which sentence refuses a faulty summary report. In the rule tests an asset becomes evidence,
 * validSummary wraps that evidence in a report, a change damages the report, and refusalOf turns
 * the outcome into text. Evidence goes in twice, inside the report and beside it, and the two must
 * match.
 */
#include <diro/finance/vav_everizire_dazore.h>
#include <diro/finance/zu_vaderezuz_evidence.h>
#include <diro/finance/zu_vaderezuz_json.h>
#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <functional>

#include "feed_fixtures.h"
#include "report_fixtures.h"

namespace diro::finance {
namespace {

using namespace testing;

// Takes the asset by value, so setting the key leaves the caller's object alone.
OrderedJson evidenceOf(OrderedJson asset) {
  asset["key"] = "key-1";
  return zuVaderezuzEvidence(asset, "active");
}

// An empty result means the report was accepted. Exceptions other than FormatError pass through
// and fail the test.
std::string refusalOf(const OrderedJson& report, const OrderedJson& evidence) {
  try {
    VavEverizireDazore::fromMap(report, evidence);
    return "";
  } catch (const FormatError& error) {
    return error.what();
  }
}

TEST(ZuVaderezuzEvidence, TakesTheAssetFactsInAFixedOrder) {
  // Members are out of order and mixed with unknown ones on purpose. The numeric id becomes an
  // empty assetId, not "7", the bare 3 among the annual returns is dropped, and the year without a
  // return gets null.
  OrderedJson asset = OrderedJson::parse(R"({
    "name": "Bitcoin", "id": 7, "key": "k", "source": "coingecko", "presentation": "selections-only",
    "historyLimitation": "Two years only.", "extra": true,
    "study": {"basis": "b", "method": "m", "other": 1},
    "annualReturns": [{"year": 2024}, 3, {"returnPct": 5.5, "year": 2025, "x": 1}],
    "fibonacci": {"targetPct": 61.8, "model": "f"}})");
  // Comparing dumps makes member order part of the check, down into study, annualReturns and
  // fibonacci.
  EXPECT_EQ(zuVaderezuzEvidence(asset, "stale").dump(), OrderedJson::parse(R"({
    "assetKey": "k", "assetId": "", "name": "Bitcoin", "symbol": "", "kind": "", "status": "stale",
    "source": "coingecko", "sourceUrl": "", "asOf": "", "scoredAt": "",
    "study": {"method": "m", "basis": "b"},
    "annualReturns": [{"year": 2024, "returnPct": null}, {"year": 2025, "returnPct": 5.5}],
    "fibonacci": {"model": "f", "targetPct": 61.8},
    "limitations": "Selections only; prices and fundamentals are not supplied. Two years only."})").dump());

  // With nothing to copy, study falls back to an empty object and annualReturns to an empty list,
  // while fibonacci becomes null. Without the selections-only presentation, limitations holds just
  // the asset's own sentence.
  OrderedJson bare = zuVaderezuzEvidence(OrderedJson{{"id", "x"}, {"historyLimitation", "Short."}}, "unavailable");
  EXPECT_EQ(bare["study"], OrderedJson::object());
  EXPECT_EQ(bare["annualReturns"], OrderedJson::array());
  EXPECT_TRUE(bare["fibonacci"].is_null());
  EXPECT_EQ(bare["limitations"], "Short.");
}

TEST(ZuVaderezuzCanonicalForm, OrdersKeysByUtf16Units) {
  // Member order is ignored at both levels here, whereas the order of list elements counts.
  EXPECT_TRUE(zuVaderezuzSame(OrderedJson::parse(R"({"b": [{"y": 1, "x": 2}], "a": 1})"),
                              OrderedJson::parse(R"({"a": 1, "b": [{"x": 2, "y": 1}]})")));
  EXPECT_FALSE(zuVaderezuzSame(OrderedJson::parse("[1, 2]"), OrderedJson::parse("[2, 1]")));
  // U+FF21 sorts after U+1F600 in UTF-8 bytes' order but before it in UTF-16 units.
  OrderedJson mixed = {{"\xEF\xBC\xA1", 1}, {"\xF0\x9F\x98\x80", 2}};
  // In UTF-16 the emoji starts with the surrogate D83D, which is below FF21, so its key comes
  // first. Comparing UTF-8 bytes would put EF before F0 and give the opposite order.
  EXPECT_EQ(zuVaderezuzCanonical(mixed), "{\"\xF0\x9F\x98\x80\":2,\"\xEF\xBC\xA1\":1}");
  // A prefix sorts before the longer text, and equal texts are not less than one another, as a
  // strict ordering for sorting requires.
  EXPECT_TRUE(zuVaderezuzUtf16Less("a", "ab"));
  EXPECT_FALSE(zuVaderezuzUtf16Less("ab", "ab"));
}

TEST(VavEverizireDazoreRules, EachRuleHasItsSentence) {
  const OrderedJson evidence = evidenceOf(validAsset());
  OrderedJson noUrlEvidence = evidence;
  noUrlEvidence["sourceUrl"] = "";

  using Change = std::function<void(OrderedJson&)>;
  // Makes a list of equal texts, so that a case can vary the count or the content separately; zero
  // items give an empty list, not null.
  auto section = [](int items, std::string item = "Point") {
    return OrderedJson(std::vector<std::string>(items, item));
  };
  // One emoji is four bytes in UTF-8 but two UTF-16 units, so 2,500 of them are exactly 5,000
  // units. That shows the limit counts neither bytes nor code points.
  std::string emoji = "\xF0\x9F\x98\x80";
  auto repeat = [](const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
  };
  struct Case {
    const char* name;
    Change change;
    std::string refusal;
    const OrderedJson* against = nullptr;
  };
  // Shared by the cases that fail on evidence, schema, the container types of report and sources,
  // or the generation date.
  const std::string mismatch = "The assessment did not match this asset evidence.";
  // Limits are tested on both sides where possible: 8 strengths pass and 9 fail, 5,000 units pass
  // and 5,001 fail. Unknown members are tolerated at the top level but not inside the report or a
  // framework row. Blank text counts as missing even when it contains a no-break space.
  const Case cases[] = {
      {"the valid report", [](OrderedJson&) {}, ""},
      {"evidence in another member order",
       [](OrderedJson& r) {
         // The evidence is rebuilt back to front in a separate object, since its members are still
         // being read; equal content in another order must still match.
         OrderedJson reordered = OrderedJson::object();
         auto& e = r["evidence"];
         for (auto it = e.rbegin(); it != e.rend(); ++it) reordered[it.key()] = it.value();
         e = reordered;
       },
       ""},
      {"evidence with one member more", [](OrderedJson& r) { r["evidence"]["extra"] = 1; }, mismatch},
      {"evidence with one value different", [](OrderedJson& r) { r["evidence"]["name"] = "Other"; }, mismatch},
      {"schema 2", [](OrderedJson& r) { r["schema"] = 2; }, mismatch},
      {"schema as a text", [](OrderedJson& r) { r["schema"] = "1"; }, mismatch},
      {"report as a list", [](OrderedJson& r) { r["report"] = OrderedJson::array(); }, mismatch},
      {"sources as an object", [](OrderedJson& r) { r["sources"] = OrderedJson::object(); }, mismatch},
      {"a generatedAt that is no date", [](OrderedJson& r) { r["generatedAt"] = "soon"; }, mismatch},
      {"an extra top-level member", [](OrderedJson& r) { r["producer"] = "x"; }, ""},
      {"a seventh report member", [](OrderedJson& r) { r["report"]["extra"] = 1; }, "Incomplete assessment."},
      {"a missing report member", [](OrderedJson& r) { r["report"].erase("risks"); }, "Incomplete assessment."},
      {"5,000 units of summary", [&](OrderedJson& r) { r["report"]["summary"] = repeat(emoji, 2500); }, ""},
      {"5,001 units of summary",
       [&](OrderedJson& r) { r["report"]["summary"] = repeat(emoji, 2500) + "a"; }, "Invalid assessment text."},
      {"a blank summary", [](OrderedJson& r) { r["report"]["summary"] = " \n\t\u00a0"; }, "Invalid assessment text."},
      {"8 strengths", [&](OrderedJson& r) { r["report"]["strengths"] = section(8); }, ""},
      {"9 strengths", [&](OrderedJson& r) { r["report"]["strengths"] = section(9); }, "Invalid assessment section."},
      {"no unknowns", [&](OrderedJson& r) { r["report"]["unknowns"] = section(0); }, "Invalid assessment section."},
      {"a risk of spaces", [&](OrderedJson& r) { r["report"]["risks"] = section(1, "   "); }, "Invalid assessment text."},
      {"a weakness of 2,001 characters",
       [&](OrderedJson& r) { r["report"]["weaknesses"] = section(1, std::string(2001, 'w')); },
       "Invalid assessment text."},
      {"a number among strengths", [](OrderedJson& r) { r["report"]["strengths"] = {1}; }, "Invalid assessment text."},
      {"two framework rows",
       [](OrderedJson& r) { r["report"]["investorsTable"].erase(2); }, "Invalid framework perspectives."},
      {"frameworks out of order",
       [](OrderedJson& r) {
         // Both rows stay well formed, so their position is the sole reason for refusal.
         auto& table = r["report"]["investorsTable"];
         std::swap(table[0], table[1]);
       },
       "Invalid framework perspective."},
      {"a row with a fourth member",
       [](OrderedJson& r) { r["report"]["investorsTable"][1]["note"] = ""; }, "Invalid framework perspective."},
      {"an assessment of 3,001 characters",
       [](OrderedJson& r) { r["report"]["investorsTable"][2]["assessment"] = std::string(3001, 'a'); },
       "Invalid assessment text."},
      {"nine questions",
       [&](OrderedJson& r) { r["report"]["investorsTable"][0]["questions"] = section(9); },
       "Invalid assessment section."},
      {"no source listed for a source URL",
       [](OrderedJson& r) { r["sources"] = OrderedJson::array(); },
       "Assessment sources did not match supplied evidence."},
      {"another source URL",
       [](OrderedJson& r) { r["sources"][0]["url"] = "https://elsewhere.example.test"; },
       "Assessment sources did not match supplied evidence."},
      {"a title that is a number", [](OrderedJson& r) { r["sources"][0]["title"] = 3; },
       "Assessment sources did not match supplied evidence."},
  };
  for (const Case& c : cases) {
    // A fresh report for each case keeps one change from leaking into the next.
    OrderedJson report = validSummary(evidence);
    c.change(report);
    EXPECT_EQ(refusalOf(report, evidence), c.refusal) << c.name;
  }

  // Starts from evidence with a URL so that a source gets listed, then swaps in the evidence
  // without one. Both copies of the evidence agree, which leaves the surplus source as the reason
  // for refusal.
  OrderedJson listedWithoutUrl = validSummary(evidence);
  listedWithoutUrl["evidence"] = noUrlEvidence;
  EXPECT_EQ(refusalOf(listedWithoutUrl, noUrlEvidence), "Assessment sources did not match supplied evidence.");
  // With no source URL, an empty list is the matching answer.
  listedWithoutUrl["sources"] = OrderedJson::array();
  EXPECT_EQ(refusalOf(listedWithoutUrl, noUrlEvidence), "");
}

TEST(VavEverizireDazoreRules, KeepsTheWholeReportObject) {
  const OrderedJson evidence = evidenceOf(validAsset());
  OrderedJson report = validSummary(evidence);
  report["producer"] = "batch-7";
  VavEverizireDazore kept = VavEverizireDazore::fromMap(report, evidence);
  // Equal dumps show that the unknown producer member and the member order survive, not just the
  // fields the rules look at.
  EXPECT_EQ(kept.object().dump(), report.dump());
  EXPECT_EQ(kept.report()["summary"], "A measured view.");
  EXPECT_EQ(kept.evidence()["assetId"], "btc");
}

}  // namespace
}  // namespace diro::finance
