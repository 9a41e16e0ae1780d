/*
 * Turns a generated lesson document into plain text: a full note for saving, a shortened assistant
 * turn and a short title. Sections are split into lessons and quotes by their heading, and the
 * note places quotes after the takeaways. tubeNoteReading later splits saved text at the first
 * blank line, so it depends on tubeNoteText putting the title first with an empty line after it.
 */
#include <diro/media/ostrel_tube_note_text.h>

#include <diro/platform/utf16_text.h>

#include <cmath>
#include <cstdio>

namespace diro::media {
namespace {

std::string twoDigits(long long value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02lld", value);
  return text;
}

std::vector<DiroOstrelTubeSection> sectionsWhere(const DiroOstrelTubeDocument& document, bool quotes) {
  std::vector<DiroOstrelTubeSection> chosen;
  for (const DiroOstrelTubeSection& section : document.sections) {
    if (isQuoteSection(section) == quotes) chosen.push_back(section);
  }
  return chosen;
}

// The first `units` UTF-16 units of `text`, one less where the cut would split a pair.
std::string cutToUtf16(const std::string& text, int units) {
  return text.substr(0, platform::byteOffsetOfUtf16(text, units));
}

// Newlines go between lines, not after the last, so an empty entry shows up as a blank line.
std::string joinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

// The heading is written even when `items` is empty; tubeNoteText guards the recall questions
// itself for that reason.
void addSection(std::vector<std::string>& lines, const std::string& heading, const std::vector<std::string>& items) {
  lines.push_back("");
  lines.push_back(heading);
  for (const std::string& item : items) lines.push_back("• " + item);
}

}  // namespace

// Rounding comes before the split, so 59.5 gives "1:00" and not "0:60". 3725.4 gives "1:02:05",
// and negative input gives "0:00".
std::string tubeTime(double seconds) {
  const long long whole = std::llround(seconds);  // halves away from zero
  const long long s = whole < 0 ? 0 : whole;
  const long long hours = s / 3600;
  const long long minutes = s % 3600 / 60;
  const long long rest = s % 60;
  if (hours < 1) return std::to_string(minutes) + ":" + twoDigits(rest);
  return std::to_string(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(rest);
}

// The match is exact, including case; a section with any other heading counts as a lesson.
bool isQuoteSection(const DiroOstrelTubeSection& section) {
  return section.heading == "Greatest quotes" || section.heading == "Greatest quotes (continued)";
}

std::vector<DiroOstrelTubeSection> tubeLessonSections(const DiroOstrelTubeDocument& document) {
  return sectionsWhere(document, false);
}

std::vector<DiroOstrelTubeSection> tubeQuoteSections(const DiroOstrelTubeDocument& document) {
  return sectionsWhere(document, true);
}

std::string tubeRanges(const DiroOstrelTubeCoverage& coverage) {
  std::string text;
  for (const DiroOstrelTubeRange& range : coverage.ranges) {
    if (!text.empty()) text += ", ";
    text += tubeTime(range.startSeconds) + "–" + tubeTime(range.endSeconds);
  }
  return text;
}

// Any mode other than "full" reads as sampled, for example "Sampled transcript · 0:00–1:30,
// 5:00–6:15".
std::string tubeCoverageLine(const DiroOstrelTubeCoverage& coverage) {
  return coverage.mode == "full" ? "Full transcript" : "Sampled transcript · " + tubeRanges(coverage);
}

std::string tubeNoteText(const DiroOstrelTubeLesson& lesson, const std::string& version, const std::string& topic,
                         const std::string& webHost) {
  const DiroOstrelTubeDocument& document = lesson.document;
  // The empty second entry produces the blank line that tubeNoteReading looks for. Any version
  // other than "long" is labelled Short.
  std::vector<std::string> lines{document.title, "", std::string(version == "long" ? "Long" : "Short") + " tube",
                                 "Topic: " + topic, "", document.introduction};
  for (const DiroOstrelTubeSection& section : tubeLessonSections(document)) addSection(lines, section.heading, section.bullets);
  addSection(lines, "Carry these ideas with you", document.takeaways);
  if (!document.recallQuestions.empty()) addSection(lines, "Recall and reflect", document.recallQuestions);
  for (const DiroOstrelTubeSection& section : tubeQuoteSections(document)) addSection(lines, section.heading, section.bullets);
  lines.push_back("");
  lines.push_back("Inspired by: " + lesson.video.title);
  lines.push_back("Creator: " + lesson.video.channel);
  lines.push_back("Source: " + lesson.sourceUrl(webHost));
  lines.push_back("Duration: " + tubeTime(lesson.coverage.durationSeconds));
  lines.push_back(std::string("Coverage: ") + (lesson.coverage.mode == "full" ? "Full" : "Sampled") + " transcript");
  lines.push_back("Transcript ranges: " + tubeRanges(lesson.coverage));
  return joinedLines(lines);
}

// Sections keep their document order here, quotes included. The cut at 12000 UTF-16 units drops
// text from the end, so recall questions go first and the title and introduction last.
DiroOstrelTubeTurn tubeContinuityTurn(const DiroOstrelTubeDocument& document) {
  std::vector<std::string> lines{document.title, document.introduction};
  for (const DiroOstrelTubeSection& section : document.sections) {
    lines.push_back(section.heading);
    lines.insert(lines.end(), section.bullets.begin(), section.bullets.end());
  }
  lines.insert(lines.end(), document.takeaways.begin(), document.takeaways.end());
  lines.insert(lines.end(), document.recallQuestions.begin(), document.recallQuestions.end());
  return {"assistant", cutToUtf16(joinedLines(lines), 12000)};
}

// If a surrogate pair straddles unit 160, the title ends at 159 units.
std::string tubeNoteTitle(const DiroOstrelTubeDocument& document) { return cutToUtf16(document.title, 160); }

// "A\n\nB\n\nC" gives title "A" and text "B\n\nC". With no blank line, or one at the very start,
// the passed title and whole text come back unchanged.
TubeNoteReading tubeNoteReading(const std::string& title, const std::string& text) {
  const std::size_t blank = text.find("\n\n");
  if (blank == std::string::npos || blank == 0) return {title, text};
  return {text.substr(0, blank), text.substr(blank + 2)};
}

}  // namespace diro::media
