/*
 * Tests the steps that turn a resume file into profile changes: diroReadResumeImport checks the
 * file and builds the request, diroResumeDraftFromReply accepts or refuses the reply, and
 * diroMergeResumeImport lays the draft over the profile on show. The polish request and the paged
 * folder listing are covered too. The file and listing tests work on real files in temporary
 * directories; the tables compare exact failure sentences, with an empty one meaning success.
 */
#include <diro/jobs/resume_draft.h>

#include <diro/platform/crypto.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace diro::jobs {
namespace {

namespace fs = std::filesystem;
using platform::Json;
using testing::failureOf;

// The stream closes at the end of its statement, so the file is complete when the path is
// returned. An existing file of that name is overwritten.
fs::path writeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// Returns "?" for a field that isn't there, which keeps a missing field apart from a blank one.
std::string fieldOf(const DiroApplicationProfile& profile, const std::string& key) {
  for (const auto& [name, value] : profile.fields()) {
    if (name == key) return value;
  }
  return "?";
}

// Writes every list, empty unless given, so a test names only the parts it cares about. Education
// is always empty.
Json profileMap(Json fields, Json work = Json::array(), Json references = Json::array(), Json answers = Json::array()) {
  return Json{{"version", 1}, {"fields", std::move(fields)}, {"work", std::move(work)},
              {"education", Json::array()}, {"references", std::move(references)}, {"answers", std::move(answers)}};
}

TEST(ResumeImportTest, FilesAreCheckedByKindAndSizeBeforeAnyRequest) {
  testing::TemporaryDirectory folder("diro-resume-files");
  std::string pdf4m(4194304, 'x');
  // Replaces five characters with five, so the length stays at exactly 4194304 bytes.
  pdf4m.replace(0, 5, "%PDF-");
  const std::string text50k(50000, 'a');
  struct Case {
    const char* name;
    std::string file;
    std::string content;
    const char* failure;
    const char* kind;
  };
  // The size in bytes is judged before the characters: 4,194,305 letters get the 4 MiB sentence,
  // not the one about 50,000 characters. Characters are counted in UTF-16 units, so 49,999 letters
  // and an emoji make 50,001 and are refused, though they are 50,000 code points. In the last row,
  // 0xE9 opens a three-byte UTF-8 sequence that never continues.
  const Case cases[] = {
      {"a PDF of exactly 4 MiB", "resume.pdf", pdf4m, "", "pdf"},
      {"one byte more", "resume.pdf", pdf4m + "x", "Choose a PDF or text resume up to 4 MiB.", ""},
      {"text over 4 MiB", "resume.txt", std::string(4194305, 'a'), "Choose a PDF or text resume up to 4 MiB.", ""},
      {"an upper-case name is a PDF", "CV.PDF", "%PDF-1.7", "", "pdf"},
      {"a PDF of 4 bytes", "short.pdf", "%PDF", "This file is not a readable PDF.", ""},
      {"a PDF of another start", "other.pdf", "PK\x03\x04 zip", "This file is not a readable PDF.", ""},
      {"text of 50,000 characters", "resume.txt", text50k, "", "txt"},
      {"50,001 characters", "resume.txt", text50k + "a", "Text resumes must be at most 50,000 characters.", ""},
      {"an emoji is two units", "resume.txt", std::string(49999, 'a') + "\xF0\x9F\x98\x80",
       "Text resumes must be at most 50,000 characters.", ""},
      {"malformed UTF-8", "resume.md", "caf\xE9", "This file is not readable text.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = writeFile(folder / c.file, c.content);
    std::string failure;
    // Caught here and not with failureOf because an accepted file's request has to be examined as
    // well.
    try {
      DiroResumeImport read = platform::runUntilComplete(diroReadResumeImport(file, [] { return true; }));
      EXPECT_EQ(read.request["mode"], "import");
      EXPECT_EQ(read.request["kind"], c.kind);
      if (std::string(c.kind) == "pdf") {
        ASSERT_TRUE(read.pdf);
        // A PDF travels as base64 in the request, with the raw bytes kept beside it in pdf. Text
        // goes into the request unchanged and leaves pdf empty.
        EXPECT_EQ(platform::base64Decode(read.request["content"].get<std::string>()), *read.pdf);
        EXPECT_EQ(read.pdf->size(), c.content.size());
      } else {
        EXPECT_FALSE(read.pdf);
        EXPECT_EQ(read.request["content"], c.content);
      }
    } catch (const std::exception& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, c.failure);
    // Several cases share the name resume.pdf or resume.txt, so each one clears its file away for
    // the next.
    fs::remove(file);
  }
  const fs::path file = writeFile(folder / "late.txt", "Ada");
  // The file itself is acceptable; the account check returning false is what stops the import.
  EXPECT_EQ(failureOf(diroReadResumeImport(file, [] { return false; })), "Account changed. Open Jobs again.");
}

TEST(ResumeDraftTest, RepliesMustAskForReviewAndCarryAProfile) {
  const Json good = profileMap({{"firstName", "Ada"}});
  struct Case {
    const char* name;
    Json reply;
    const char* failure;
  };
  // Only the boolean true counts as asking for review. An unknown member beside the profile is
  // ignored, but an unknown field inside it, such as nickname, breaks the profile's own rules and
  // gives that sentence instead.
  const Case cases[] = {
      {"a draft for review", {{"reviewRequired", true}, {"profile", good}, {"note", "extra"}}, ""},
      {"review not required", {{"reviewRequired", false}, {"profile", good}},
       "Unreadable resume draft. Your profile has not changed."},
      {"review as text", {{"reviewRequired", "true"}, {"profile", good}},
       "Unreadable resume draft. Your profile has not changed."},
      {"no profile", {{"reviewRequired", true}}, "Unreadable resume draft. Your profile has not changed."},
      {"not a map", Json::array({good}), "Unreadable resume draft. Your profile has not changed."},
      {"a profile that breaks its rules", {{"reviewRequired", true}, {"profile", profileMap({{"nickname", "A"}})}},
       "Unreadable application profile."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string failure;
    try {
      EXPECT_EQ(fieldOf(diroResumeDraftFromReply(c.reply), "firstName"), "Ada");
    } catch (const std::exception& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, c.failure);
  }
  const DiroApplicationProfile profile = DiroApplicationProfile::fromMap(good);
  // Going through dump and parse turns the profile's map form into a plain Json value that can be
  // nested in the expected request.
  EXPECT_EQ(diroResumePolishRequest(profile), (Json{{"mode", "polish"}, {"profile", Json::parse(profile.toMap().dump())}}));
}

TEST(ResumeDraftTest, AnImportTakesWhatTheDraftFilledAndKeepsTheRest) {
  const DiroApplicationProfile shown = DiroApplicationProfile::fromMap(profileMap(
      {{"firstName", "Ada"}, {"email", "ada@example.com"}, {"phone", "555-0100"}},
      Json::array({{{"employer", "Bread Co"}, {"title", "Baker"}}}), Json::array({{{"name", "Erin"}}}),
      Json::array({{{"question", "Preferred shift?"}, {"answer", "Nights"}}})));
  // Covers the three ways a field can go: a blank draft value keeps the shown one, a filled value
  // replaces it, and skills, which the shown profile lacks, is added.
  const DiroApplicationProfile draft = DiroApplicationProfile::fromMap(profileMap(
      {{"firstName", ""}, {"email", ""}, {"phone", "555-0199"}, {"skills", "Ovens"}}));
  const DiroApplicationProfile merged = diroMergeResumeImport(shown, draft);
  EXPECT_EQ(fieldOf(merged, "phone"), "555-0199");
  EXPECT_EQ(fieldOf(merged, "email"), "ada@example.com");
  EXPECT_EQ(fieldOf(merged, "firstName"), "Ada");
  EXPECT_EQ(fieldOf(merged, "skills"), "Ovens");
  EXPECT_EQ(merged.work(), shown.work()) << "an empty work list keeps the shown rows";
  EXPECT_EQ(merged.references(), shown.references());
  EXPECT_EQ(merged.answers(), shown.answers());

  // This draft has a work row and a reference. The work list replaces the shown one as a whole, so
  // Bread Co is gone and is not joined by Cake Co, while the reference to Zed is ignored.
  const DiroApplicationProfile withWork = DiroApplicationProfile::fromMap(profileMap(
      Json::object(), Json::array({{{"employer", "Cake Co"}}}), Json::array({{{"name", "Zed"}}})));
  const DiroApplicationProfile replaced = diroMergeResumeImport(shown, withWork);
  ASSERT_EQ(replaced.work().size(), 1u);
  // Rows are read by position: the first field of the first row is the employer.
  EXPECT_EQ(replaced.work()[0][0].second, "Cake Co");
  EXPECT_EQ(replaced.references(), shown.references()) << "an import never brings references";
}

TEST(ResumeFolderTest, PagesHoldAHundredResumesAndFoldersAndNeverADotName) {
  testing::TemporaryDirectory folder("diro-resume-folder");
  std::set<std::string> expected;
  for (int i = 0; i < 200; ++i) {
    // Odd numbers get ".PDF" and even ones ".txt", so the listing has to accept extensions in
    // either case.
    const std::string name = "resume-" + std::to_string(i) + (i % 2 ? ".PDF" : ".txt");
    writeFile(folder / name, "x");
    expected.insert(name);
  }
  for (int i = 0; i < 50; ++i) {
    fs::create_directory(folder / ("folder-" + std::to_string(i)));
    expected.insert("folder-" + std::to_string(i));
  }
  // None of the entries from here on may be listed: dot names, other endings, and symbolic links,
  // even though the links have acceptable names and point to entries that are listed.
  writeFile(folder / ".hidden.pdf", "x");
  fs::create_directory(folder / ".config");
  writeFile(folder / "notes.doc", "x");
  writeFile(folder / "resume.pdf.bak", "x");
  fs::create_symlink(folder / "resume-1.PDF", folder / "link.pdf");
  fs::create_directory_symlink(folder / "folder-1", folder / "linked-folder");

  std::set<std::string> seen;
  std::vector<std::size_t> sizes;
  for (std::size_t page = 0; page < 4; ++page) {
    const auto entries = platform::runUntilComplete(diroListResumeFolder(folder.path(), page));
    sizes.push_back(entries.size());
    // Skips the entry beyond the page size. It only signals that more follows and comes again as
    // part of the next page, where it would count as seen twice.
    for (std::size_t i = 0; i < std::min(entries.size(), kDiroResumeFolderPage); ++i) {
      EXPECT_TRUE(seen.insert(entries[i].name).second) << entries[i].name << " twice";
      EXPECT_EQ(entries[i].path, folder / entries[i].name);
      EXPECT_EQ(entries[i].folder, entries[i].name.starts_with("folder-")) << entries[i].name;
    }
  }
  // There are 200 files and 50 folders, 250 entries in all: pages 0 and 1 show 100 each plus the
  // extra one, page 2 has the remaining 50, and page 3 is past the end and empty.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{101, 101, 50, 0})) << "one more than a page tells of a next page";
  EXPECT_EQ(seen, expected);
  // A folder that doesn't exist is a failure, unlike a page past the end, which is just empty.
  EXPECT_NE(failureOf(diroListResumeFolder(folder / "missing", 0)), "");
}

}  // namespace
}  // namespace diro::jobs
