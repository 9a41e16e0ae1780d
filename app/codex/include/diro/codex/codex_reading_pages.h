#pragma once

// The readable text of library blocks and the cutting of a chapter into pages that fit the
// reader's text box exactly, measured with the style the reader draws with; the prose reflow
// and the continuous reader's items. Lengths and offsets count UTF-16 code units.

#include <diro/codex/codex_records.h>
#include <diro/codex/codex_typesetter.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diro::codex {

// A list's items as bullet lines, else the text or the first present fallback member flattened,
// plus the url of a source link.
std::string codexBlockText(const DiroCodexBlock& block);

// Headings (a type containing "heading"): 25 and bold; the rest 20 and regular.
DiroCodexTextStyle codexReadingStyle(const DiroCodexBlock& block, std::uint32_t color);

using DiroCodexTextScaler = std::function<double(double fontSize)>;
using DiroCodexPage = std::vector<DiroCodexBlock>;

// The pages of one chapter's blocks in a box of `height` by `width` logical pixels; never
// empty (one empty page when no block has text).
std::vector<DiroCodexPage> codexReadingPages(
    const std::vector<DiroCodexBlock>& blocks, std::uint32_t ink, const DiroCodexTextScaler& scaler,
    double height, double width,
    const DiroCodexTypesetter& typesetter = DiroCodexTypesetter::standard());

// Paragraph and page blocks with their single source line breaks joined into spaces; blank-line
// breaks and every other block kept.
std::vector<DiroCodexBlock> reflowProse(const std::vector<DiroCodexBlock>& blocks);

// A block drawn like `source` holding only `text` (no items, no url).
DiroCodexBlock codexPieceBlock(const DiroCodexBlock& source, const std::string& text);

struct DiroCodexContinuousItem {
  std::size_t chapter = 0;
  // None: the chapter's heading.
  std::optional<DiroCodexBlock> block;
};

struct DiroCodexContinuousItems {
  static constexpr int kPieceUnits = 4096;
  std::vector<DiroCodexContinuousItem> items;
  // Per chapter, the index of its heading item.
  std::vector<std::size_t> headingIndex;
};

DiroCodexContinuousItems codexContinuousItems(const DiroCodexBook& book, bool reflow);

}  // namespace diro::codex
