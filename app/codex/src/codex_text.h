#pragma once

// Text helpers of the library's records: case changes of whole texts and first letters
// (Unicode), trimming of ASCII white space, and the scans of page text for headings and line
// breaks. The scans are written out by hand: the standard library's patterns recurse once per
// character they match, and a page with one very long line would overflow the stack.

#include <cstddef>
#include <string>
#include <vector>

namespace diro::codex::detail {

std::string lowerCased(const std::string& text);
std::string upperCased(const std::string& text);
// The first character upper-cased, the rest as it is.
std::string firstUpper(const std::string& word);
std::string trimmed(const std::string& text);
// Each run of ASCII white space replaced by `with`.
std::string collapsedWhitespace(const std::string& text, const std::string& with);

// A chapter heading line: at a line's start, spaces or tabs, "CHAPTER" (any case), spaces or
// tabs and a number in Roman letters or digits, followed by the line's end, white space, "."
// or ":". `whole` runs from the line's start to its end (before "\r" or "\n"), `label` from
// "CHAPTER" to the number's end.
struct ChapterHeadingLine {
  std::size_t start = 0;
  std::string label;
  std::string whole;
};
// The heading lines of `text`, in order, at most `limit` of them.
std::vector<ChapterHeadingLine> chapterHeadingLines(const std::string& text, std::size_t limit);
// Whether a line begins, after white space (which may span lines), with "contents" or "table of
// contents" (any case) as a whole word.
bool hasContentsLine(const std::string& text);

// A run of source line breaks: spaces and tabs, then one or more line breaks ("\n" or
// "\r\n"), each followed by spaces and tabs.
struct LineBreakRun {
  std::size_t start = 0;
  std::size_t length = 0;
};
std::vector<LineBreakRun> lineBreakRuns(const std::string& text);

}  // namespace diro::codex::detail
