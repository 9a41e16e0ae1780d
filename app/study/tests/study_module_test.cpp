/*
 * Tests the checks a study module passes on its way from JSON to objects: the manifest first, then
 * each record, then the records file as a whole. Most tests start from valid input, change one
 * thing and compare the message that failureOf catches, so the wording of the errors is pinned as
 * well as their order. Where a message is not pinned, only its kind, the prefix before the colon,
 * is compared. The limits and the rules on trimming are shown by inputs that lie just inside or
 * just outside them.
 */
#include "study_fixture.h"

#include <diro/platform/crypto.h>
#include <diro/study/study_module.h>

#include <gtest/gtest.h>

#include <functional>

namespace diro::study {
namespace {

using platform::Json;
using testing::failureOf;
using testing::manifestJson;
using testing::record;
using testing::recordsFile;

// The digest and count describe a real one-record file, but fromJson is given the manifest alone.
// That is why a case may claim 100,000 records and still be accepted: the comparison with the file
// happens later, in StudyModule::fromBytes.
Json validManifest() {
  return manifestJson("greek-lexicon", StudyModuleType::lexicon, recordsFile(Json::array({record("G0025")})), 1);
}

struct ManifestCase {
  const char* name;
  // Changes the manifest in place; an empty body leaves the valid one as it is.
  std::function<void(Json&)> edit;
  std::string failure;  // "" when accepted
};

TEST(StudyModuleManifest, ChecksEachRuleInOrder) {
  const std::string manifestError = "format: Invalid Divizivir resource manifest.";
  const std::string linkError = "format: A resource needs a valid source link.";
  const std::string pathError = "format: Invalid bundled resource path.";
  // Length is measured before trimming: two spaces and 79 letters make 81 characters and are
  // refused, though the trimmed id would be shorter than the accepted one of 80. The upper-case
  // digest swaps one character for another, so its length stays right and only the letter case can
  // be at fault. An asset that is not text is treated as no asset, while a text asset must match
  // the path rule.
  const std::vector<ManifestCase> cases = {
      {"valid", [](Json&) {}, ""},
      {"id with surrounding spaces", [](Json& m) { m["id"] = "  greek-lexicon "; }, ""},
      {"raw id of 81 characters", [](Json& m) { m["id"] = "  " + std::string(79, 'a'); }, "format: Invalid resource id."},
      {"id of 80 characters", [](Json& m) { m["id"] = std::string(80, 'a'); }, ""},
      {"blank title", [](Json& m) { m["title"] = "   "; }, "format: Invalid resource title."},
      {"numeric license", [](Json& m) { m["license"] = 3; }, "format: Invalid resource license."},
      {"missing sha256", [](Json& m) { m.erase("sha256"); }, "format: Invalid resource sha256."},
      {"wrong schema and missing title report the title",
       [](Json& m) {
         // Two rules are broken at once. The title is the one reported, so the member texts must
         // be read before the schema is compared.
         m["schema"] = "other";
         m.erase("title");
       },
       "format: Invalid resource title."},
      {"unknown type name", [](Json& m) { m["type"] = "atlas"; }, "argument"},
      {"type over 24 characters", [](Json& m) { m["type"] = std::string(25, 'x'); }, "format: Invalid resource type."},
      {"wrong schema", [](Json& m) { m["schema"] = "tamblo.dizododav.module.v2"; }, manifestError},
      {"id pattern", [](Json& m) { m["id"] = "Greek"; }, manifestError},
      {"upper-case digest",
       [](Json& m) { m["sha256"] = platform::sha256Hex(std::string("x")).replace(0, 1, "A"); }, manifestError},
      {"record count as text", [](Json& m) { m["recordCount"] = "1"; }, manifestError},
      {"record count with a fraction", [](Json& m) { m["recordCount"] = 1.5; }, manifestError},
      {"record count 0", [](Json& m) { m["recordCount"] = 0; }, manifestError},
      {"record count 100,001", [](Json& m) { m["recordCount"] = 100001; }, manifestError},
      {"record count 100,000", [](Json& m) { m["recordCount"] = 100000; }, ""},
      {"http source", [](Json& m) { m["sourceUrl"] = "http://study.example.test/m"; }, linkError},
      {"https source with user", [](Json& m) { m["sourceUrl"] = "https://user@study.example.test/m"; }, linkError},
      {"source without host", [](Json& m) { m["sourceUrl"] = "https:///m"; }, linkError},
      {"numeric asset counts as absent", [](Json& m) { m["asset"] = 7; }, ""},
      {"asset with an upper-case letter", [](Json& m) { m["asset"] = "assets/bible/study_Greek.json"; }, pathError},
      {"asset outside assets/bible", [](Json& m) { m["asset"] = "assets/other/study_greek.json"; }, pathError},
      {"packaged asset", [](Json& m) { m["asset"] = "assets/bible/study_greek-lexicon.json"; }, ""},
  };
  for (const ManifestCase& c : cases) {
    // A new manifest for each case keeps one edit from reaching the next.
    Json manifest = validManifest();
    c.edit(manifest);
    std::string failure = failureOf([&] { StudyModuleManifest::fromJson(manifest); });
    // "argument" names a kind of failure, not a whole message: the unknown type name raises
    // ArgumentError, and its text is left open.
    if (c.failure == "argument") {
      EXPECT_TRUE(failure.starts_with("argument: ")) << c.name << ": " << failure;
    } else {
      EXPECT_EQ(failure, c.failure) << c.name;
    }
  }
}

TEST(StudyModuleManifest, WritesTheCanonicalFormWithAssetLast) {
  Json manifest = validManifest();
  manifest["id"] = " greek-lexicon ";
  StudyModuleManifest plain = StudyModuleManifest::fromJson(manifest);
  EXPECT_EQ(plain.id(), "greek-lexicon");
  // Parsing the canonical form and writing it again must give the same string; otherwise one
  // manifest could have two canonical forms.
  EXPECT_EQ(StudyModuleManifest::fromJson(Json::parse(plain.canonicalForm())).canonicalForm(), plain.canonicalForm());
  const platform::OrderedJson plainJson = plain.toJson();
  EXPECT_EQ(plainJson.begin().key(), "schema");
  EXPECT_EQ(plainJson.back(), 1);  // recordCount is last without an asset

  manifest["asset"] = "assets/bible/study_greek-lexicon.json";
  StudyModuleManifest packaged = StudyModuleManifest::fromJson(manifest);
  std::vector<std::string> keys;
  // The object needs a name because items() only refers to it; looping over
  // packaged.toJson().items() directly could leave the loop reading a destroyed temporary.
  const platform::OrderedJson packagedJson = packaged.toJson();
  for (const auto& [key, value] : packagedJson.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"schema", "id", "title", "type", "language", "version", "license",
                                            "attribution", "sourceUrl", "referenceSystem", "sha256", "recordCount",
                                            "asset"}));
  // The two manifests differ in the asset alone, so equality has to take it into account.
  EXPECT_FALSE(packaged == plain);
  EXPECT_TRUE(StudyModuleManifest::fromJson(manifest) == packaged);
}

struct RecordCase {
  const char* name;
  Json entry;
  std::string failure;
};

TEST(StudyRecord, ReadsEachMemberWithItsOwnMessage) {
  // A null member counts as absent, while a number in its place is an error. The content rule
  // looks at neither trimming nor the gloss: a definition of one space is enough, but a gloss
  // alone is not. A reference must be three numbers, and a part of four digits such as 1600 is
  // refused.
  const std::vector<RecordCase> cases = {
      {"null gloss", record("a", {{"gloss", nullptr}}), ""},
      {"numeric gloss", record("a", {{"gloss", 3}}), "format: Invalid entry gloss."},
      {"gloss of 4,001", record("a", {{"gloss", std::string(4001, 'g')}}), "format: Invalid entry gloss."},
      {"blank id", record("  "), "format: Invalid resource id."},
      {"id of 161", record(std::string(161, 'i')), "format: Invalid resource id."},
      {"definition of one space", Json{{"id", "a"}, {"definition", " "}}, ""},
      {"no content", Json{{"id", "a"}, {"gloss", "x"}}, "format: Resource entry has no content."},
      {"three-number reference", record("a", {{"reference", "43:3:16"}}), ""},
      {"two numbers", record("a", {{"reference", "43:3"}}), "format: Invalid resource reference."},
      {"four-digit part", record("a", {{"reference", "43:3:1600"}}), "format: Invalid resource reference."},
      {"book name", record("a", {{"reference", "John 3:16"}}), "format: Invalid resource reference."},
      {"41 aliases", record("a", {{"aliases", Json(std::vector<std::string>(41, "x"))}}),
       "format: Invalid resource aliases."},
      {"non-string alias", record("a", {{"aliases", Json::array({1})}}), "format: Invalid resource aliases."},
      {"alias of 161", record("a", {{"aliases", Json::array({std::string(161, 'x')})}}),
       "format: Invalid resource aliases."},
      {"aliases not an array", record("a", {{"aliases", "x"}}), "format: Invalid resource aliases."},
  };
  for (const RecordCase& c : cases) {
    EXPECT_EQ(failureOf([&] { StudyRecord::fromJson(c.entry); }), c.failure) << c.name;
  }
  // Optional texts are kept exactly as received, white space and all.
  EXPECT_EQ(StudyRecord::fromJson(record("a", {{"gloss", "  love "}})).gloss(), "  love ");
  // Greek letters count UTF-16 units, not bytes: 500 letters of two bytes each fit.
  std::string greek;
  // The finished string is 1,000 bytes but 500 UTF-16 units long.
  for (int i = 0; i < 500; ++i) greek += "\xCE\xB1";
  EXPECT_EQ(failureOf([&] { StudyRecord::fromJson(record("a", {{"original", greek}})); }), "");
}

// The digest is taken from the same bytes that are loaded, so it matches and lets the later checks
// be reached. The count is passed separately so that a test can state a wrong one.
std::string moduleFailure(StudyModuleType type, const std::string& bytes, std::int64_t count) {
  Json manifest = manifestJson("test-module", type, bytes, static_cast<std::size_t>(count));
  return failureOf([&] { StudyModule::fromBytes(StudyModuleManifest::fromJson(manifest), bytes); });
}

TEST(StudyModule, VerifiesTheRecordsFileInOrder) {
  const auto lexicon = StudyModuleType::lexicon;
  EXPECT_EQ(moduleFailure(lexicon, recordsFile(Json::array({record("a"), record("b")})), 2), "");
  EXPECT_EQ(moduleFailure(lexicon, recordsFile(Json::array({record("a")})), 2),
            "format: Resource entry count differs.");
  // The count of 2 is right here, so the failure comes from the second entry not being an object.
  EXPECT_EQ(moduleFailure(lexicon, recordsFile(Json::array({record("a"), 3})), 2), "format: Invalid resource entry.");
  // " a " is trimmed to "a" before ids are compared, which makes the two records duplicates.
  EXPECT_EQ(moduleFailure(lexicon, recordsFile(Json::array({record("a"), record(" a ")})), 2),
            "format: Duplicate resource entry.");
  EXPECT_EQ(moduleFailure(lexicon, Json{{"schema", "other"}, {"records", Json::array({record("a")})}}.dump(), 1),
            "format: Invalid Divizivir resource JSON.");
  EXPECT_EQ(moduleFailure(lexicon, Json::array({record("a")}).dump(), 1), "format: Invalid Divizivir resource JSON.");
  // Only the kind is checked, as the rest of the message is not pinned for text that breaks off
  // or, in the next case, is not valid UTF-8 (C0 AF is an overlong form).
  EXPECT_TRUE(moduleFailure(lexicon, "{\"schema\":", 1).starts_with("format: "));
  EXPECT_TRUE(moduleFailure(lexicon, "{\"schema\":\"\xC0\xAF\"}", 1).starts_with("format: "));

  // A passage type needs references; a lexicon does not.
  const std::string unanchored = recordsFile(Json::array({record("a")}));
  EXPECT_EQ(moduleFailure(StudyModuleType::commentary, unanchored, 1),
            "format: Passage resource entry needs a reference.");
  EXPECT_EQ(moduleFailure(lexicon, unanchored, 1), "");

  // The digest is checked before anything is parsed.
  Json manifest = manifestJson("test-module", lexicon, unanchored, 1);
  // The added space would still be valid JSON, so nothing but the digest can notice it.
  EXPECT_EQ(failureOf([&] { StudyModule::fromBytes(StudyModuleManifest::fromJson(manifest), unanchored + " "); }),
            "format: Resource integrity check failed.");
}

// A records file padded with spaces to exactly `size` bytes.
std::string recordsFileOfSize(std::size_t size) {
  std::string bytes = recordsFile(Json::array({record("a")}));
  // White space after the JSON value is allowed, so padding changes the size and nothing else.
  // `size` must not be below the unpadded length: the unsigned subtraction would wrap to a huge
  // count and append would throw.
  bytes.append(size - bytes.size(), ' ');
  return bytes;
}

TEST(StudyModule, AcceptsTwentyMebibytesAndRefusesOneByteMore) {
  const std::string largest = recordsFileOfSize(kStudyRecordsByteLimit);
  EXPECT_EQ(moduleFailure(StudyModuleType::lexicon, largest, 1), "");
  // The manifest is made from these very bytes, so the digest is right and the integrity message
  // can only come from the size limit.
  const std::string tooLarge = recordsFileOfSize(kStudyRecordsByteLimit + 1);
  EXPECT_EQ(moduleFailure(StudyModuleType::lexicon, tooLarge, 1), "format: Resource integrity check failed.");
}

TEST(StudyModuleType, KnowsItsSixNamesAndPassageTypes) {
  for (auto type : {StudyModuleType::commentary, StudyModuleType::lexicon, StudyModuleType::dictionary,
                    StudyModuleType::concordance, StudyModuleType::translation, StudyModuleType::original}) {
    // Name and type must convert both ways; the lookup is case-sensitive, as "Lexicon" below
    // shows.
    EXPECT_EQ(studyModuleTypeByName(nameOf(type)), type);
  }
  EXPECT_THROW(studyModuleTypeByName("Lexicon"), ArgumentError);
  EXPECT_TRUE(isPassageType(StudyModuleType::original));
  EXPECT_FALSE(isPassageType(StudyModuleType::dictionary));
}

}  // namespace
}  // namespace diro::study
