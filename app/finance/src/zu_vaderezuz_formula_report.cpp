/*
 * Checks a formula report against a strict format and wraps it only if each rule holds. A freshly
 * opened report is copied, compared with the evidence it was requested for and then moved into the
 * result, while a saved one is checked without expected evidence and with its own failure message.
 * Both paths run the same rule object, which walks from the outer members down to data, formulas,
 * ratings and explanation and throws FormatError at the first mismatch. The date and address
 * checks are also usable on their own and answer with a bool instead of throwing.
 */
#include <diro/finance/zu_vaderezuz_formula_report.h>

#include <diro/finance/zu_vaderezuz_json.h>
#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <set>

#include "json_member.h"
#include "report_rules.h"

namespace diro::finance {

namespace {

using detail::hasExactly;
using detail::isFilledText;
using detail::isTextUpTo;
using detail::memberOr;

// The rule object keeps a reference to one of these two strings, so they have to outlive it; at
// namespace scope they do.
const std::string kOpenFailure = "Invalid formula assessment.";
const std::string kSavedFailure = "Invalid saved formula assessment.";

constexpr int kLongText = 12'000;
constexpr int kText = 6'000;
constexpr int kLabel = 1'000;
// These three cap the number of array elements, whereas the limits above cap the length of a
// single text.
constexpr std::size_t kSources = 512;
constexpr std::size_t kMissing = 256;
constexpr std::size_t kLimitations = 64;

bool oneOf(const OrderedJson& value, std::initializer_list<const char*> allowed) {
  return value.is_string() &&
         std::any_of(allowed.begin(), allowed.end(), [&](const char* text) { return value == text; });
}

bool isInteger(const OrderedJson& value) {
  // True for signed and unsigned integers but not for floats, so 1.0 is refused even though it
  // compares equal to 1.
  return value.is_number_integer();
}

bool integerIn(const OrderedJson& value, std::int64_t low, std::int64_t high) {
  if (!isInteger(value)) return false;
  // Large unsigned values must be refused before the signed read below: 18446744073709551615 would
  // turn into -1 there. The cast of high is only right for bounds of zero or more, such as the 130
  // used here.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) {
    return false;
  }
  auto number = value.get<std::int64_t>();
  return number >= low && number <= high;
}

bool isNumericResult(const OrderedJson& value) {
  if (value.is_null()) return true;
  if (value.is_number()) return !value.is_number_float() || std::isfinite(value.get<double>());
  if (value.is_array() || value.is_object()) {
    // Containers are checked recursively and may hold nulls: [1, null, {"a": 2}] passes, ["1"] and
    // [true] do not. An empty array or object passes as well.
    return std::all_of(value.begin(), value.end(), [](const OrderedJson& item) { return isNumericResult(item); });
  }
  return false;
}

// Applies the format to a bounded copy; the first broken rule fails with the one message.
class FormulaRules {
 public:
  // Setting opened adds the single-number rule for the statement ratios, which saved reports are
  // not held to.
  FormulaRules(const std::string& failure, bool opened) : failure_(failure), opened_(opened) {}

  void require(bool holds) const {
    if (!holds) throw FormatError(failure_);
  }

  // Member sets are checked before members are read by name, because indexing a const JSON object
  // with an absent key is undefined. Keep that order when adding rules here or in the helpers.
  void validate(const OrderedJson& report, const OrderedJson* expectedEvidence) const {
    static const std::initializer_list<std::string_view> kMembers = {
        "schema", "kind", "evidence", "generatedAt", "methodology", "data", "formulas", "ratings",
        "explanation"};
    bool scoped = report.is_object() && report.contains("scope");
    if (scoped) {
      // The count and the presence test together allow exactly the nine listed members plus
      // "scope"; an extra or missing key breaks one of the two.
      require(report.size() == kMembers.size() + 1 && report["scope"] == "basic");
      require(std::all_of(kMembers.begin(), kMembers.end(), [&](auto key) { return report.contains(key); }));
    } else {
      require(hasExactly(report, kMembers));
    }
    require(isInteger(report["schema"]) && report["schema"] == 1);
    require(report["kind"] == "formulas");

    const OrderedJson& evidence = report["evidence"];
    if (expectedEvidence != nullptr) {
      // The comparison uses the canonical text, so the order of keys does not matter, but 1 and
      // 1.0 count as different.
      require(zuVaderezuzSame(evidence, *expectedEvidence));
    } else {
      // With nothing to compare against, only the two identifying texts are required and other
      // evidence members go unchecked.
      require(evidence.is_object() && isFilledText(memberOr(evidence, "assetId"), kLongText) &&
              isFilledText(memberOr(evidence, "source"), kLongText));
    }
    require(zuVaderezuzStrictDate(report["generatedAt"]));
    require(isFilledText(report["methodology"], kLongText));

    const OrderedJson& data = report["data"];
    validateData(data);
    validateFormulas(report["formulas"]);
    // Reading the status here relies on validateData having already proved that the member exists.
    validateRatings(report["ratings"], data["status"] == "available");
    validateExplanation(report["explanation"]);
  }

 private:
  void validateData(const OrderedJson& data) const {
    require(hasExactly(data, {"status", "asOf", "period", "units", "sources", "reason"}));
    require(oneOf(data["status"], {"available", "missing", "stale", "invalid"}));
    // This date is looser than generatedAt: it may be empty, a bare day, or a time with an offset
    // other than UTC.
    require(zuVaderezuzStrictDate(data["asOf"], {.allowEmpty = true, .allowDateOnly = true, .requireUtc = false}));
    for (const char* key : {"period", "units", "reason"}) require(isTextUpTo(data[key], kLongText));
    const OrderedJson& sources = data["sources"];
    require(sources.is_array() && sources.size() <= kSources);
    for (const OrderedJson& source : sources) {
      require(hasExactly(source, {"title", "url"}));
      require(isFilledText(source["title"], 2000));
      require(zuVaderezuzIsSourceUrl(source["url"]));
    }
  }

  void validateFormulas(const OrderedJson& formulas) const {
    require(formulas.is_array() && formulas.size() <= ZuVaderezuzFormulaReport::kFormulas);
    require(formulas.size() == ZuVaderezuzFormulaReport::kFormulas);
    for (std::size_t index = 0; index < formulas.size(); ++index) {
      const OrderedJson& formula = formulas[index];
      // Ids must follow the array order without gaps, starting at 1 for index 0, so an entry can
      // be found by its position.
      auto position = static_cast<std::int64_t>(index + 1);
      require(hasExactly(formula, {"id", "name", "category", "expression", "status", "value", "unit",
                                   "inputs", "missing", "reason"}));
      require(isInteger(formula["id"]) && formula["id"] == position);
      require(oneOf(formula["status"], {"calculated", "missing_inputs", "invalid_inputs",
                                        "not_applicable", "assumptions_required"}));
      for (const char* key : {"name", "category", "expression"}) require(isFilledText(formula[key], kText));
      require(isTextUpTo(formula["unit"], kLabel));
      require(isTextUpTo(formula["reason"], kText));
      require(formula["inputs"].is_object());
      const OrderedJson& value = formula["value"];
      bool calculated = formula["status"] == "calculated";
      require(isNumericResult(value));
      // Status and value must agree in both directions: a calculated formula has a non-null value,
      // and any other status has null.
      require(calculated == !value.is_null());
      // When opening, these ratios must be one plain number, although isNumericResult would also
      // accept an array or object. A saved report with such a container still passes.
      if (opened_ && calculated && isStatementRatio(position)) require(value.is_number());
      const OrderedJson& missing = formula["missing"];
      require(missing.is_array() && missing.size() <= kMissing);
      for (const OrderedJson& name : missing) require(isFilledText(name, 200));
    }
  }

  static bool isStatementRatio(std::int64_t id) {
    // These are positions in the formula list, so renumbering the formulas means changing this set
    // too.
    return id == 41 || id == 42 || id == 43 || id == 50 || id == 51;
  }

  void validateRatings(const OrderedJson& ratings, bool dataAvailable) const {
    const auto& horizons = ZuVaderezuzFormulaReport::kHorizons;
    require(ratings.is_array() && ratings.size() <= horizons.size());
    require(ratings.size() == horizons.size());
    for (std::size_t index = 0; index < horizons.size(); ++index) {
      const OrderedJson& rating = ratings[index];
      require(hasExactly(rating, {"horizon", "verdict", "label", "reason", "formulaIds", "criteria"}));
      // Ratings are matched to kHorizons by index, so the right horizons in another order are
      // refused.
      require(rating["horizon"] == horizons[index]);
      require(oneOf(rating["verdict"], {"thumbs_up", "thumbs_down", "insufficient_evidence", "not_applicable"}));
      // A positive verdict needs data whose status is "available"; with stale, missing or invalid
      // data the other three verdicts remain possible.
      require(rating["verdict"] != "thumbs_up" || dataAvailable);
      require(isFilledText(rating["label"], kLabel));
      require(isFilledText(rating["reason"], kText));
      const OrderedJson& ids = rating["formulaIds"];
      require(ids.is_array() && ids.size() <= ZuVaderezuzFormulaReport::kFormulas);
      std::set<std::int64_t> seen;
      for (const OrderedJson& id : ids) {
        require(integerIn(id, 1, 130));
        // insert reports false for an id already in the set, so [3, 3] fails on its second
        // element. The range check before it also ensures that the id can be read as an integer.
        require(seen.insert(id.get<std::int64_t>()).second);
      }
      const OrderedJson& criteria = rating["criteria"];
      require(criteria.is_array() && criteria.size() <= ZuVaderezuzFormulaReport::kFormulas);
      for (const OrderedJson& criterion : criteria) {
        require(hasExactly(criterion, {"label", "passed", "detail"}));
        require(isFilledText(criterion["label"], kLabel));
        require(isTextUpTo(criterion["detail"], kText));
        // Null is a third state beside true and false, and the verdict is not compared with these
        // outcomes.
        require(criterion["passed"].is_null() || criterion["passed"].is_boolean());
      }
    }
  }

  void validateExplanation(const OrderedJson& explanation) const {
    require(hasExactly(explanation, {"summary", "formulaNotes", "ratingNotes", "limitations"}));
    require(isFilledText(explanation["summary"], kLongText));

    const OrderedJson& formulaNotes = explanation["formulaNotes"];
    // Notes are optional and may come in any order, unlike the formulas themselves. An empty array
    // passes, but a second note for the same formula does not.
    require(formulaNotes.is_array() && formulaNotes.size() <= ZuVaderezuzFormulaReport::kFormulas);
    std::set<std::int64_t> formulasSeen;
    for (const OrderedJson& note : formulaNotes) {
      require(hasExactly(note, {"formulaId", "explanation"}));
      require(integerIn(note["formulaId"], 1, 130));
      require(formulasSeen.insert(note["formulaId"].get<std::int64_t>()).second);
      require(isFilledText(note["explanation"], kText));
    }

    const auto& horizons = ZuVaderezuzFormulaReport::kHorizons;
    const OrderedJson& ratingNotes = explanation["ratingNotes"];
    require(ratingNotes.is_array() && ratingNotes.size() <= horizons.size());
    std::set<std::string> horizonsSeen;
    for (const OrderedJson& note : ratingNotes) {
      require(hasExactly(note, {"horizon", "explanation"}));
      const OrderedJson& horizon = note["horizon"];
      require(std::any_of(horizons.begin(), horizons.end(), [&](const char* h) { return horizon == h; }));
      // Matching one of the horizon names above proves that the value is a string, which
      // get<std::string> needs.
      require(horizonsSeen.insert(horizon.get<std::string>()).second);
      require(isFilledText(note["explanation"], kText));
    }

    const OrderedJson& limitations = explanation["limitations"];
    require(limitations.is_array() && limitations.size() <= kLimitations);
    for (const OrderedJson& limitation : limitations) require(isFilledText(limitation, kText));
  }

  const std::string& failure_;
  bool opened_;
};

bool isDigits(std::string_view text, std::size_t from, std::size_t count) {
  // The bound is tested first, so callers may ask about positions past the end and simply get
  // false.
  if (from + count > text.size()) return false;
  return std::all_of(text.begin() + from, text.begin() + from + count,
                     [](char c) { return c >= '0' && c <= '9'; });
}

int numberAt(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  // Has no checks of its own: the range must already have passed isDigits. For "2024-05-17",
  // position 5 and count 2 give 5.
  for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

bool zuVaderezuzIsSourceUrl(const OrderedJson& value) {
  if (!isTextUpTo(value, 4096)) return false;
  GError* error = nullptr;
  GUri* uri = g_uri_parse(value.get_ref<const std::string&>().c_str(), G_URI_FLAGS_NONE, &error);
  if (uri == nullptr) {
    // GLib hands over ownership of the error, so it is freed even though its text is not used.
    g_clear_error(&error);
    return false;
  }
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  // The scheme is compared without regard to case, and a user name before the host is refused.
  // This has to be worked out before the unref, since scheme and host point into the parsed
  // object.
  bool ok = scheme != nullptr && g_ascii_strcasecmp(scheme, "https") == 0 && host != nullptr &&
            host[0] != '\0' && g_uri_get_userinfo(uri) == nullptr;
  g_uri_unref(uri);
  return ok;
}

// Checks run from cheap to costly: type, length, day shape, real calendar day, then the time. An
// empty text is decided by allowEmpty alone, before any of the shape rules.
bool zuVaderezuzStrictDate(const OrderedJson& value, ZuVaderezuzDateRules rules) {
  if (!value.is_string()) return false;
  std::string_view text = value.get_ref<const std::string&>();
  if (text.size() > 80) return false;  // ASCII is all that can pass, so bytes are characters
  if (text.empty()) return rules.allowEmpty;
  if (detail::isBlank(text)) return false;
  // The size test stands before the direct reads of text[4] and text[7], so a short text such as
  // "2024" ends here without reading past its end.
  if (!isDigits(text, 0, 4) || text.size() < 10 || text[4] != '-' || !isDigits(text, 5, 2) ||
      text[7] != '-' || !isDigits(text, 8, 2)) {
    return false;
  }
  std::chrono::year_month_day day{std::chrono::year(numberAt(text, 0, 4)),
                                  std::chrono::month(numberAt(text, 5, 2)),
                                  std::chrono::day(numberAt(text, 8, 2))};
  // Refuses days that have the right shape but do not exist, such as 2023-02-29.
  if (!day.ok()) return false;
  // A bare day returns before the zone test, so requireUtc has no effect on it. Without
  // allowDateOnly it fails at the pattern below, which demands a time.
  if (rules.allowDateOnly && text.size() == 10) return true;

  // Seconds and a zone are mandatory, a fraction has 1 to 9 digits, and hour 24 or second 60 is
  // refused. Being static, the pattern is compiled only once.
  static const std::regex kTime(
      R"(^\d{4}-\d{2}-\d{2}T([01]\d|2[0-3]):[0-5]\d:[0-5]\d(\.\d{1,9})?(Z|[+-]([01]\d|2[0-3]):[0-5]\d)$)");
  if (!std::regex_match(text.begin(), text.end(), kTime)) return false;
  try {
    platform::parseIsoDateTime(text);
  } catch (const FormatError&) {
    return false;
  }
  // UTC must be written as "Z" or "+00:00"; "-00:00" matches the pattern but is refused here.
  if (rules.requireUtc) return text.ends_with("Z") || text.ends_with("+00:00");
  return true;
}

ZuVaderezuzFormulaReport ZuVaderezuzFormulaReport::fromMap(const OrderedJson& report,
                                                           const OrderedJson& evidence) {
  // The copy is made before validation and is the very object stored, so what was checked is what
  // the report holds.
  OrderedJson copy = zuVaderezuzBoundedCopy(report, kOpenFailure);
  OrderedJson expected = zuVaderezuzBoundedCopy(evidence, kOpenFailure);
  FormulaRules(kOpenFailure, true).validate(copy, &expected);
  return ZuVaderezuzFormulaReport(std::move(copy));
}

void zuVaderezuzValidateSavedFormula(const OrderedJson& boundedCopy) {
  // Throws on a broken rule and returns nothing; the caller keeps its own copy. A null expectation
  // selects the shorter evidence check.
  FormulaRules(kSavedFailure, false).validate(boundedCopy, nullptr);
}

OrderedJson zuVaderezuzCopySavedFormula(const OrderedJson& value) {
  return zuVaderezuzBoundedCopy(value, kSavedFailure);
}

}  // namespace diro::finance
