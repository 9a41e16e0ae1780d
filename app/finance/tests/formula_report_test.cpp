/*
 * Checks the format rules of formula reports by changing a valid report in one respect at a time
 * and comparing two validators: the one that opens a report against given evidence, and the one
 * for saved reports. They are expected to agree except on evidence of another asset and an array
 * value in formula 41, which only opening refuses. Two further tests cover the value budget of the
 * bounded copy and the fidelity of the report that is kept.
 */
#include <diro/finance/zu_vaderezuz_evidence.h>
#include <diro/finance/zu_vaderezuz_formula_report.h>
#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <functional>

#include "feed_fixtures.h"
#include "report_fixtures.h"

namespace diro::finance {
namespace {

using namespace testing;
using Limits = ZuVaderezuzBoundedCopyLimits;

// Built on first use and then shared by the cases, which is why it is handed out as const. It
// describes the default asset of validAsset, "btc" from "coingecko".
const OrderedJson& evidence() {
  static const OrderedJson kEvidence = zuVaderezuzEvidence(validAsset(), "active");
  return kEvidence;
}

// "" when both validators accept, else what each says.
struct Verdicts {
  std::string opened;
  std::string saved;
  // Both texts take part, so a case fails when just one validator changes its answer or its
  // message.
  bool operator==(const Verdicts&) const = default;
};

// GoogleTest finds this operator when it prints a mismatch; without it a failed case would not
// show the two messages in readable form.
std::ostream& operator<<(std::ostream& out, const Verdicts& v) {
  return out << "{opened: \"" << v.opened << "\", saved: \"" << v.saved << "\"}";
}

// Each validator has its own try block, so a refusal by the first does not skip the second. The
// saved side takes the same two steps as ZuVaderezuzSavedFormula::fromMap, and a refusal from
// either step counts. An exception that is not a FormatError escapes and fails the test.
Verdicts verdictsOn(const OrderedJson& report) {
  Verdicts verdicts;
  try {
    ZuVaderezuzFormulaReport::fromMap(report, evidence());
  } catch (const FormatError& error) {
    verdicts.opened = error.what();
  }
  try {
    zuVaderezuzValidateSavedFormula(zuVaderezuzCopySavedFormula(report));
  } catch (const FormatError& error) {
    verdicts.saved = error.what();
  }
  return verdicts;
}

// nested(2, 1) gives [[1]]. In the table the result goes under report, formulas, formula and
// inputs; with the report at depth 0, the outermost array is at depth 4. With 8 arrays the leaf is
// therefore at depth 12, which is accepted, and with 9 it is at 13, which is refused.
OrderedJson nested(int arrays, OrderedJson leaf) {
  for (int i = 0; i < arrays; ++i) leaf = OrderedJson::array({std::move(leaf)});
  return leaf;
}

TEST(ZuVaderezuzFormulaRules, BothValidatorsApplyTheFormat) {
  const Verdicts accepted{"", ""};
  // The two messages differ, so a failed case shows which validator gave which answer.
  const Verdicts refused{"Invalid formula assessment.", "Invalid saved formula assessment."};
  using Change = std::function<void(OrderedJson&)>;
  struct Case {
    const char* name;
    Change change;
    Verdicts expected;
  };
  // Ids start at 1 and positions at 0, so formula 41 is at index 40 and formula 130, the last, at
  // index 129. The result is a reference, so assigning through it edits the report itself.
  auto formula = [](OrderedJson& r, int id) -> OrderedJson& { return r["formulas"][id - 1]; };
  // Limits are mostly tried on both sides of the edge. Schema 1.0 is refused although the JSON
  // library treats it as equal to 1, so the rule depends on the type of the number. generatedAt
  // has to be in UTC, written as an offset of zero or as Z, whereas data.asOf may carry another
  // offset or be empty.
  const Case cases[] = {
      {"the valid report", [](OrderedJson&) {}, accepted},
      {"scope basic", [](OrderedJson& r) { r["scope"] = "basic"; }, accepted},
      {"scope full", [](OrderedJson& r) { r["scope"] = "full"; }, refused},
      {"an eleventh member", [](OrderedJson& r) { r["note"] = "x"; }, refused},
      {"schema 1.0", [](OrderedJson& r) { r["schema"] = 1.0; }, refused},
      {"kind summary", [](OrderedJson& r) { r["kind"] = "summary"; }, refused},
      {"129 formulas", [](OrderedJson& r) { r["formulas"].erase(129); }, refused},
      {"131 formulas", [&](OrderedJson& r) { r["formulas"].push_back(formula(r, 130)); }, refused},
      {"formulas out of id order",
       [&](OrderedJson& r) { std::swap(formula(r, 4), formula(r, 5)); }, refused},
      {"missing inputs with a value of 0",
       [&](OrderedJson& r) { formula(r, 9)["status"] = "missing_inputs", formula(r, 9)["value"] = 0; }, refused},
      {"missing inputs without a value",
       [&](OrderedJson& r) { formula(r, 9)["status"] = "missing_inputs", formula(r, 9)["value"] = nullptr; },
       accepted},
      {"calculated with a null value", [&](OrderedJson& r) { formula(r, 9)["value"] = nullptr; }, refused},
      {"a nested numeric value",
       [&](OrderedJson& r) { formula(r, 9)["value"] = OrderedJson::parse(R"({"low": [1, null], "high": 2})"); },
       accepted},
      {"a value holding a text", [&](OrderedJson& r) { formula(r, 9)["value"] = {1, "2"}; }, refused},
      {"formula 41 with an array value",
       [&](OrderedJson& r) { formula(r, 41)["value"] = {1, 2}; },
       {"Invalid formula assessment.", ""}},
      {"formula 44 with an array value", [&](OrderedJson& r) { formula(r, 44)["value"] = {1, 2}; }, accepted},
      {"a missing name of spaces", [&](OrderedJson& r) { formula(r, 3)["missing"] = {"  "}; }, refused},
      {"thumbs up on stale data", [](OrderedJson& r) { r["data"]["status"] = "stale"; }, refused},
      {"thumbs down on stale data",
       [](OrderedJson& r) {
         r["data"]["status"] = "stale";
         // All ratings have to change, because the case above shows that stale data with the
         // fixture's own verdicts is refused.
         for (auto& rating : r["ratings"]) rating["verdict"] = "thumbs_down";
       },
       accepted},
      {"ratings out of horizon order",
       [](OrderedJson& r) { std::swap(r["ratings"][0], r["ratings"][1]); }, refused},
      {"formula ids 3 and 3", [](OrderedJson& r) { r["ratings"][2]["formulaIds"] = {3, 3}; }, refused},
      {"formula id 131", [](OrderedJson& r) { r["ratings"][2]["formulaIds"] = {131}; }, refused},
      {"a criterion passed as a text",
       [](OrderedJson& r) { r["ratings"][0]["criteria"][0]["passed"] = "yes"; }, refused},
      {"a second note for formula 7",
       [](OrderedJson& r) {
         // The two pairs form one object, which is appended as a single note.
         r["explanation"]["formulaNotes"].push_back({{"formulaId", 7}, {"explanation", "Again."}});
       },
       refused},
      {"a second note for the day horizon",
       [](OrderedJson& r) {
         r["explanation"]["ratingNotes"].push_back({{"horizon", "day"}, {"explanation", "Again."}});
       },
       refused},
      {"generatedAt at +02:00", [](OrderedJson& r) { r["generatedAt"] = "2026-03-05T09:00:00+02:00"; }, refused},
      {"generatedAt at +00:00", [](OrderedJson& r) { r["generatedAt"] = "2026-03-05T09:00:00+00:00"; }, accepted},
      {"asOf at +02:00", [](OrderedJson& r) { r["data"]["asOf"] = "2026-03-05T09:00:00+02:00"; }, accepted},
      {"an empty asOf", [](OrderedJson& r) { r["data"]["asOf"] = ""; }, accepted},
      {"asOf on 30 February", [](OrderedJson& r) { r["data"]["asOf"] = "2026-02-30"; }, refused},
      {"asOf on 29 February of a leap year", [](OrderedJson& r) { r["data"]["asOf"] = "2024-02-29"; }, accepted},
      {"asOf with hour 24", [](OrderedJson& r) { r["data"]["asOf"] = "2026-03-05T24:00:00Z"; }, refused},
      {"an http source", [](OrderedJson& r) { r["data"]["sources"][0]["url"] = "http://filings.example.test/"; },
       refused},
      {"a source with user information",
       [](OrderedJson& r) { r["data"]["sources"][0]["url"] = "https://me@filings.example.test/"; }, refused},
      {"a source URL of 4,096 characters",
       [](OrderedJson& r) {
         r["data"]["sources"][0]["url"] = "https://filings.example.test/" + std::string(4096 - 29, 'p');
       },
       accepted},
      {"a source URL of 4,097 characters",
       [](OrderedJson& r) {
         // Here 4,068 letters follow the 29 of the prefix, one character past the limit.
         r["data"]["sources"][0]["url"] = "https://filings.example.test/" + std::string(4097 - 29, 'p');
       },
       refused},
      {"a value at depth 12", [&](OrderedJson& r) { formula(r, 2)["inputs"]["deep"] = nested(8, 1); }, accepted},
      {"a value at depth 13", [&](OrderedJson& r) { formula(r, 2)["inputs"]["deep"] = nested(9, 1); }, refused},
      {"a key of 201 characters",
       [&](OrderedJson& r) { formula(r, 2)["inputs"][std::string(201, 'k')] = 1; }, refused},
      {"an input text of 20,001 characters",
       [&](OrderedJson& r) { formula(r, 2)["inputs"]["text"] = std::string(20'001, 't'); }, refused},
      {"an input list of 2,049 elements",
       [&](OrderedJson& r) { formula(r, 2)["inputs"]["list"] = std::vector<int>(2049, 0); }, refused},
      {"524,288 bytes", [](OrderedJson& r) { padFormulaReport(r, Limits::kJsonBytes); }, accepted},
      {"524,289 bytes", [](OrderedJson& r) { padFormulaReport(r, Limits::kJsonBytes + 1); }, refused},
      {"evidence of another asset", [](OrderedJson& r) { r["evidence"]["name"] = "Other"; },
       {"Invalid formula assessment.", ""}},
      {"evidence without a source", [](OrderedJson& r) { r["evidence"]["source"] = " "; }, refused},
  };
  for (const Case& c : cases) {
    // Each case starts from a new valid report, so changes do not add up from one case to the
    // next.
    OrderedJson report = validFormulaReport(evidence());
    c.change(report);
    EXPECT_EQ(verdictsOn(report), c.expected) << c.name;
  }
}

// The lists have 2,048 elements because the table above shows 2,049 being refused. That way the
// total number of values decides, not the length of one list.
TEST(ZuVaderezuzBoundedCopy, CountsEveryValue) {
  OrderedJson wide = OrderedJson::array();
  for (int i = 0; i < 24; ++i) wide.push_back(std::vector<int>(2048, 0));
  // 1 + 24 lists + 49,152 numbers = 49,177 values; a 25th list passes 50,000.
  EXPECT_NO_THROW(zuVaderezuzBoundedCopy(wide, "refused"));
  // This list adds itself and 2,048 numbers: 49,177 + 2,049 = 51,226.
  wide.push_back(std::vector<int>(2048, 0));
  EXPECT_THROW(zuVaderezuzBoundedCopy(wide, "refused"), FormatError);
  // JSON has no form for NaN and the library would write it as null, so the copy refuses it
  // instead of changing the value.
  EXPECT_THROW(zuVaderezuzBoundedCopy(OrderedJson(std::nan("")), "refused"), FormatError);
}

TEST(ZuVaderezuzFormulaReport, KeepsTheBoundedCopy) {
  OrderedJson report = validFormulaReport(evidence());
  report["scope"] = "basic";
  ZuVaderezuzFormulaReport kept = ZuVaderezuzFormulaReport::fromMap(report, evidence());
  EXPECT_TRUE(kept.isBasic());
  // Comparing the written text also reveals a changed member order or number type, such as 1
  // turning into 1.0, which == would let pass.
  EXPECT_EQ(kept.object().dump(), report.dump());
}

}  // namespace
}  // namespace diro::finance
