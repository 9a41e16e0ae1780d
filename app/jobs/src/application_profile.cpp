/*
 * Defines the application profile: its field and record tables, its strict reader, its writer and
 * the values it offers for form filling. fromMap checks keys against the tables, reads each text
 * through the same length and character checks, then measures the whole result; any failure throws
 * and no partial profile is returned. The tables drive reading, writing and lookups by position,
 * so their order is part of the contract. Text is trimmed while reading, so a profile written back
 * can differ from its input in outer whitespace.
 */
#include <diro/jobs/application_profile.h>

#include <diro/jobs/application_sensitive.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

#include "jobs_text.h"

#include <algorithm>
#include <set>

namespace diro::jobs {
namespace {

using platform::Json;
using platform::OrderedJson;

constexpr const char* kContact = "Contact and address";
constexpr const char* kResume = "Resume and skills";
constexpr const char* kAvailability = "Availability and preferences";
// Per-text limits in UTF-16 units; kMapLimit bounds the whole serialized profile in the same unit.
constexpr std::size_t kShort = 1000;
constexpr std::size_t kLong = 8000;
constexpr std::size_t kMapLimit = 150000;

[[noreturn]] void unreadable() { throw FormatError("Unreadable application profile."); }

// Control characters other than tab, line feed and carriage return.
bool refusedCharacter(unsigned char c) { return (c <= 0x08) || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || c == 0x7F; }

// Absent or null reads as ""; anything else must be text within `limit` UTF-16 units (before
// trimming) without a refused character, and is kept trimmed.
std::string text(const Json& map, const std::string& key, std::size_t limit) {
  auto found = map.find(key);
  if (found == map.end() || found->is_null()) return "";
  if (!found->is_string()) unreadable();
  const std::string& value = found->get_ref<const std::string&>();
  // An empty result means the length couldn't be determined, and such text is refused like one
  // that is too long.
  auto length = detail::utf16Length(value);
  if (!length || *length > limit) unreadable();
  // Testing single bytes is enough: the bytes of a multi-byte UTF-8 character are 0x80 or higher
  // and are never refused.
  if (std::any_of(value.begin(), value.end(), [](char c) { return refusedCharacter(static_cast<unsigned char>(c)); })) {
    unreadable();
  }
  return platform::diroTrimmedText(value);
}

// Unknown keys are refused but missing ones are allowed, so an empty object passes. Callers that
// need a key must look for it themselves.
void requireKeys(const Json& map, const std::set<std::string>& allowed) {
  if (!map.is_object()) unreadable();
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (!allowed.contains(it.key())) unreadable();
  }
}

struct RowKind {
  const char* name;
  std::size_t maxRows;
  std::vector<std::string> keys;
};

// fromMap picks these by index: 0 work, 1 education, 2 references, 3 answers. The first three
// follow the order of diroApplicationRecordLabels, so a record kind added or moved there shifts
// the indexes.
const std::vector<RowKind>& rowKinds() {
  static const std::vector<RowKind> kinds = [] {
    std::vector<RowKind> result;
    for (const auto& [kind, keys] : diroApplicationRecordLabels()) {
      RowKind row{nullptr, 20, {}};
      // A kind other than work or education is named "references" here, so a new kind needs its
      // own branch.
      row.name = kind == "work" ? "work" : kind == "education" ? "education" : "references";
      for (const auto& key : keys) row.keys.emplace_back(key.key);
      result.push_back(std::move(row));
    }
    result.push_back({"answers", 100, {"question", "answer"}});
    return result;
  }();
  return kinds;
}

// Long text is allowed for a job description and a saved answer; a question gets 1000 units and
// its answer 8000.
std::size_t cellLimit(const std::string& key) { return key == "description" || key == "answer" ? kLong : kShort; }

// Every row read has a cell for each key, in the order of kind.keys, with "" for a missing one.
// That is why answer[0] can be taken as the question and answer[1] as the answer. An absent or
// null list gives no rows.
std::vector<DiroApplicationProfile::Row> rows(const Json& map, const RowKind& kind) {
  std::vector<DiroApplicationProfile::Row> result;
  auto found = map.find(kind.name);
  if (found == map.end() || found->is_null()) return result;
  if (!found->is_array() || found->size() > kind.maxRows) unreadable();
  const std::set<std::string> allowed(kind.keys.begin(), kind.keys.end());
  for (const Json& row : *found) {
    requireKeys(row, allowed);
    DiroApplicationProfile::Row read;
    for (const std::string& key : kind.keys) read.emplace_back(key, text(row, key, cellLimit(key)));
    result.push_back(std::move(read));
  }
  return result;
}

// OrderedJson keeps insertion order, so keys are written in table order. Blank cells are written
// as "".
OrderedJson rowsToJson(const std::vector<DiroApplicationProfile::Row>& rows) {
  OrderedJson list = OrderedJson::array();
  for (const auto& row : rows) {
    OrderedJson object = OrderedJson::object();
    for (const auto& [key, value] : row) object[key] = value;
    list.push_back(std::move(object));
  }
  return list;
}

}  // namespace

// Order matters: ordinaryFillValues takes positions 0 to 13 as the contact fields and 0, 1 and 2
// as first, middle and last name. diroApplicationValueChoices pairs this table with the stored
// fields by index.
const std::array<DiroApplicationField, 26>& diroApplicationFieldLabels() {
  static const std::array<DiroApplicationField, 26> fields = {{
      {"firstName", "First name", kShort, kContact},
      {"middleName", "Middle name", kShort, kContact},
      {"lastName", "Last name", kShort, kContact},
      {"preferredName", "Preferred name", kShort, kContact},
      {"email", "Email", kShort, kContact},
      {"phone", "Phone", kShort, kContact},
      {"address", "Street address", kShort, kContact},
      {"address2", "Apartment / unit", kShort, kContact},
      {"city", "City", kShort, kContact},
      {"region", "State / province", kShort, kContact},
      {"postalCode", "ZIP / postal code", kShort, kContact},
      {"country", "Country", kShort, kContact},
      {"linkedin", "LinkedIn URL", kShort, kContact},
      {"portfolio", "Portfolio / website URL", kShort, kContact},
      {"summary", "Professional summary", kLong, kResume},
      {"skills", "Skills", kLong, kResume},
      {"languages", "Languages", kShort, kResume},
      {"certifications", "Certifications / licenses", kLong, kResume},
      {"availability", "Available days / shifts", kShort, kAvailability},
      {"startDate", "Available start date", kShort, kAvailability},
      {"desiredPay", "Desired pay", kShort, kAvailability},
      {"payPeriod", "Pay currency / period", kShort, kAvailability},
      {"relocation", "Relocation preference", kShort, kAvailability},
      {"travel", "Travel preference", kShort, kAvailability},
      {"workAuthorization", "Work authorization (your answer)", kShort, kAvailability},
      {"sponsorship", "Sponsorship requirement (your answer)", kShort, kAvailability},
  }};
  return fields;
}

const std::vector<std::pair<std::string, std::vector<DiroApplicationRecordKey>>>& diroApplicationRecordLabels() {
  static const std::vector<std::pair<std::string, std::vector<DiroApplicationRecordKey>>> labels = {
      {"work",
       {{"employer", "Employer"},
        {"title", "Job title"},
        {"start", "Start (YYYY-MM)"},
        {"end", "End (YYYY-MM or Present)"},
        {"location", "Location"},
        {"description", "Responsibilities / achievements"},
        {"reasonLeaving", "Reason for leaving"},
        {"supervisor", "Supervisor"},
        {"contactAllowed", "May an employer contact this supervisor? (your answer)"}}},
      {"education",
       {{"school", "School"},
        {"degree", "Degree / qualification"},
        {"field", "Field of study"},
        {"start", "Start (YYYY-MM)"},
        {"end", "End / expected graduation (YYYY-MM)"},
        {"grade", "Grade / GPA (optional)"}}},
      {"references", {{"name", "Name"}, {"relationship", "Relationship"}, {"email", "Email"}, {"phone", "Phone"}}},
  };
  return labels;
}

// "version" and "fields" are required, while the four lists may be absent. Work is read from
// validated keys onward, and the size check comes last because it needs the finished profile.
DiroApplicationProfile DiroApplicationProfile::fromMap(const Json& map) {
  requireKeys(map, {"version", "fields", "work", "education", "references", "answers"});
  auto version = map.find("version");
  if (version == map.end() || !version->is_number() || *version != 1) unreadable();
  auto fields = map.find("fields");
  if (fields == map.end()) unreadable();
  std::set<std::string> fieldKeys;
  for (const auto& field : diroApplicationFieldLabels()) fieldKeys.insert(field.key);
  requireKeys(*fields, fieldKeys);

  DiroApplicationProfile profile;
  for (const auto& field : diroApplicationFieldLabels()) {
    profile.fields_.emplace_back(field.key, text(*fields, field.key, field.limit));
  }
  const auto& kinds = rowKinds();
  profile.work_ = rows(map, kinds[0]);
  profile.education_ = rows(map, kinds[1]);
  profile.references_ = rows(map, kinds[2]);
  profile.answers_ = rows(map, kinds[3]);
  // Cells are already trimmed, so a question or answer of spaces counts as empty. One such entry,
  // or one sensitive question, makes the entire profile unreadable rather than being dropped.
  for (const Row& answer : profile.answers_) {
    const std::string& question = answer[0].second;
    if (question.empty() || answer[1].second.empty() || diroApplicationSensitive(question)) unreadable();
  }
  // The per-text limits alone don't bound the total: 100 answers of 9000 units with their
  // questions would make 900000. The count is taken on the compact JSON, so key names, quotes and
  // escapes use up part of the 150000.
  const std::string compact = profile.toMap().dump();
  auto length = detail::utf16Length(compact);
  if (!length || *length > kMapLimit) unreadable();
  return profile;
}

// Going through fromMap gives all 26 fields as blanks, which the lookups by position need; a
// default-constructed profile would have none.
DiroApplicationProfile DiroApplicationProfile::empty() {
  return fromMap(Json{{"version", 1}, {"fields", Json::object()}, {"work", Json::array()},
                      {"education", Json::array()}, {"references", Json::array()}, {"answers", Json::array()}});
}

OrderedJson DiroApplicationProfile::toMap() const {
  OrderedJson fieldMap = OrderedJson::object();
  for (const auto& [key, value] : fields_) fieldMap[key] = value;
  return OrderedJson{{"version", 1},
                     {"fields", std::move(fieldMap)},
                     {"work", rowsToJson(work_)},
                     {"education", rowsToJson(education_)},
                     {"references", rowsToJson(references_)},
                     {"answers", rowsToJson(answers_)}};
}

// Returns non-empty values only, so a missing key means there is nothing to fill in. Fields from
// "summary" onward are not included.
std::vector<std::pair<std::string, std::string>> DiroApplicationProfile::ordinaryFillValues() const {
  std::vector<std::pair<std::string, std::string>> values;
  // The first 14 fields are the contact fields.
  for (std::size_t i = 0; i < 14; ++i) {
    if (!fields_[i].second.empty()) values.push_back(fields_[i]);
  }
  const std::string& first = fields_[0].second;
  const std::string& middle = fields_[1].second;
  const std::string& last = fields_[2].second;
  // A full name needs both first and last name. "Ann", "" and "Lee" give "Ann Lee", and a middle
  // name brings its own leading space; with the last name blank, no "fullName" entry is added.
  if (!first.empty() && !last.empty()) {
    values.emplace_back("fullName", first + (middle.empty() ? "" : " " + middle) + " " + last);
  }
  return values;
}

}  // namespace diro::jobs
