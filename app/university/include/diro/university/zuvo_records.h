#pragma once

// The university's catalogue, an exam's questions and one learner's progress, as immutable
// values built by strict decoders. A decoder stops at the first field that breaks its rule with
// a FormatError naming that field ("course.passingPercent must be an integer"), so a bad
// document never gives a half-built record: a course with one bad reading fails whole, and so
// does its degree and the catalogue around it.
//
//   ZuvoCatalog catalog = ZuvoCatalog::fromJson(parseJsonObject(text));
//   ZuvoLearnerProgress progress = ZuvoLearnerProgress::fromPlainJson(reply["result"]);

#include <diro/platform/json.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace diro::university {

// One reading of a course. Its kind says how the app opens it ("core", "supplemental",
// "firebaseTextbook": a text; "pdf", "document": a packaged book; "audio": a lesson at
// `sourceUrl`); any other kind is kept as it is.
struct ZuvoReadingAssignment {
  bool required = false;
  std::string id;
  std::string kind;
  std::vector<std::string> chapterIds;
  std::optional<std::string> title;
  std::optional<std::string> sourceUrl;

  // Validates "sequence", "sourceBookId" and "sourceLocator" too, which are not kept.
  static ZuvoReadingAssignment fromJson(const platform::Json& object);
  bool operator==(const ZuvoReadingAssignment&) const = default;
};

struct ZuvoCourse {
  std::string id;
  std::string code;
  std::string title;
  // Not range-checked: the backend's figure as it is.
  std::int64_t passingPercent = 0;
  std::vector<ZuvoReadingAssignment> readings;
  // Absent or null in the document: true.
  bool assessmentRequired = true;

  // Validates "examSourceLocators", which is not kept.
  static ZuvoCourse fromJson(const platform::Json& object);
  bool operator==(const ZuvoCourse&) const = default;
};

struct ZuvoDegree {
  std::string id;
  std::string title;
  std::vector<ZuvoCourse> courses;

  static ZuvoDegree fromJson(const platform::Json& object);
  bool operator==(const ZuvoDegree&) const = default;
};

struct ZuvoCatalog {
  std::int64_t version = 0;
  std::vector<ZuvoDegree> degrees;

  static ZuvoCatalog fromJson(const platform::Json& object);
  bool operator==(const ZuvoCatalog&) const = default;
};

struct ZuvoExamQuestion {
  std::string prompt;
  // Only the text entries of the bank's list, in order.
  std::vector<std::string> answers;
  bool operator==(const ZuvoExamQuestion&) const = default;
};

struct ZuvoExam {
  // The lower-case hexadecimal SHA-256 of the bank's question text; sent back with the answers.
  std::string checksum;
  std::vector<ZuvoExamQuestion> questions;
  bool operator==(const ZuvoExam&) const = default;

  // The bank's question list: FormatError "ZUVO exam questions must be a list." for a
  // non-array, "ZUVO exam question is invalid." for an entry that is not an object, whose
  // "prompt" is not text or whose "answers" is not an array.
  static std::vector<ZuvoExamQuestion> questionsFromJson(const platform::Json& list);
};

struct ZuvoLearnerProgress {
  std::set<std::string> completedReadingIds;
  std::set<std::string> passedCourseIds;
  std::map<std::string, std::int64_t> courseScores;
  std::optional<std::string> activeDegreeId;

  // The form every backend function answers with: skips what is not of its kind, except an
  // "activeDegreeId" that is neither text nor null (FormatError).
  static ZuvoLearnerProgress fromPlainJson(const platform::Json& object);
  // The typed fields of the stored progress document ({"mapValue": {"fields": ...}},
  // {"arrayValue": {"values": [...]}}, {"stringValue": ...}); never fails, skipping what does
  // not fit.
  static ZuvoLearnerProgress fromDocumentFields(const platform::Json& fields);
  bool operator==(const ZuvoLearnerProgress&) const = default;
};

}  // namespace diro::university
