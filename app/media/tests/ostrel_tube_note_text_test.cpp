/*
 * Checks how a lesson becomes the plain text of a saved note and how that text is split again into
 * a heading and a body. Most tests start from one small lesson and change a copy of it, so an
 * expected text differs only by what the test altered. Length limits are counted in UTF-16 units,
 * and a cut moves back by one unit when it would fall inside a surrogate pair.
 */
#include <diro/media/ostrel_tube_note_text.h>
#include <diro/platform/utf16_text.h>

#include <gtest/gtest.h>

namespace diro::media {
namespace {

// Leaves the recall questions empty, so the text made from it has no recall part. Its one range
// covers the whole 65 seconds.
DiroOstrelTubeLesson shortLesson() {
  DiroOstrelTubeLesson lesson;
  lesson.video = {"abcDEF12_-x", "Light and leaves", "Green Lab"};
  lesson.coverage = {"full", 65, {{0, 65}}};
  lesson.document.title = "How leaves make sugar";
  lesson.document.introduction = "Plants turn light into food.";
  lesson.document.sections = {{"Light", {"Chlorophyll absorbs light."}}};
  lesson.document.takeaways = {"Light drives it."};
  return lesson;
}

TEST(OstrelTubeNoteTextTest, WritesSourceTimes) {
  // Seconds are rounded before they are split: 59.5 becomes 60 and carries into "1:00", while
  // 3599.4 stays at 59:59. The hour appears from 3600 on, and the minutes then take two digits.
  const std::pair<double, const char*> cases[] = {
      {0, "0:00"},        {65, "1:05"},         {59.5, "1:00"},      {3599.4, "59:59"},
      {3600, "1:00:00"},  {3725, "1:02:05"},    {14400, "4:00:00"},  {0.49, "0:00"},
  };
  for (const auto& [seconds, text] : cases) {
    SCOPED_TRACE(seconds);
    EXPECT_EQ(tubeTime(seconds), text);
  }
}

TEST(OstrelTubeNoteTextTest, TheShortLessonIsItsNineteenLines) {
  // The whole text is compared, so blank lines count and there is no line break after the last
  // line.
  EXPECT_EQ(tubeNoteText(shortLesson(), "short", "leaves"),
            "How leaves make sugar\n"
            "\n"
            "Short tube\n"
            "Topic: leaves\n"
            "\n"
            "Plants turn light into food.\n"
            "\n"
            "Light\n"
            "• Chlorophyll absorbs light.\n"
            "\n"
            "Carry these ideas with you\n"
            "• Light drives it.\n"
            "\n"
            "Inspired by: Light and leaves\n"
            "Creator: Green Lab\n"
            "Source: https://www.youtube.com/watch?v=abcDEF12_-x\n"
            "Duration: 1:05\n"
            "Coverage: Full transcript\n"
            "Transcript ranges: 0:00–1:05");
  EXPECT_EQ(tubeCoverageLine(shortLesson().coverage), "Full transcript");
}

TEST(OstrelTubeNoteTextTest, PutsQuoteSectionsAfterTheRecallQuestions) {
  DiroOstrelTubeLesson lesson = shortLesson();
  // The range ending at 900.5 rounds to 901 seconds, which is why 15:01 is expected below.
  lesson.coverage = {"sampled", 1000, {{0, 300}, {600, 900.5}}};
  // Only headings with this exact capital letter move behind the recall questions, with or without
  // "(continued)". The lower-case one stays among the ordinary sections.
  lesson.document.sections = {{"Greatest quotes", {"\"Light is food.\""}},
                              {"greatest quotes", {"Stays."}},
                              {"Greatest quotes (continued)", {"\"More.\""}}};
  lesson.document.recallQuestions = {"What absorbs light?"};
  const std::string text = tubeNoteText(lesson, "long", "leaves");
  EXPECT_NE(text.find("\n\nLong tube\n"), std::string::npos);
  const auto at = [&text](const std::string& part) { return text.find(part); };
  EXPECT_LT(at("greatest quotes"), at("Carry these ideas with you"));
  EXPECT_LT(at("Carry these ideas with you"), at("Recall and reflect\n• What absorbs light?"));
  EXPECT_LT(at("Recall and reflect"), at("Greatest quotes\n• \"Light is food.\""));
  // The line break in the first search keeps it from matching the heading that goes on with
  // "(continued)".
  EXPECT_LT(at("Greatest quotes\n"), at("Greatest quotes (continued)"));
  EXPECT_LT(at("Greatest quotes (continued)"), at("Inspired by: "));
  EXPECT_NE(at("Coverage: Sampled transcript\nTranscript ranges: 0:00–5:00, 10:00–15:01"), std::string::npos);
  // A sampled transcript lists its ranges on the coverage line; a full one gives the words alone.
  EXPECT_EQ(tubeCoverageLine(lesson.coverage), "Sampled transcript · 0:00–5:00, 10:00–15:01");
  EXPECT_EQ(tubeNoteText(shortLesson(), "short", "x").find("Recall and reflect"), std::string::npos);
}

TEST(OstrelTubeNoteTextTest, CutsTheContinuityTurnAndTheTitleWithoutSplittingAPair) {
  DiroOstrelTubeDocument document = shortLesson().document;
  document.recallQuestions = {"Why?"};
  EXPECT_EQ(tubeContinuityTurn(document).content,
            "How leaves make sugar\nPlants turn light into food.\nLight\nChlorophyll absorbs light.\n"
            "Light drives it.\nWhy?");
  EXPECT_EQ(tubeContinuityTurn(document).role, "assistant");

  // The joined text: 11 units of title and line break, then the introduction.
  const std::string title = "0123456789";
  const std::string emoji = "\U0001F600";  // two units
  struct Case {
    const char* name;
    std::string introduction;
    int units;
  };
  // Title and line break take 11 units. 11 + 11,990 is 12,001, cut to 12,000. With 11,988 the
  // emoji fills units 12,000 and 12,001, so it is dropped whole and 11,999 remain. With 11,987 it
  // ends exactly at 12,000 and stays.
  const Case cases[] = {
      {"12,001 units", std::string(11990, 'i'), 12000},
      {"unit 12,000 a high surrogate", std::string(11988, 'i') + emoji + "tail", 11999},
      {"a pair that ends at 12,000", std::string(11987, 'i') + emoji + "tail", 12000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiroOstrelTubeDocument cut{title, c.introduction, {}, {}, {}};
    EXPECT_EQ(platform::utf16Length(tubeContinuityTurn(cut).content), c.units);
  }

  DiroOstrelTubeDocument named = document;
  named.title = std::string(200, 't');
  EXPECT_EQ(tubeNoteTitle(named), std::string(160, 't'));
  // 159 letters and a pair make 161 units; a cut at 160 would keep half of the pair, so the title
  // ends at 159.
  named.title = std::string(159, 't') + emoji;
  EXPECT_EQ(tubeNoteTitle(named), std::string(159, 't'));
}

TEST(OstrelTubeNoteTextTest, SplitsASavedNoteAtItsFirstBlankLine) {
  // Only the first blank line splits, and later ones stay in the body. If there is none, or
  // nothing stands before it, the given title becomes the heading and the text is kept whole.
  const std::tuple<const char*, const char*, TubeNoteReading> cases[] = {
      {"Title", "Heading\n\nBody\n\nMore", {"Heading", "Body\n\nMore"}},
      {"Title", "No blank line\nhere", {"Title", "No blank line\nhere"}},
      {"Title", "\n\nStarts blank", {"Title", "\n\nStarts blank"}},
  };
  for (const auto& [title, text, reading] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(tubeNoteReading(title, text), reading);
  }
  // A lesson's own note reads as its title over the rest.
  const std::string note = tubeNoteText(shortLesson(), "short", "leaves");
  EXPECT_EQ(tubeNoteReading("ignored", note).heading, "How leaves make sugar");
  EXPECT_TRUE(tubeNoteReading("ignored", note).body.starts_with("Short tube\nTopic: leaves"));
}

}  // namespace
}  // namespace diro::media
