/*
 * Checks an assessment object against the evidence it claims to describe and builds a report from
 * it. fromMap works from the outside in: the envelope, the exact set of report members, the
 * sections, the framework table and last the sources. The first mismatch throws FormatError, so a
 * partly checked report is never returned.
 */
#include <diro/finance/vav_everizire_dazore.h>

#include <diro/finance/zu_vaderezuz_json.h>
#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>

#include "json_member.h"
#include "report_rules.h"

namespace diro::finance {

namespace {

using detail::hasExactly;
using detail::isFilledText;
using detail::memberOr;

void requireText(const OrderedJson& value, int limit) {
  if (!isFilledText(value, limit)) throw FormatError("Invalid assessment text.");
}

void requireSection(const OrderedJson& section) {
  if (!section.is_array() || section.empty() || section.size() > VavEverizireDazore::kSectionLimit) {
    throw FormatError("Invalid assessment section.");
  }
  for (const OrderedJson& item : section) requireText(item, VavEverizireDazore::kItemLimit);
}

}  // namespace

VavEverizireDazore VavEverizireDazore::fromMap(const OrderedJson& object, const OrderedJson& evidence) {
  // These type checks come first because the const operator[] used further down requires the
  // member to exist, and the source checks rely on an array.
  if (memberOr(object, "schema") != 1 ||
      !zuVaderezuzSame(memberOr(object, "evidence"), evidence) ||
      !memberOr(object, "report").is_object() || !memberOr(object, "sources").is_array() ||
      !detail::parsesAsIsoDate(memberOr(object, "generatedAt"))) {
    throw FormatError("The assessment did not match this asset evidence.");
  }
  const OrderedJson& report = object["report"];
  if (!hasExactly(report, {"summary", "strengths", "weaknesses", "risks", "unknowns", "investorsTable"})) {
    throw FormatError("Incomplete assessment.");
  }
  requireText(report["summary"], kSummaryLimit);
  for (const char* section : {"strengths", "weaknesses", "risks", "unknowns"}) {
    requireSection(report[section]);
  }

  const OrderedJson& table = report["investorsTable"];
  if (!table.is_array() || table.size() != kFrameworks.size()) {
    throw FormatError("Invalid framework perspectives.");
  }
  // Rows are matched by position, so the same frameworks in another order are rejected.
  for (std::size_t row = 0; row < kFrameworks.size(); ++row) {
    const OrderedJson& perspective = table[row];
    if (!hasExactly(perspective, {"framework", "assessment", "questions"}) ||
        perspective["framework"] != kFrameworks[row]) {
      throw FormatError("Invalid framework perspective.");
    }
    requireText(perspective["assessment"], kAssessmentLimit);
    requireSection(perspective["questions"]);
  }

  const OrderedJson& sourceUrl = memberOr(evidence, "sourceUrl");
  std::string url = sourceUrl.is_string() ? sourceUrl.get<std::string>() : std::string();
  const OrderedJson& sources = object["sources"];
  // With no url in the evidence the list must be empty; with one it must hold a single source with
  // that same url and a title text. A url that is not a string counts as none.
  bool sourcesMatch = sources.size() == (url.empty() ? 0u : 1u);
  for (const OrderedJson& source : sources) {
    if (!source.is_object() || memberOr(source, "url") != url ||
        !memberOr(source, "title").is_string()) {
      sourcesMatch = false;
    }
  }
  if (!sourcesMatch) throw FormatError("Assessment sources did not match supplied evidence.");

  return VavEverizireDazore(zuVaderezuzCopy(object));
}

}  // namespace diro::finance
