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
// source lines; no trailing line break. `version` is "short" or "long".
std::string tubeNoteText(const DiroOstrelTubeLesson& lesson, const std::string& version, const std::string& topic);

}  // namespace diro::media
