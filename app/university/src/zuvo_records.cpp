/*
 * Decodes catalogue, exam and learner progress JSON into records. The catalogue side is strict:
 * each level checks its own members, hands its lists to decodedList, and the first broken rule
 * throws a FormatError that names the field, so no partial catalogue is returned. Learner progress
 * is mostly lenient and skips entries it cannot use, and it can be read from two shapes, plain
 * JSON and Firestore's typed fields. Both sides look members up through memberOf, which makes an
 * absent member and a null one equal.
 */
#include <diro/university/zuvo_records.h>

#include <diro/platform/errors.h>

#include <charconv>
#include <cstdint>
#include <string_view>

namespace diro::university {
namespace {

using platform::Json;

// The member, or null when it is absent or `object` is not an object (every rule treats the
// cases alike).
const Json& memberOf(const Json& object, std::string_view key) {
  // One static null outlives every call, so returning a reference to it is valid and lookups can
  // be chained through missing levels. A found member is a reference into `object` and lives only
  // as long as that does.
  static const Json kAbsent;
  if (!object.is_object()) return kAbsent;
  auto found = object.find(key);
  return found == object.end() ? kAbsent : *found;
}

// Because this never returns, callers can read the value right after their check without an else
// branch.
[[noreturn]] void fail(std::string_view label, std::string_view rule) {
  throw FormatError(std::string(label) + std::string(rule));
}

std::string nonEmptyText(const Json& value, std::string_view label) {
  // The type is tested first, since get_ref on a value that is not a string would throw the JSON
  // library's own error instead of the labelled one.
  if (!value.is_string() || value.get_ref<const std::string&>().empty()) fail(label, " must be a non-empty string");
  return value.get<std::string>();
}

bool isInteger(const Json& value) {
  if (!value.is_number_integer()) return false;
  // The parser stores non-negative numbers as unsigned, so 9223372036854775808 counts as an
  // integer there but would not fit std::int64_t; it is refused here. A number such as 3.0 is
  // floating point and already failed above.
  return !value.is_number_unsigned() || value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX);
}

std::int64_t integer(const Json& value, std::string_view label) {
  if (!isInteger(value)) fail(label, " must be an integer");
  return value.get<std::int64_t>();
}

// The elements of a list of objects, each checked before any is decoded.
const Json& objectList(const Json& value, std::string_view label) {
  if (!value.is_array()) fail(label, " must be a list");
  for (const Json& element : value) {
    // JSON object keys are always text here; the rule's third clause cannot arise.
    if (!element.is_object()) fail(label, " must contain objects");
  }
  return value;
}

// An empty list is accepted. A bad element is reported under the label of the list itself, without
// its position.
std::vector<std::string> textList(const Json& value, std::string_view label) {
  if (!value.is_array()) fail(label, " must be a list");
  std::vector<std::string> items;
  items.reserve(value.size());
  for (const Json& element : value) items.push_back(nonEmptyText(element, label));
  return items;
}

std::optional<std::string> optionalText(const Json& value, std::string_view label) {
  // Absent and null both mean no value, but an empty string is present and so fails in
  // nonEmptyText.
  if (value.is_null()) return std::nullopt;
  return nonEmptyText(value, label);
}

template <class Record>
std::vector<Record> decodedList(const Json& value, std::string_view label) {
  std::vector<Record> records;
  // Since objectList checks the whole list first, [{}, 3] fails with "must contain objects" and
  // not with a complaint about a member missing from the first element.
  for (const Json& element : objectList(value, label)) records.push_back(Record::fromJson(element));
  return records;
}

std::optional<std::int64_t> decimal(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, failure] = std::from_chars(text.data(), end, value);
  // There is no trimming here: "85" gives 85, while " 85", "85.0" and a number beyond 64 bits give
  // no result.
  if (text.empty() || failure != std::errc() || stop != end) return std::nullopt;
  return value;
}

// The text entries of a plain id list; anything else gives an empty set.
std::set<std::string> plainIds(const Json& value) {
  std::set<std::string> ids;
  if (!value.is_array()) return ids;
  for (const Json& element : value) {
    if (element.is_string()) ids.insert(element.get<std::string>());
  }
  return ids;
}

// The string values of a typed array field.
std::set<std::string> typedIds(const Json& field) {
  std::set<std::string> ids;
  // A missing level turns into null and then fails the array test, so an absent field or an array
  // without "values" gives an empty set.
  const Json& values = memberOf(memberOf(field, "arrayValue"), "values");
  if (!values.is_array()) return ids;
  for (const Json& element : values) {
    if (!element.is_object()) continue;
    const Json& text = memberOf(element, "stringValue");
    if (text.is_string()) ids.insert(text.get<std::string>());
  }
  return ids;
}

}  // namespace

ZuvoReadingAssignment ZuvoReadingAssignment::fromJson(const Json& object) {
  ZuvoReadingAssignment reading;
  // The required flag comes first, before the id: a reading without either names "required".
  const Json& required = memberOf(object, "required");
  if (!required.is_boolean()) throw FormatError("reading.required must be a boolean");
  reading.required = required.get<bool>();
  reading.id = nonEmptyText(memberOf(object, "id"), "reading.id");
  // The sequence, like sourceBookId and sourceLocator below, must be valid for the reading to be
  // accepted, but its value is not kept.
  integer(memberOf(object, "sequence"), "reading.sequence");
  reading.kind = nonEmptyText(memberOf(object, "kind"), "reading.kind");
  nonEmptyText(memberOf(object, "sourceBookId"), "reading.sourceBookId");
  reading.chapterIds = textList(memberOf(object, "chapterIds"), "reading.chapterIds");
  nonEmptyText(memberOf(object, "sourceLocator"), "reading.sourceLocator");
  reading.title = optionalText(memberOf(object, "title"), "reading.title");
  reading.sourceUrl = optionalText(memberOf(object, "sourceUrl"), "reading.sourceUrl");
  return reading;
}

ZuvoCourse ZuvoCourse::fromJson(const Json& object) {
  ZuvoCourse course;
  course.id = nonEmptyText(memberOf(object, "id"), "course.id");
  course.code = nonEmptyText(memberOf(object, "code"), "course.code");
  course.title = nonEmptyText(memberOf(object, "title"), "course.title");
  course.passingPercent = integer(memberOf(object, "passingPercent"), "course.passingPercent");
  course.readings = decodedList<ZuvoReadingAssignment>(memberOf(object, "readings"), "course.readings");
  // Checked for its form only; the decoded list is dropped.
  textList(memberOf(object, "examSourceLocators"), "course.examSourceLocators");
  const Json& assessment = memberOf(object, "assessmentRequired");
  // Absent or null leaves the record's default in place; any other value that is not a boolean is
  // an error.
  if (!assessment.is_null()) {
    if (!assessment.is_boolean()) throw FormatError("course.assessmentRequired must be a boolean");
    course.assessmentRequired = assessment.get<bool>();
  }
  return course;
}

ZuvoDegree ZuvoDegree::fromJson(const Json& object) {
  ZuvoDegree degree;
  degree.id = nonEmptyText(memberOf(object, "id"), "degree.id");
  degree.title = nonEmptyText(memberOf(object, "title"), "degree.title");
  degree.courses = decodedList<ZuvoCourse>(memberOf(object, "courses"), "degree.courses");
  return degree;
}

ZuvoCatalog ZuvoCatalog::fromJson(const Json& object) {
  ZuvoCatalog catalog;
  catalog.version = integer(memberOf(object, "version"), "version");
  catalog.degrees = decodedList<ZuvoDegree>(memberOf(object, "degrees"), "degrees");
  return catalog;
}

std::vector<ZuvoExamQuestion> ZuvoExam::questionsFromJson(const Json& list) {
  if (!list.is_array()) throw FormatError("ZUVO exam questions must be a list.");
  std::vector<ZuvoExamQuestion> questions;
  for (const Json& entry : list) {
    if (!entry.is_object()) throw FormatError("ZUVO exam question is invalid.");
    const Json& prompt = memberOf(entry, "prompt");
    const Json& answers = memberOf(entry, "answers");
    // The prompt must be text, though it may be empty, and the answers must be a list. One
    // malformed question rejects the whole exam.
    if (!prompt.is_string() || !answers.is_array()) throw FormatError("ZUVO exam question is invalid.");
    ZuvoExamQuestion question{prompt.get<std::string>(), {}};
    for (const Json& answer : answers) {
      // Answers that are not text are left out without an error: ["a", 3, "b"] keeps "a" and "b".
      if (answer.is_string()) question.answers.push_back(answer.get<std::string>());
    }
    questions.push_back(std::move(question));
  }
  return questions;
}

ZuvoLearnerProgress ZuvoLearnerProgress::fromPlainJson(const Json& object) {
  ZuvoLearnerProgress progress;
  const Json& scores = memberOf(object, "courseScores");
  if (scores.is_object()) {
    for (auto entry = scores.begin(); entry != scores.end(); ++entry) {
      // Scores that are not integers are skipped, so one bad entry does not lose the learner's
      // other scores.
      if (isInteger(entry.value())) progress.courseScores[entry.key()] = entry.value().get<std::int64_t>();
    }
  }
  progress.completedReadingIds = plainIds(memberOf(object, "completedReadingIds"));
  progress.passedCourseIds = plainIds(memberOf(object, "passedCourseIds"));
  const Json& active = memberOf(object, "activeDegreeId");
  if (active.is_string()) {
    progress.activeDegreeId = active.get<std::string>();
  } else if (!active.is_null()) {
    // The one strict rule in this reader: an id of a wrong type is refused, while absent or null
    // leaves no active degree.
    throw FormatError("activeDegreeId must be a string or null");
  }
  return progress;
}

ZuvoLearnerProgress ZuvoLearnerProgress::fromDocumentFields(const Json& fields) {
  ZuvoLearnerProgress progress;
  // Firestore wraps each value in an object named for its type, so a score of 85 for "c1" is found
  // as courseScores.mapValue.fields.c1.integerValue.
  const Json& entries = memberOf(memberOf(memberOf(fields, "courseScores"), "mapValue"), "fields");
  if (entries.is_object()) {
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
      if (!entry.value().is_object()) continue;
      const Json& value = memberOf(entry.value(), "integerValue");
      if (isInteger(value)) {
        progress.courseScores[entry.key()] = value.get<std::int64_t>();
      } else if (value.is_string()) {
        // Firestore's JSON writes 64-bit integers as strings, so "85" is parsed to 85; text that
        // is not a whole decimal number is skipped.
        if (auto parsed = decimal(value.get<std::string>())) progress.courseScores[entry.key()] = *parsed;
      }
    }
  }
  progress.completedReadingIds = typedIds(memberOf(fields, "completedReadingIds"));
  progress.passedCourseIds = typedIds(memberOf(fields, "passedCourseIds"));
  const Json& active = memberOf(memberOf(fields, "activeDegreeId"), "stringValue");
  // Unlike the plain reader, a value of another type is ignored here and leaves no active degree.
  if (active.is_string()) progress.activeDegreeId = active.get<std::string>();
  return progress;
}

}  // namespace diro::university
