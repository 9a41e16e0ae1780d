/*
 * Renders resumes with diroApplicationPdf and reads the bytes back through the poppler
 * command-line tools, so the checks see a finished PDF and not the renderer's own state. A test
 * builds a profile with profileOf, hands it to RenderedResume and compares the fonts, document
 * information, page texts and word boxes collected there. The fixture points the asset bundle at
 * the jobs bundle first, because the bundle root is shared state that the renderer needs for its
 * fonts. Refusals are checked through failureOf, where an empty string stands for success.
 */
#include <diro/jobs/pages/application_pdf.h>

#include <diro/platform/asset_bundle.h>
#include <diro/platform/json.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/tool_run.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace diro::jobs {
namespace {

using platform::Json;
using testing::failureOf;

// Compared with the failure text in full, so a change of wording in the renderer has to be made
// here too.
constexpr const char* kMissingName = "Add your first name, last name and an email or phone before creating a resume.";

// Fills in the references and answers itself, so every profile built here carries "Ref Erin" and
// "Nights"; the full-profile test relies on that when it checks that neither is printed.
DiroApplicationProfile profileOf(Json fields, Json work = Json::array(), Json education = Json::array()) {
  return DiroApplicationProfile::fromMap(Json{{"version", 1},
                                              {"fields", std::move(fields)},
                                              {"work", std::move(work)},
                                              {"education", std::move(education)},
                                              {"references", Json::array({{{"name", "Ref Erin"}}})},
                                              {"answers", Json::array({{{"question", "Shift?"}, {"answer", "Nights"}}})}});
}

// The poppler tools' view of one rendered resume.
class RenderedResume {
 public:
  explicit RenderedResume(const DiroApplicationProfile& profile) {
    const platform::Bytes bytes = platform::runUntilComplete(diroApplicationPdf(profile));
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before the tools open it. A named stream would have to be closed first.
    std::ofstream(file_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    size = bytes.size();
    fonts = testing::runTool({"/usr/bin/pdffonts", file_.string()}).output;
    info = testing::runTool({"/usr/bin/pdfinfo", file_.string()}).output;
    const std::string text = testing::runTool({"/usr/bin/pdftotext", file_.string(), "-"}).output;
    boxes = testing::runTool({"/usr/bin/pdftotext", "-bbox", file_.string(), "-"}).output;
    // pdftotext ends every page with a form feed.
    std::size_t start = 0;
    // Text after the last form feed is left out, so "a\fb\f" gives the two pages "a" and "b" and
    // no empty third one.
    for (std::size_t end; (end = text.find('\f', start)) != std::string::npos; start = end + 1) {
      pages.push_back(text.substr(start, end - start));
    }
  }
  std::string all() const {
    std::string joined;
    // The newline after each page keeps the last word of one page from joining the first word of
    // the next.
    for (const std::string& page : pages) joined += page + "\n";
    return joined;
  }

  // Words that stand outside the text column: below its foot (750 points from the top) unless
  // they are the page number in the bottom margin.
  std::vector<std::string> wordsOutsideTheColumn() const {
    std::vector<std::string> outside;
    std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it) {
      const double top = std::stod((*it)[2]), bottom = std::stod((*it)[4]);
      const std::string text = (*it)[5];
      // Digits alone do not make a page number: the word must also lie between 750 and the page
      // height of 792 points. A "2020" from 740 to 752 is still reported, while a "1" from 760 to
      // 770 is not.
      const bool pageNumber = text.find_first_not_of("0123456789") == std::string::npos && top >= 750 && bottom <= 792;
      if ((bottom > 751 && !pageNumber) || top < 41) outside.push_back(text + " at " + std::to_string(bottom));
    }
    return outside;
  }

  std::size_t size = 0;
  std::string fonts, info, boxes;
  std::vector<std::string> pages;

 private:
  // Must stay above file_: members are initialised in the order of declaration, and the path of
  // file_ is built from this folder.
  testing::TemporaryDirectory directory_{"diro-resume"};
  std::filesystem::path file_ = directory_ / "resume.pdf";
};

// Whether some line of `page` reads exactly `line`.
bool hasLine(const std::string& page, const std::string& line) {
  // The newlines added at both ends let the first and last lines of a page match as well. "1"
  // matches a line "1" but not a line "12".
  return ("\n" + page + "\n").find("\n" + line + "\n") != std::string::npos;
}

// The bundle root outlives a single test, so the destructor puts it back to empty, also after a
// test that has replaced it.
class ApplicationPdfTest : public ::testing::Test {
 protected:
  ApplicationPdfTest() { platform::AssetBundle::setRootForTesting(DIRO_JOBS_BUNDLE_ROOT); }
  ~ApplicationPdfTest() override { platform::AssetBundle::setRootForTesting({}); }
};

// The empty middle name must leave no double space in the author. The job with an end and no start
// prints as "2020" without a dash, and the blank line in the first description must not swallow
// the line after it.
TEST_F(ApplicationPdfTest, AFullProfileRendersWithEmbeddedFacesItsInformationAndItsSections) {
  RenderedResume resume(profileOf(
      {{"firstName", "Ada"}, {"middleName", ""}, {"lastName", "Lane"}, {"preferredName", "Addy"},
       {"email", "ada@example.com"}, {"phone", "555-0100"}, {"city", "Tulsa"}, {"country", "US"},
       {"linkedin", "https://linkedin.example.com/ada"}, {"portfolio", "https://ada.example.com"},
       {"summary", "Bakes bread."}, {"skills", "Ovens"}, {"certifications", "Food safety"},
       {"languages", "English"}, {"desiredPay", "99 an hour"}},
      Json::array({{{"employer", "Bread Co"}, {"title", "Baker"}, {"location", "Tulsa"},
                    {"description", "Kneaded\n\nProofed"}, {"supervisor", "Sam Super"}},
                   {{"employer", "Cake Co"}, {"title", "Icer"}, {"end", "2020"}}}),
      Json::array({{{"school", "Tulsa Tech"}, {"degree", "Diploma"}, {"field", "Baking"}, {"start", "2010"},
                    {"end", "2012"}, {"grade", "3.9"}}})));
  EXPECT_NE(resume.fonts.find("NotoSans-Regular"), std::string::npos) << resume.fonts;
  EXPECT_NE(resume.fonts.find("NotoSans-Bold"), std::string::npos) << resume.fonts;
  // Every listed font is embedded: the "emb" column reads yes on each font line.
  std::size_t fontLines = 0;
  std::istringstream lines(resume.fonts);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("NotoSans") == std::string::npos) continue;
    ++fontLines;
    EXPECT_NE(line.find(" yes "), std::string::npos) << line;
  }
  // Without this count the loop above would also pass if no line named the fonts.
  EXPECT_GE(fontLines, 2u);
  EXPECT_NE(resume.info.find("Title:           Resume\n"), std::string::npos) << resume.info;
  EXPECT_NE(resume.info.find("Author:          Ada Lane\n"), std::string::npos) << resume.info;
  EXPECT_NE(resume.info.find("CreationDate:"), std::string::npos);
  EXPECT_NE(resume.info.find("Page size:       612 x 792 pts"), std::string::npos);

  ASSERT_EQ(resume.pages.size(), 1u);
  EXPECT_EQ(resume.wordsOutsideTheColumn(), std::vector<std::string>{});
  const std::string& page = resume.pages[0];
  for (const char* line : {"Ada Lane", "Tulsa, US", "PROFESSIONAL SUMMARY", "EXPERIENCE", "Baker • Bread Co", "Kneaded",
                           "Proofed", "Icer • Cake Co", "2020", "EDUCATION", "Tulsa Tech", "Diploma • Baking",
                           "2010 – 2012", "Grade / GPA: 3.9", "SKILLS", "CERTIFICATIONS / LICENSES", "LANGUAGES",
                           "https://linkedin.example.com/ada", "https://ada.example.com"}) {
    EXPECT_TRUE(hasLine(page, line)) << line << "\n" << page;
  }
  EXPECT_NE(page.find("ada@example.com | 555-0100"), std::string::npos) << "the contact line joins with a bar";
  // All five values are in the profile, the last two through profileOf, so their absence from the
  // page is the renderer's doing.
  for (const char* hidden : {"Addy", "99 an hour", "Sam Super", "Ref Erin", "Nights"}) {
    EXPECT_EQ(page.find(hidden), std::string::npos) << hidden << " is never printed";
  }
  EXPECT_TRUE(hasLine(page, "1")) << "the page number";
}

TEST_F(ApplicationPdfTest, AParagraphTallerThanAPageFlowsOverSeveralNumberedPages) {
  // 8,000 characters of summary, words numbered so that none can go missing.
  std::string summary;
  // Each word takes 7 characters with its space, from "w10000 " to "w11142 ". The loop ends after
  // 1,143 words at 8,001 characters, and dropping the last space leaves exactly 8,000.
  for (int word = 0; summary.size() + 6 <= 8000; ++word) summary += "w" + std::to_string(10000 + word) + " ";
  summary.pop_back();
  ASSERT_LE(summary.size(), 8000u);
  RenderedResume resume(profileOf({{"firstName", "Ada"}, {"lastName", "Lane"}, {"phone", "555-0100"},
                                   {"summary", summary}, {"skills", summary}}));
  ASSERT_GE(resume.pages.size(), 3u);
  EXPECT_EQ(resume.wordsOutsideTheColumn(), std::vector<std::string>{});
  for (std::size_t i = 0; i < resume.pages.size(); ++i) {
    EXPECT_TRUE(hasLine(resume.pages[i], std::to_string(i + 1))) << "page " << i + 1 << "\n" << resume.pages[i];
  }
  const std::string text = resume.all();
  std::size_t found = 0;
  for (std::size_t at = 0; (at = text.find("w1", at)) != std::string::npos; ++at) ++found;
  // (8000 + 1) / 7 is 1,143 words a paragraph, so 2,286 for the two; the added one stands for the
  // space popped above. Words are counted by "w1", which holds as long as their numbers start with
  // 1.
  EXPECT_EQ(found, 2 * ((summary.size() + 1) / 7)) << "every word of both long paragraphs is printed once";
  EXPECT_TRUE(hasLine(resume.pages[0], "555-0100")) << "a contact line of the phone alone";
}

TEST_F(ApplicationPdfTest, ManyWholeBlocksFillPagesWithinTheColumn) {
  Json work = Json::array();
  for (int i = 0; i < 20; ++i) {
    work.push_back({{"employer", "Employer " + std::to_string(i)}, {"title", "Baker"}, {"location", "Tulsa"},
                    {"start", "2001"}, {"end", "2002"},
                    {"description", "Kneaded the dough every morning\nProofed the loaves\nTrained two apprentices"}});
  }
  RenderedResume resume(profileOf({{"firstName", "Ada"}, {"lastName", "Lane"}, {"phone", "555"}}, work));
  ASSERT_GE(resume.pages.size(), 2u);
  EXPECT_EQ(resume.wordsOutsideTheColumn(), std::vector<std::string>{});
  for (std::size_t i = 0; i < resume.pages.size(); ++i) {
    EXPECT_TRUE(hasLine(resume.pages[i], std::to_string(i + 1))) << "page " << i + 1;
  }
  // Whole blocks: a record's title line and its dates stay together with nothing lost.
  const std::string text = resume.all();
  // The newline at the end keeps "Employer 1" from being found inside "Employer 10".
  for (int i = 0; i < 20; ++i) EXPECT_NE(text.find("Baker • Employer " + std::to_string(i) + "\n"), std::string::npos) << i;
}

TEST_F(ApplicationPdfTest, ANameAndAWayToReplyAreRequired) {
  struct Case {
    const char* name;
    Json fields;
    const char* failure;
  };
  // A missing name part and a missing contact give the same sentence; the last two cases show that
  // either contact is enough by itself.
  const Case cases[] = {
      {"no last name", {{"firstName", "Ada"}, {"email", "ada@example.com"}}, kMissingName},
      {"no first name", {{"lastName", "Lane"}, {"email", "ada@example.com"}}, kMissingName},
      {"neither email nor phone", {{"firstName", "Ada"}, {"lastName", "Lane"}}, kMissingName},
      {"the phone alone", {{"firstName", "Ada"}, {"lastName", "Lane"}, {"phone", "555"}}, ""},
      {"the email alone", {{"firstName", "Ada"}, {"lastName", "Lane"}, {"email", "a@example.com"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf(diroApplicationPdf(profileOf(c.fields))), c.failure);
  }
}

TEST_F(ApplicationPdfTest, MissingFontsEndTheRender) {
  testing::TemporaryDirectory empty("diro-no-fonts");
  // Replaces the root set by the fixture, so the renderer finds no font files. The check below
  // asks for some failure, not for a particular text.
  platform::AssetBundle::setRootForTesting(empty.path());
  EXPECT_NE(failureOf(diroApplicationPdf(profileOf({{"firstName", "A"}, {"lastName", "L"}, {"phone", "1"}}))), "");
}

}  // namespace
}  // namespace diro::jobs
