#pragma once

// What the Codex reader decides without the toolkit: the paper a chapter's pages are cut for,
// when prose is reflowed, where the page bar's Previous and Next lead, which way a piece is
// drawn, and the words of its counter and its information dialog.

#include <diro/codex/codex_records.h>

#include <cstddef>
#include <optional>
#include <string>

namespace diro::codex {

// The text box of paged reading in a reading area of `areaWidth` by `areaHeight` (the paper's
// margins and padding and the page bar taken off) above a bottom safe-area `bottomPadding`.
struct CodexPaperBox {
  double width = 0;
  double height = 0;
  bool operator==(const CodexPaperBox&) const = default;
};
CodexPaperBox codexPaperBox(double areaWidth, double areaHeight, double bottomPadding);

// Whether prose is reflowed: the reader's flag is on, the work is no artifact, and in paged
// reading a community palette is in scope.
bool codexEffectiveReflow(bool reflow, const std::string& collection, bool continuous, bool palette);

// What one chapter's pages were cut for; pages are cut again when any of it changes.
struct CodexLayoutKey {
  std::size_t chapter = 0;
  CodexPaperBox paper;
  double scaledSize = 20;  // the text scale applied to 20
  bool reflow = false;
  bool operator==(const CodexLayoutKey&) const = default;
};

struct CodexReadingPlace {
  std::size_t chapter = 0;
  std::size_t page = 0;
  bool operator==(const CodexReadingPlace&) const = default;
};
// The page before `place`: the page before in the chapter, else the first page (not the last)
// of the chapter before; none on the first page of the first chapter.
std::optional<CodexReadingPlace> codexPreviousPlace(CodexReadingPlace place);
// The page after `place` in a chapter `pageCount` pages long: the next page in the chapter, else the first page of the next chapter; none
// on the last page of the last chapter.
std::optional<CodexReadingPlace> codexNextPlace(CodexReadingPlace place, std::size_t pageCount,
                                                std::size_t chapterCount);

// "Page 2 of 7".
std::string codexPageCounter(std::size_t page, std::size_t pageCount);

// A piece is drawn right to left when its "direction" says "rtl" or "right-to-left" in any case.
bool codexDrawsRightToLeft(const DiroCodexBlock& block);

// The information dialog's text: the authors joined with ", ", an empty line, the description.
std::string codexReaderInformation(const DiroCodexEntry& entry);

}  // namespace diro::codex
