/*
 * Holds the reader's small decisions as functions of their arguments, with no shared state: paper
 * size, reflow, page steps, counter text, drawing direction and the information text. Pages and
 * chapters count from zero, and codexPageCounter adds one for display.
 */
#include <diro/codex/codex_reader_rules.h>

#include <diro/codex/codex_catalog.h>

#include "codex_json_readers.h"
#include "codex_text.h"

namespace diro::codex {

namespace {

// The paper's margins (14 at each side, 12 above and below) and padding (24 all round), the
// page bar under it and a little room to spare.
constexpr double kHorizontalFrame = 81;
// Margins and padding take 2 * 12 + 2 * 24 = 72 here, leaving 74 for the bar and spare room;
// across, 2 * 14 + 2 * 24 = 76 leaves 5.
constexpr double kVerticalFrame = 146;

}  // namespace

// A small area gives a negative size: a width of 60 yields -21.
CodexPaperBox codexPaperBox(double areaWidth, double areaHeight, double bottomPadding) {
  return {areaWidth - kHorizontalFrame, areaHeight - kVerticalFrame - bottomPadding};
}

bool codexEffectiveReflow(bool reflow, const std::string& collection, bool continuous, bool palette) {
  return reflow && collection != kArtifactsCollection && (continuous || palette);
}

std::optional<CodexReadingPlace> codexPreviousPlace(CodexReadingPlace place) {
  if (place.page > 0) return CodexReadingPlace{place.chapter, place.page - 1};
  // Lands on the earlier chapter's first page, not its last: {2, 0} goes to {1, 0}.
  if (place.chapter > 0) return CodexReadingPlace{place.chapter - 1, 0};
  return std::nullopt;
}

std::optional<CodexReadingPlace> codexNextPlace(CodexReadingPlace place, std::size_t pageCount,
                                                std::size_t chapterCount) {
  // Adding one to the page, not subtracting from the count, keeps a count of zero from wrapping.
  if (place.page + 1 < pageCount) return CodexReadingPlace{place.chapter, place.page + 1};
  if (place.chapter + 1 < chapterCount) return CodexReadingPlace{place.chapter + 1, 0};
  return std::nullopt;
}

std::string codexPageCounter(std::size_t page, std::size_t pageCount) {
  return "Page " + std::to_string(page + 1) + " of " + std::to_string(pageCount);
}

bool codexDrawsRightToLeft(const DiroCodexBlock& block) {
  const OrderedJson& direction = detail::member(block.source(), "direction");
  if (!direction.is_string()) return false;
  const std::string lower = detail::lowerCased(direction.get<std::string>());
  return lower.find("rtl") != std::string::npos || lower.find("right-to-left") != std::string::npos;
}

std::string codexReaderInformation(const DiroCodexEntry& entry) {
  return codexJoined(entry.authors(), ", ") + "\n\n" + entry.description();
}

}  // namespace diro::codex
