#pragma once

// How a lesson reads as text: source times, the coverage line, the order of its sections
// (quote sections after the takeaways and recall questions) and the text of its saved note.

#include <diro/media/ostrel_tube_client.h>

#include <string>
#include <vector>

namespace diro::media {

// "1:05", "59:59", "1:02:05": whole seconds (halves away from zero), hours only when there are.
std::string tubeTime(double seconds);

// A section headed exactly "Greatest quotes" or "Greatest quotes (continued)".
bool isQuoteSection(const DiroOstrelTubeSection& section);
// The sections in document order without the quote sections, and the quote sections alone.
std::vector<DiroOstrelTubeSection> tubeLessonSections(const DiroOstrelTubeDocument& document);
std::vector<DiroOstrelTubeSection> tubeQuoteSections(const DiroOstrelTubeDocument& document);

// "0:00–5:00, 10:00–15:01"
std::string tubeRanges(const DiroOstrelTubeCoverage& coverage);
// "Full transcript", or "Sampled transcript · " and the ranges.
std::string tubeCoverageLine(const DiroOstrelTubeCoverage& coverage);

// The saved note's text: the title, a blank line, the version and topic, the document and the
// source lines; no trailing line break. `version` is "short" or "long"; the source is the watch
// page on `webHost`.
std::string tubeNoteText(const DiroOstrelTubeLesson& lesson, const std::string& version, const std::string& topic,
                         const std::string& webHost = kDiroYoutubeWebHost);

// The lesson as the assistant turn that opens every follow-up history: the title, the
// introduction, each section's heading and bullets, the takeaways and the recall questions,
// one a line, cut to 12,000 UTF-16 units without splitting a surrogate pair.
DiroOstrelTubeTurn tubeContinuityTurn(const DiroOstrelTubeDocument& document);

// The title a saved lesson's note gets: the document's title cut to 160 UTF-16 units.
std::string tubeNoteTitle(const DiroOstrelTubeDocument& document);

// A saved note split for reading at its first blank line: the heading before it and the body
// after. Without a blank line, or with one at the very start, the heading is the note's title
// and the body its whole text.
struct TubeNoteReading {
  std::string heading;
  std::string body;
  bool operator==(const TubeNoteReading&) const = default;
};
TubeNoteReading tubeNoteReading(const std::string& title, const std::string& text);

}  // namespace diro::media
