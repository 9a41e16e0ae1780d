/*
 * Cuts blocks into pieces for two ways of reading: codexReadingPages fills pages by measuring text
 * with the typesetter, and codexContinuousItems makes one flat list with a heading item before
 * each chapter's pieces. Both count in UTF-16 units, convert pieces back to UTF-8 and keep
 * surrogate pairs whole.
 */
#include <diro/codex/codex_reading_pages.h>

#include "codex_json_readers.h"
#include "utf16_units.h"

#include <algorithm>
#include <cmath>

namespace diro::codex {

namespace {

constexpr double kBlockGap = 12;

}  // namespace

std::vector<DiroCodexPage> codexReadingPages(const std::vector<DiroCodexBlock>& blocks,
                                             std::uint32_t ink, const DiroCodexTextScaler& scaler,
                                             double height, double width,
                                             const DiroCodexTypesetter& typesetter) {
  std::vector<DiroCodexPage> pages;
  DiroCodexPage page;
  double used = 0;
  auto closePage = [&] {
    pages.push_back(std::move(page));
    page.clear();
    used = 0;
  };
  const double layoutWidth = std::max(width, 1.0);

  for (const DiroCodexBlock& block : blocks) {
    const std::u16string text = detail::toUtf16(codexBlockText(block));
    if (text.empty()) continue;
    DiroCodexLayoutRequest request;
    request.style = codexReadingStyle(block, ink);
    request.scaledFontSize = scaler ? scaler(request.style.fontSize) : request.style.fontSize;
    request.rightToLeft = detail::member(block.source(), "direction") == "rtl";
    request.width = layoutWidth;
    const double lineHeight = request.scaledFontSize * request.style.height;

    std::size_t offset = 0;
    while (offset < text.size()) {
      // The gap below the block is reserved up front: height 200 with 150 used leaves 38, which is
      // one line at a line height of 24.
      const double available = std::max(height - used - kBlockGap, 1.0);
      // A page that already has content is closed when no line fits. An empty page takes a line
      // anyway, or the loop would never advance.
      if (available < lineHeight && !page.empty()) {
        closePage();
        continue;
      }
      const std::u16string_view rest = std::u16string_view(text).substr(offset);
      request.text = detail::toUtf8(rest);
      request.maxLines = std::max(static_cast<int>(std::floor(available / lineHeight)), 1);
      std::unique_ptr<DiroCodexParagraph> laidOut = typesetter.layout(request);

      std::size_t end = rest.size();
      if (laidOut->exceededMaxLines()) {
        // Asks for the right edge just above the bottom of the last line within maxLines, then
        // takes that line's end as the cut.
        const int at = laidOut->positionAt(layoutWidth, std::max(laidOut->height() - 1, 0.0));
        end = static_cast<std::size_t>(std::max(laidOut->lineBoundary(at).second, 1));
        if (end < rest.size() && detail::isHighSurrogate(rest[end - 1])) --end;
        // The step back reaches 0 when the cut fell after half a pair at the start; taking both
        // units keeps the loop moving.
        if (end == 0) end = std::min<std::size_t>(2, rest.size());
      }
      page.push_back(codexPieceBlock(block, detail::toUtf8(rest.substr(0, end))));
      if (end < rest.size()) {
        closePage();
      } else {
        used += laidOut->height() + kBlockGap;
      }
      offset += end;
    }
  }
  if (!page.empty()) closePage();
  // Empty input still yields one blank page.
  if (pages.empty()) pages.emplace_back();
  return pages;
}

DiroCodexContinuousItems codexContinuousItems(const DiroCodexBook& book, bool reflow) {
  DiroCodexContinuousItems continuous;
  for (std::size_t chapter = 0; chapter < book.chapters().size(); ++chapter) {
    // The heading's position in items: if chapter 0 has three pieces, the first two entries are 0
    // and 4. A chapter without text still gets its heading.
    continuous.headingIndex.push_back(continuous.items.size());
    continuous.items.push_back({chapter, std::nullopt});
    const std::vector<DiroCodexBlock>& source = book.chapters()[chapter].blocks();
    const std::vector<DiroCodexBlock> blocks = reflow ? reflowProse(source) : source;
    for (const DiroCodexBlock& block : blocks) {
      const std::u16string text = detail::toUtf16(codexBlockText(block));
      std::size_t start = 0;
      while (start < text.size()) {
        std::size_t end = std::min(start + DiroCodexContinuousItems::kPieceUnits, text.size());
        // Needs kPieceUnits of at least 2, as stepping back from a one-unit piece would leave
        // start where it is.
        if (end < text.size() && detail::isHighSurrogate(text[end - 1])) --end;
        continuous.items.push_back(
            {chapter, codexPieceBlock(block, detail::toUtf8(std::u16string_view(text).substr(start, end - start)))});
        start = end;
      }
    }
  }
  return continuous;
}

}  // namespace diro::codex
