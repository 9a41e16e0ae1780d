/*
 * Builds complete JSON reports that tests accept as they are or damage in one place. The two
 * builders embed the caller's evidence unchanged and take their row order from the framework and
 * horizon lists of the report classes, so the fixtures follow those lists. The padding function
 * then grows a finished formula report in place to an exact serialized size.
 */
#include "report_fixtures.h"

#include <diro/finance/vav_everizire_dazore.h>
#include <diro/finance/zu_vaderezuz_formula_report.h>

#include <stdexcept>

namespace diro::finance::testing {

OrderedJson validSummary(const OrderedJson& evidence) {
  OrderedJson table = OrderedJson::array();
  // Rows follow the order of kFrameworks because position matters: swapping two rows is enough to
  // get a summary refused.
  for (const char* framework : VavEverizireDazore::kFrameworks) {
    table.push_back({{"framework", framework},
                     {"assessment", "Steady cash flows."},
                     {"questions", {"What moat remains?"}}});
  }
  OrderedJson sources = OrderedJson::array();
  // A missing sourceUrl reads as an empty string, and then the sources list stays empty instead of
  // holding an entry with a blank address.
  std::string url = evidence.value("sourceUrl", "");
  if (!url.empty()) sources.push_back({{"url", url}, {"title", "Market page"}});
  return OrderedJson{{"schema", 1},
                     {"evidence", evidence},
                     {"report",
                      {{"summary", "A measured view."},
                       {"strengths", {"Liquidity"}},
                       {"weaknesses", {"Volatility"}},
                       {"risks", {"Regulation"}},
                       {"unknowns", {"Future adoption"}},
                       {"investorsTable", table}}},
                     {"sources", sources},
                     {"generatedAt", "2026-03-05T09:00:00Z"}};
}

OrderedJson validFormulaReport(const OrderedJson& evidence) {
  OrderedJson formulas = OrderedJson::array();
  // The numbers agree with the expression a / b: formula 7 has a = 7 and b = 1, so its value is 7.
  for (int id = 1; id <= 130; ++id) {
    formulas.push_back({{"id", id},
                        {"name", "Formula " + std::to_string(id)},
                        {"category", "Valuation"},
                        {"expression", "a / b"},
                        {"status", "calculated"},
                        {"value", id},
                        {"unit", "fraction"},
                        {"inputs", {{"a", id}, {"b", 1}}},
                        {"missing", OrderedJson::array()},
                        {"reason", ""}});
  }
  OrderedJson ratings = OrderedJson::array();
  for (const char* horizon : ZuVaderezuzFormulaReport::kHorizons) {
    ratings.push_back({{"horizon", horizon},
                       {"verdict", "thumbs_up"},
                       {"label", "Favourable"},
                       {"reason", "Margins hold."},
                       {"formulaIds", {1, 2, 3}},
                       {"criteria", {{{"label", "Margin"}, {"passed", nullptr}, {"detail", ""}}}}});
  }
  return OrderedJson{
      {"schema", 1},
      {"kind", "formulas"},
      {"evidence", evidence},
      {"generatedAt", "2026-03-05T09:00:00.123456789Z"},
      {"methodology", "Statement ratios from dated filings."},
      {"data",
       {{"status", "available"},
        {"asOf", "2026-03-01"},
        {"period", "FY2025"},
        {"units", "USD"},
        {"sources", {{{"title", "Filing"}, {"url", "https://filings.example.test/10-k"}}}},
        {"reason", ""}}},
      {"formulas", formulas},
      {"ratings", ratings},
      {"explanation",
       {{"summary", "Computed from the filing."},
        {"formulaNotes", {{{"formulaId", 7}, {"explanation", "Uses trailing revenue."}}}},
        {"ratingNotes", {{{"horizon", "day"}, {"explanation", "Too short to judge."}}}},
        {"limitations", {"One filing only."}}}}};
}

// Needs a report that already has a first formula with inputs. It throws when the target is below
// the current size, or when the bytes still missing cannot hold one more empty member; by then the
// report has already been changed.
void padFormulaReport(OrderedJson& report, std::size_t bytes) {
  OrderedJson& inputs = report["formulas"][0]["inputs"];
  for (int part = 0;; ++part) {
    std::size_t now = report.dump().size();
    if (now == bytes) return;
    std::string key = "pad" + std::to_string(part);
    // The empty member is added first so that its own cost is measured. With 20,000 bytes missing,
    // `,"pad0":""` takes 10 and 19,000 letters follow; pad1 takes 10 of the last 990 and gets 980
    // letters.
    inputs[key] = "";
    std::size_t withEmpty = report.dump().size();
    if (withEmpty > bytes) throw std::logic_error("cannot pad to that size");
    std::size_t room = bytes - withEmpty;
    // The letter x needs no JSON escape, so one character adds exactly one byte to the dump.
    inputs[key] = std::string(std::min<std::size_t>(room, 19'000), 'x');
  }
}

}  // namespace diro::finance::testing
