#pragma once

// A Formulas & Ratings report: the results of a fixed catalogue of 130 numbered formulas, four
// horizon ratings with their criteria and a model explanation, for one asset. Every report is
// first copied within fixed bounds (values, depth, sizes), so a damaged or hostile stored
// report costs bounded work to refuse; the validators then apply the format. Their one
// message never says which rule failed.
//
//   auto report = ZuVaderezuzFormulaReport::fromMap(stored, stored["evidence"]);
//   bool basic = report.isBasic();

#include <diro/platform/json.h>

#include <array>
#include <cstddef>
#include <string>

namespace diro::finance {

using platform::OrderedJson;

struct ZuVaderezuzBoundedCopyLimits {
  static constexpr std::size_t kValues = 50'000;
  static constexpr int kDepth = 12;  // the report object is depth 0
  static constexpr int kText = 20'000;
  static constexpr std::size_t kArray = 2'048;
  static constexpr std::size_t kObject = 1'024;
  static constexpr int kKey = 200;
  static constexpr std::size_t kJsonBytes = 524'288;
};

// The copy of `value` within the limits above; FormatError(`failure`) past any of them or for
// a number that is not finite.
OrderedJson zuVaderezuzBoundedCopy(const OrderedJson& value, const std::string& failure);

struct ZuVaderezuzDateRules {
  bool allowEmpty = false;
  bool allowDateOnly = false;
  bool requireUtc = true;
};
// The strict time stamps of these reports: "2026-03-05T07:04:09(.fraction)(Z|±hh:mm)" of a
// real calendar date, UTC only unless lifted; a bare date or the empty text when allowed.
bool zuVaderezuzStrictDate(const OrderedJson& value, ZuVaderezuzDateRules rules = {});

// The rule a report's source address meets: an https address with a host and no user
// information, of at most 4096 characters.
bool zuVaderezuzIsSourceUrl(const OrderedJson& value);

class ZuVaderezuzFormulaReport {
 public:
  static constexpr std::size_t kFormulas = 130;
  static constexpr std::array<const char*, 4> kHorizons = {"long_term", "mid_term", "swing", "day"};

  // Copies `report` and `evidence` within bounds and validates the copy against the evidence;
  // FormatError "Invalid formula assessment.".
  static ZuVaderezuzFormulaReport fromMap(const OrderedJson& report, const OrderedJson& evidence);

  // The bounded copy of the report object.
  const OrderedJson& object() const { return object_; }
  // A report of scope "basic" is shown as five statement ratios.
  bool isBasic() const { return object_.contains("scope"); }

 private:
  explicit ZuVaderezuzFormulaReport(OrderedJson object) : object_(std::move(object)) {}
  OrderedJson object_;
};

// The rules a report stored in a Portfolio entry must meet, on its bounded copy (made with
// zuVaderezuzCopySavedFormula); FormatError "Invalid saved formula assessment.". The evidence
// is only required to name an asset, which the entry then matches.
void zuVaderezuzValidateSavedFormula(const OrderedJson& boundedCopy);
OrderedJson zuVaderezuzCopySavedFormula(const OrderedJson& value);

}  // namespace diro::finance
