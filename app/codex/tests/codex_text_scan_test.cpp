/*
 * Checks hand-written text scans in two ways. Thousands of random short texts go through both the
 * scans and equivalent regular expressions, and the positions, labels and lengths must agree.
 * Single lines of several hundred thousand characters then go through the scans alone, against
 * results worked out by hand. A change to what a scan accepts therefore has to be made in its
 * pattern here as well.
 */
#include "../src/codex_text.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

namespace diro::codex::detail {
namespace {

// The patterns the hand-written scans answer for, as the library once applied them. On short
// texts they are the reference; on long lines they overflow the stack.
const std::regex& headingReference() {
  // Group 1 is the label and the whole match runs to the line's end: "CHAPTER 7: a" has the label
  // "CHAPTER 7". The lookahead refuses "CHAPTER 1V", where the digits are followed by a letter.
  static const std::regex pattern(R"(^[ \t]*(CHAPTER[ \t]+(?:[IVXLCDM]+|\d+))(?=[.\s:]|$)[^\r\n]*)",
                                  std::regex::ECMAScript | std::regex::icase | std::regex::multiline);
  return pattern;
}
const std::regex& contentsReference() {
  // The leading \s* may run over empty lines, and the closing \b refuses "contentsx".
  static const std::regex pattern(R"(^\s*(?:table of )?contents\b)",
                                  std::regex::ECMAScript | std::regex::icase | std::regex::multiline);
  return pattern;
}
const std::regex& lineBreaksReference() {
  // A carriage return counts only as part of \r\n; alone it neither makes a break nor belongs to
  // the run.
  static const std::regex pattern(R"([ \t]*(?:\r?\n[ \t]*)+)");
  return pattern;
}

// Texts made of the pieces the patterns care about, so that near misses are frequent.
std::string randomText(std::mt19937& random) {
  // "\v" is white space to \s but not to [ \t], and "é" brings in bytes outside ASCII.
  static const std::vector<std::string> pieces = {
      "CHAPTER", "chapter", "Chapter ", "chapterx", " ", "  ", "\t", "\n", "\r", "\r\n", "\v", "IV", "xii",
      "M", "12", "7", "1V", ".", ":", ",", "a", "Z", "_", "table of ", "Table of", "contents", "CONTENTS",
      "contentsx", "é", "Vows"};
  // Twelve pieces at most keep the texts short enough for the regular expressions; zero gives the
  // empty text.
  std::uniform_int_distribution<std::size_t> count(0, 12);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::string text;
  for (std::size_t i = count(random); i > 0; --i) text += pieces[piece(random)];
  return text;
}

TEST(CodexTextScanTest, AgreesWithThePatternsOnManyShortTexts) {
  // The fixed seed repeats the same texts on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 random(20261219);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = randomText(random);
    SCOPED_TRACE(::testing::Message() << "text \"" << text << "\"");

    std::vector<ChapterHeadingLine> expected;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), headingReference()); it != std::sregex_iterator(); ++it) {
      expected.push_back({static_cast<std::size_t>(it->position(0)), it->str(1), it->str(0)});
    }
    // The limit of 100 can't be reached by a text of at most 12 pieces, so it never hides a
    // heading.
    const std::vector<ChapterHeadingLine> found = chapterHeadingLines(text, 100);
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].start, expected[i].start);
      EXPECT_EQ(found[i].label, expected[i].label);
      EXPECT_EQ(found[i].whole, expected[i].whole);
    }

    ASSERT_EQ(hasContentsLine(text), std::regex_search(text, contentsReference()));

    std::vector<std::pair<std::size_t, std::size_t>> breaks;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), lineBreaksReference()); it != std::sregex_iterator(); ++it) {
      breaks.emplace_back(it->position(0), it->length(0));
    }
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (const LineBreakRun& run : lineBreakRuns(text)) runs.emplace_back(run.start, run.length);
    ASSERT_EQ(runs, breaks);

    // Replacing with "-" and not a space makes a single space that was left alone show up as a
    // difference.
    ASSERT_EQ(collapsedWhitespace(text, "-"), std::regex_replace(text, std::regex(R"(\s+)"), "-"));
  }
}

TEST(CodexTextScanTest, OneVeryLongLineIsScannedWithoutRecursion) {
  const std::string longRun(300000, ' ');
  const std::string longWord(300000, 'I');
  const std::string heading = "CHAPTER" + longRun + "XII." + longWord;
  const std::vector<ChapterHeadingLine> found = chapterHeadingLines("front\n" + heading + "\nnext", 2);
  ASSERT_EQ(found.size(), 1u);
  // "front\n" takes 6 bytes. The label ends before the dot, and the long word after it belongs to
  // the whole line only.
  EXPECT_EQ(found[0].start, 6u);
  EXPECT_EQ(found[0].label, "CHAPTER" + longRun + "XII");
  EXPECT_EQ(found[0].whole, heading);
  EXPECT_FALSE(hasContentsLine(longRun + longWord));
  EXPECT_TRUE(hasContentsLine(longWord + "\n" + longRun + "Contents"));
  const std::vector<LineBreakRun> runs = lineBreakRuns("a" + longRun + "\n" + longRun + "\n" + longRun + "b");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].start, 1u);
  // Three stretches of 300000 blanks and the two breaks between them form one run of 900002.
  EXPECT_EQ(runs[0].length, 3 * longRun.size() + 2);
  EXPECT_EQ(collapsedWhitespace("a" + longRun + "b", " "), "a b");
}

}  // namespace
}  // namespace diro::codex::detail
