/*
 * Pins how the ZUVO decoders turn JSON into typed records, which message a refused document gives
 * and which labels the kinds, chapters and degrees get. The builders reading(), course(),
 * catalog() and book() return a fresh valid document on each call; a test alters a small part of
 * it and decodes the result, so a failure points at the rule behind that part. Catalogue and book
 * decoding refuse a bad document with FormatError, while exam answers and learner progress mostly
 * drop values of the wrong kind. The tests share no mutable state and can run in any order.
 */
#include <diro/university/zuvo_book.h>
#include <diro/university/zuvo_labels.h>
#include <diro/university/zuvo_records.h>

#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace diro::university {
namespace {

using platform::Json;

// Leaves out "title" and "sourceUrl", the two optional fields; tests add them where they matter.
Json reading() {
  return Json{{"required", true},     {"id", "r1"},          {"sequence", 1},         {"kind", "core"},
              {"sourceBookId", "b1"}, {"chapterIds", Json::array({"tax_law"})}, {"sourceLocator", "p. 3"}};
}

// Has no "assessmentRequired", so a plain decode of this course exercises the default, which is
// true.
Json course() {
  return Json{{"id", "c1"},       {"code", "FIN 101"},    {"title", "Money"},
              {"passingPercent", 65}, {"readings", Json::array({reading()})},
              {"examSourceLocators", Json::array({"bank 1"})}};
}

Json catalog() {
  return Json{{"version", 3},
              {"degrees", Json::array({Json{{"id", "d1"}, {"title", "Finance"}, {"courses", Json::array({course()})}}})}};
}

// The catalogue with `change` made at one place, and what decoding it gives.
std::string failureOf(const std::function<void(Json&)>& change) {
  // Built anew for each call, so one case's change cannot leak into the next.
  Json document = catalog();
  change(document);
  try {
    ZuvoCatalog::fromJson(document);
    // An empty result means the document was accepted; a case expects "" to say that its change is
    // allowed.
    return "";
  } catch (const FormatError& error) {
    return error.what();
  }
}

// The reference points into the document's own array. Adding a course can move the elements, so
// fetch it again after a push_back instead of keeping it.
Json& firstCourse(Json& document) { return document["degrees"][0]["courses"][0]; }
Json& firstReading(Json& document) { return firstCourse(document)["readings"][0]; }

TEST(ZuvoRecordsTest, EachBrokenRuleNamesItsField) {
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    const char* message;
  };
  // Where a case breaks two rules at once, the expected message fixes which field is checked
  // first. The number cases turn on the JSON type and not the value: 65.0 and 6.5e1 both equal 65,
  // but are held as floating point and so are refused as integers.
  const Case cases[] = {
      {"a text assessment flag", [](Json& d) { firstCourse(d)["assessmentRequired"] = "yes"; },
       "course.assessmentRequired must be a boolean"},
      {"no required flag and no id",
       [](Json& d) {
         // With both fields gone the message names "required", which shows that the flag is read
         // before the id.
         firstReading(d).erase("required");
         firstReading(d).erase("id");
       },
       "reading.required must be a boolean"},
      {"a passing percent with a fraction", [](Json& d) { firstCourse(d)["passingPercent"] = 65.0; },
       "course.passingPercent must be an integer"},
      {"a passing percent with an exponent", [](Json& d) { firstCourse(d)["passingPercent"] = Json::parse("6.5e1"); },
       "course.passingPercent must be an integer"},
      {"an empty reading title", [](Json& d) { firstReading(d)["title"] = ""; },
       "reading.title must be a non-empty string"},
      {"an empty chapter id", [](Json& d) { firstReading(d)["chapterIds"] = Json::array({""}); },
       "reading.chapterIds must be a non-empty string"},
      {"no exam locators", [](Json& d) { firstCourse(d).erase("examSourceLocators"); },
       "course.examSourceLocators must be a list"},
      {"a number among the degrees", [](Json& d) { d["degrees"].push_back(2); }, "degrees must contain objects"},
      {"a text version", [](Json& d) { d["version"] = "3"; }, "version must be an integer"},
      {"a blank degree id still counts", [](Json& d) { d["degrees"][0]["id"] = " "; }, ""},
      {"no degree title", [](Json& d) { d["degrees"][0].erase("title"); }, "degree.title must be a non-empty string"},
      {"courses not a list", [](Json& d) { d["degrees"][0]["courses"] = Json::object(); },
       "degree.courses must be a list"},
      {"a reading sequence missing", [](Json& d) { firstReading(d).erase("sequence"); },
       "reading.sequence must be an integer"},
      {"an empty source locator", [](Json& d) { firstReading(d)["sourceLocator"] = ""; },
       "reading.sourceLocator must be a non-empty string"},
      {"a number as source address", [](Json& d) { firstReading(d)["sourceUrl"] = 4; },
       "reading.sourceUrl must be a non-empty string"},
      {"a course code checked before its title",
       [](Json& d) {
         // Both fields are missing, and the code is the one reported.
         firstCourse(d).erase("code");
         firstCourse(d).erase("title");
       },
       "course.code must be a non-empty string"},
  };
  for (const Case& c : cases) EXPECT_EQ(failureOf(c.change), c.message) << c.what;
}

TEST(ZuvoRecordsTest, DefaultsAndValuesThatAreAccepted) {
  Json document = catalog();
  // There is no upper bound of 100: any check added for percentages would break this expectation.
  firstCourse(document)["passingPercent"] = 250;
  // A null title counts as absent and decodes to nullopt, unlike the empty string, which is
  // refused.
  firstReading(document)["title"] = nullptr;
  // The list itself may be empty; the rule about non-empty strings applies to its elements.
  firstReading(document)["chapterIds"] = Json::array();
  // Starts from the builder again, so the changes just made to the first course are not carried
  // over.
  Json second = course();
  second["id"] = "c2";
  // Null takes the default, the same as a missing flag; the third course below shows that an
  // explicit false is kept.
  second["assessmentRequired"] = nullptr;
  second["readings"][0]["title"] = "Budgets";
  second["readings"][0]["sourceUrl"] = "https://files.example/budget.pdf";
  document["degrees"][0]["courses"].push_back(second);
  Json third = course();
  third["id"] = "c3";
  third["assessmentRequired"] = false;
  document["degrees"][0]["courses"].push_back(third);

  const ZuvoCatalog decoded = ZuvoCatalog::fromJson(document);
  EXPECT_EQ(decoded.version, 3);
  const std::vector<ZuvoCourse>& courses = decoded.degrees.at(0).courses;
  ASSERT_EQ(courses.size(), 3u);
  EXPECT_EQ(courses[0].passingPercent, 250);
  EXPECT_TRUE(courses[0].assessmentRequired) << "absent";
  EXPECT_EQ(courses[0].readings.at(0).title, std::nullopt);
  EXPECT_TRUE(courses[0].readings.at(0).chapterIds.empty());
  EXPECT_TRUE(courses[1].assessmentRequired) << "null";
  EXPECT_EQ(courses[1].readings.at(0).title, "Budgets");
  EXPECT_EQ(courses[1].readings.at(0).sourceUrl, "https://files.example/budget.pdf");
  EXPECT_FALSE(courses[2].assessmentRequired);
  // A catalogue without degrees is valid, as long as the list is there.
  EXPECT_TRUE(ZuvoCatalog::fromJson(Json{{"version", 1}, {"degrees", Json::array()}}).degrees.empty());
}

TEST(ZuvoRecordsTest, ExamQuestionsKeepOnlyTextAnswers) {
  // An empty prompt is allowed here, and the number 2 is dropped from the answers without an
  // error, so "b" moves up to index 1.
  const std::vector<ZuvoExamQuestion> questions =
      ZuvoExam::questionsFromJson(Json::array({Json{{"prompt", ""}, {"answers", Json::array({"a", 2, "b"})}}}));
  EXPECT_EQ(questions, (std::vector<ZuvoExamQuestion>{{"", {"a", "b"}}}));
  struct Case {
    Json list;
    const char* message;
  };
  // Errors of shape are refused, in contrast to a stray answer: the outer value must be a list,
  // each entry an object, the prompt text and the answers a list.
  const Case cases[] = {
      {Json::object(), "ZUVO exam questions must be a list."},
      {Json::array({"What?"}), "ZUVO exam question is invalid."},
      {Json::array({Json{{"prompt", 1}, {"answers", Json::array()}}}), "ZUVO exam question is invalid."},
      {Json::array({Json{{"prompt", "Why?"}, {"answers", "a"}}}), "ZUVO exam question is invalid."},
  };
  for (const Case& c : cases) {
    try {
      ZuvoExam::questionsFromJson(c.list);
      // Reached only when the decoder did not throw.
      ADD_FAILURE() << c.list.dump();
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.list.dump();
    }
  }
}

TEST(ZuvoRecordsTest, PlainProgressSkipsWhatIsNotOfItsKind) {
  // Scores must be JSON integers, so "90" and 7.5 are left out and only c1 stays. The repeated
  // "r1" collapses in the set, and a bare string where a list belongs gives an empty set.
  const ZuvoLearnerProgress progress = ZuvoLearnerProgress::fromPlainJson(
      Json{{"courseScores", Json{{"c1", 80}, {"c2", "90"}, {"c3", 7.5}}},
           {"completedReadingIds", Json::array({"r1", "r1", 3})},
           {"passedCourseIds", "c1"}});
  EXPECT_EQ(progress.courseScores, (std::map<std::string, std::int64_t>{{"c1", 80}}));
  EXPECT_EQ(progress.completedReadingIds, std::set<std::string>{"r1"});
  EXPECT_TRUE(progress.passedCourseIds.empty());
  EXPECT_EQ(progress.activeDegreeId, std::nullopt);

  EXPECT_EQ(ZuvoLearnerProgress::fromPlainJson(Json{{"activeDegreeId", "d1"}}).activeDegreeId, "d1");
  EXPECT_EQ(ZuvoLearnerProgress::fromPlainJson(Json{{"activeDegreeId", nullptr}}).activeDegreeId, std::nullopt);
  // The active degree is stricter than the collections: absent or null means none, but a number
  // throws.
  EXPECT_THROW(ZuvoLearnerProgress::fromPlainJson(Json{{"activeDegreeId", 4}}), FormatError);
}

TEST(ZuvoRecordsTest, DocumentProgressReadsTypedValues) {
  // Firestore's REST form wraps each value in an object naming its type and sends integers as
  // decimal text. So "87" is parsed to 87, and the plain number 12 is taken too. "8x" is not
  // wholly a number, c2 is a double and c5 has no wrapper, so these three are dropped. An
  // arrayValue without "values" is an empty list.
  const Json fields = Json::parse(R"({
    "courseScores": {"mapValue": {"fields": {
      "c1": {"integerValue": "87"}, "c2": {"doubleValue": 91.5}, "c3": {"integerValue": 12},
      "c4": {"integerValue": "8x"}, "c5": "90"}}},
    "completedReadingIds": {"arrayValue": {"values": [{"stringValue": "r1"}, {"integerValue": "2"}, "r3"]}},
    "passedCourseIds": {"arrayValue": {}},
    "activeDegreeId": {"stringValue": "d1"}})");
  const ZuvoLearnerProgress progress = ZuvoLearnerProgress::fromDocumentFields(fields);
  EXPECT_EQ(progress.courseScores, (std::map<std::string, std::int64_t>{{"c1", 87}, {"c3", 12}}));
  EXPECT_EQ(progress.completedReadingIds, std::set<std::string>{"r1"});
  EXPECT_TRUE(progress.passedCourseIds.empty());
  EXPECT_EQ(progress.activeDegreeId, "d1");
  // The unwrapped "d1" is ignored and not thrown on, which leaves a progress equal to a default
  // one.
  EXPECT_EQ(ZuvoLearnerProgress::fromDocumentFields(Json{{"activeDegreeId", "d1"}}), ZuvoLearnerProgress{});
}

// Five blocks, so valid section targets run from 0 to 4, and the second section sits on the last
// of them. The empty title is deliberate input: the key must exist, but its text may be empty.
Json book() {
  return Json{{"version", 1},
              {"readingId", "fin:0123456789abcdef"},
              {"title", ""},
              {"blocks", Json::array({Json{{"type", "heading"}, {"text", "One"}}, Json{{"type", "paragraph"}, {"text", " Two "}},
                                      Json{{"text", "Three"}}, Json{{"type", "note"}, {"text", "Four"}},
                                      Json{{"type", "paragraph"}, {"text", "Five"}}})},
              {"sections", Json::array({Json{{"title", "Start"}, {"block", 0}}, Json{{"title", "End"}, {"block", 4}}})}};
}

TEST(ZuvoBookTest, DecodesBlocksAndSections) {
  const ZuvoBook decoded = ZuvoBook::fromJson(book());
  EXPECT_EQ(decoded.title, "");
  ASSERT_EQ(decoded.blocks.size(), 5u);
  // Only the type "heading" sets the flag. A block with no type, or with one such as "note",
  // decodes as ordinary text.
  EXPECT_EQ(decoded.blocks[0], (ZuvoBookBlock{"One", true}));
  EXPECT_EQ(decoded.blocks[1], (ZuvoBookBlock{" Two ", false})) << "kept untrimmed";
  EXPECT_FALSE(decoded.blocks[2].heading);
  EXPECT_FALSE(decoded.blocks[3].heading);
  EXPECT_EQ(decoded.sections, (std::vector<ZuvoBookSection>{{"Start", 0}, {"End", 4}}));
  Json noSections = book();
  noSections["sections"] = Json::array();
  EXPECT_TRUE(ZuvoBook::fromJson(noSections).sections.empty());
}

TEST(ZuvoBookTest, RefusesEditionsThatBreakARule) {
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    const char* message;
  };
  // Block 5 of 5 is one past the end, so it is refused while 4 is accepted. Emptying the blocks
  // also leaves both sections without a target, yet "Empty book" is expected, so that check comes
  // before the one on the sections.
  const Case cases[] = {
      {"version 2", [](Json& b) { b["version"] = 2; }, "Invalid book edition"},
      {"a numeric reading id", [](Json& b) { b["readingId"] = 7; }, "Invalid book edition"},
      {"no title", [](Json& b) { b.erase("title"); }, "Invalid book edition"},
      {"blocks not a list", [](Json& b) { b["blocks"] = "text"; }, "Invalid book edition"},
      {"a block that is not an object", [](Json& b) { b["blocks"].push_back("text"); }, "Invalid book edition"},
      {"a blank block", [](Json& b) { b["blocks"][2]["text"] = " \n\t"; }, "Empty book block"},
      {"a block without text", [](Json& b) { b["blocks"][2].erase("text"); }, "Empty book block"},
      {"no blocks", [](Json& b) { b["blocks"] = Json::array(); }, "Empty book"},
      {"a section at block 5 of 5", [](Json& b) { b["sections"][1]["block"] = 5; }, "Invalid contents target"},
      {"a negative section", [](Json& b) { b["sections"][1]["block"] = -1; }, "Invalid contents target"},
      {"a fractional section", [](Json& b) { b["sections"][1]["block"] = 1.5; }, "Invalid contents target"},
      {"a section without a title", [](Json& b) { b["sections"][0].erase("title"); }, "Invalid contents target"},
      {"sections not a list", [](Json& b) { b.erase("sections"); }, "Invalid book edition"},
  };
  for (const Case& c : cases) {
    // A new copy for each case, because the change edits it in place.
    Json edition = book();
    c.change(edition);
    try {
      ZuvoBook::fromJson(edition);
      ADD_FAILURE() << c.what;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.what;
    }
  }
}

TEST(ZuvoLabelsTest, KindsChaptersAndFinancialDegrees) {
  EXPECT_EQ(zuvoReadingKindLabel("supplemental"), "ZARQ text");
  EXPECT_EQ(zuvoReadingKindLabel("document"), "Financial document");
  // A kind without a label of its own gets the general one; here the capital letter is part of the
  // input.
  EXPECT_EQ(zuvoReadingKindLabel("Audio"), "Assigned reading");
  EXPECT_EQ(zuvoChapterLabel({}), "Assigned section");
  // Underscores and hyphens both separate words, and the empty pieces between repeated or outer
  // separators vanish, leaving tax, law and basics.
  EXPECT_EQ(zuvoChapterLabel({"__tax_law--basics_"}), "Tax Law Basics");
  // Only the first letter of a word is raised and the rest is kept, so "mOney" becomes "MOney".
  // The "é" takes two bytes in UTF-8, so raising a single byte would not do.
  EXPECT_EQ(zuvoChapterLabel({"intro", "école-mOney"}), "Intro \u2022 \u00c9cole MOney");
  ZuvoReadingAssignment titled;
  // A title of its own wins over the label made from the chapters.
  titled.title = "Budgets";
  titled.chapterIds = {"ignored"};
  EXPECT_EQ(zuvoReadingTitle(titled), "Budgets");
  // The word "financial" is looked for in the id and in the title, whatever its case; "finance" in
  // the third degree is not enough.
  EXPECT_TRUE(zuvoIsFinancialDegree({"zuvo-FINANCIAL", "Money", {}}));
  EXPECT_TRUE(zuvoIsFinancialDegree({"d1", "Financial Literacy", {}}));
  EXPECT_FALSE(zuvoIsFinancialDegree({"finance", "Law", {}}));
}

}  // namespace
}  // namespace diro::university
