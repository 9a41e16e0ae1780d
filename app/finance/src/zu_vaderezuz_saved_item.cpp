/*
 * Rebuilds saved portfolio items and their report histories from JSON, and writes them back with a
 * fixed member order. ZuVaderezuzSavedItem::fromMap checks the entry's own members first, then
 * ties each report to the entry's asset by id and source, and fills in the remaining fields last.
 * A formula assessment goes through ZuVaderezuzSavedFormula::fromMap before its identity is
 * compared. A refusal is thrown, so a caller gets a complete item or none.
 */
#include <diro/finance/zu_vaderezuz_formula_report.h>
#include <diro/finance/zu_vaderezuz_json.h>
#include <diro/finance/zu_vaderezuz_saved.h>
#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>

#include "json_member.h"
#include "report_rules.h"

namespace diro::finance {

namespace {

using detail::memberOr;

// get_ref throws on a value of another type, so the is_string test has to come first. A text of
// spaces counts as non-empty here.
bool isNonEmptyText(const OrderedJson& value) {
  return value.is_string() && !value.get_ref<const std::string&>().empty();
}

// The members are compared as JSON values, so an assetId of the number 7 does not match the id
// "7".
bool namesAsset(const OrderedJson& evidence, const std::string& id, const std::string& source) {
  return memberOr(evidence, "assetId") == id && memberOr(evidence, "source") == source;
}

}  // namespace

// The NUL keeps the two parts apart: source "ab" with id "c" and source "a" with id "bc" give
// different keys. Appending the literal "\0" would add nothing, hence push_back.
std::string zuVaderezuzAssetId(const OrderedJson& asset) {
  std::string id = detail::textOr(asset, "source");
  id.push_back('\0');
  id += detail::textOr(asset, "id");
  return id;
}

ZuVaderezuzSavedFormula ZuVaderezuzSavedFormula::fromMap(const OrderedJson& map) {
  const std::string failure = "Invalid saved formula assessment.";
  // Two members, both of them named, leaves no room for a third. The contains tests must precede
  // map["savedAt"] and map["data"], because reading an absent key of a const object is undefined.
  if (!map.is_object() || map.size() != 2 || !map.contains("savedAt") || !map.contains("data") ||
      !zuVaderezuzStrictDate(map["savedAt"]) || !map["data"].is_object()) {
    throw FormatError(failure);
  }
  // The copy is what gets validated and kept, so the checked value and the stored value are the
  // same.
  OrderedJson copy = zuVaderezuzCopySavedFormula(map["data"]);
  zuVaderezuzValidateSavedFormula(copy);
  return ZuVaderezuzSavedFormula(map["savedAt"].get<std::string>(), std::move(copy));
}

OrderedJson ZuVaderezuzSavedFormula::toJson() const {
  return OrderedJson{{"savedAt", savedAt_}, {"data", data_}};
}

ZuVaderezuzSavedItem ZuVaderezuzSavedItem::fromMap(const OrderedJson& map) {
  const OrderedJson& asset = memberOr(map, "asset");
  const OrderedJson& status = memberOr(map, "status");
  const OrderedJson& reports = memberOr(map, "reports");
  if (!asset.is_object() || !isNonEmptyText(memberOr(asset, "id")) ||
      !isNonEmptyText(memberOr(asset, "name")) ||
      (status != "active" && status != "stale" && status != "unavailable") ||
      !detail::parsesAsIsoDate(memberOr(map, "savedAt")) || !reports.is_array() ||
      reports.size() > kReportLimit) {
    throw FormatError("Invalid saved asset.");
  }
  std::string id = asset["id"].get<std::string>();
  std::string source = detail::textOr(asset, "source");

  ZuVaderezuzSavedItem item;
  item.reports_.reserve(reports.size());
  for (const OrderedJson& report : reports) {
    const OrderedJson& evidence = memberOr(report, "evidence");
    // Identity is compared before the report is parsed, so a report on another asset gets this
    // message even when its content breaks a rule too.
    if (!evidence.is_object() || !namesAsset(evidence, id, source)) {
      throw FormatError("Invalid saved report identity.");
    }
    item.reports_.push_back(VavEverizireDazore::fromMap(report, evidence));
  }

  // A static array gives the reference below something that outlives the expression. An absent
  // list therefore reads as empty, while an explicit null is refused as not being an array.
  static const OrderedJson kNone = OrderedJson::array();
  const OrderedJson& formulas = map.contains("formulaReports") ? map["formulaReports"] : kNone;
  if (!formulas.is_array() || formulas.size() > kReportLimit) {
    throw FormatError("Invalid saved formula history.");
  }
  item.formulaReports_.reserve(formulas.size());
  for (const OrderedJson& saved : formulas) {
    if (!saved.is_object()) throw FormatError("Invalid saved formula assessment.");
    ZuVaderezuzSavedFormula formula = ZuVaderezuzSavedFormula::fromMap(saved);
    // The assessment has passed its own validation by now, so a broken one reports that failure
    // rather than a wrong identity.
    if (!namesAsset(formula.data()["evidence"], id, source)) {
      throw FormatError("Invalid saved formula identity.");
    }
    item.formulaReports_.push_back(std::move(formula));
  }

  item.asset_ = zuVaderezuzCopy(asset);
  // The status equalled one of three texts above, so it is a string and this conversion cannot
  // throw.
  item.status_ = status.get<std::string>();
  item.savedAt_ = map["savedAt"].get<std::string>();
  return item;
}

// formulaReports is written even when empty, so an entry read without that member gains an empty
// list on its next write.
OrderedJson ZuVaderezuzSavedItem::toJson() const {
  OrderedJson reports = OrderedJson::array();
  for (const auto& report : reports_) reports.push_back(report.object());
  OrderedJson formulas = OrderedJson::array();
  for (const auto& formula : formulaReports_) formulas.push_back(formula.toJson());
  return OrderedJson{{"asset", asset_},
                     {"status", status_},
                     {"savedAt", savedAt_},
                     {"reports", std::move(reports)},
                     {"formulaReports", std::move(formulas)}};
}

}  // namespace diro::finance
