/*
 * Works out the vertical position of each verse in a scrolling chapter by measuring its text with
 * Pango, then maps a scroll position back to a verse. The measured text and attributes have to
 * match what is drawn, or the offsets drift from the screen. chapterOffsets produces the table
 * that topVerseIndex searches.
 */
#include <diro/bible/pages/living_bible/reader_layout.h>

#include <diro/platform/text_helpers.h>
#include <diro/ui/styled_text.h>

#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>

namespace diro::bible::reader {

// Whatever is not overridden here comes from the theme's medium body style; the weight becomes 400
// only when the theme leaves it unset.
ui::TextStyle readingStyle(const ui::ThemeData& theme, double fontSize, double lineHeight) {
  ui::TextStyle style = theme.textTheme.bodyMedium;
  style.fontFamily = "Libre Caslon Display";
  style.fallbackFamily = "serif";
  style.size = fontSize;
  style.height = lineHeight;
  style.letterSpacing = 0;
  style.inherit = false;
  if (!style.weight) style.weight = 400;
  return style;
}

ui::TextStyle noteStyle(const ui::ThemeData& theme) {
  ui::TextStyle style = theme.textTheme.bodySmall;
  style.size = 14;
  style.height = 1.4;
  return style;
}

std::string verseLine(const ElvarVerse& verse) {
  return std::to_string(verse.reference().verseNumber()) + "  " + std::string(platform::diroTrimmedText(verse.text()));
}

// Makes the verse number bold by replacing the style's weight over that range. Pango counts bytes
// and excludes the end index: verse 12 gives 2 digits plus the 2 spaces from verseLine, so bytes 0
// to 4. A different separator there needs a different count here.
Pango::AttrList verseAttributes(const ElvarVerse& verse, const ui::TextStyle& style, double textScale) {
  Pango::AttrList attributes = ui::textStyleAttributes(style, textScale);
  Pango::AttrInt bold = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
  bold.set_start_index(0);
  bold.set_end_index(static_cast<unsigned>(std::to_string(verse.reference().verseNumber()).size() + 2));
  attributes.change(bold);
  return attributes;
}

// With no indexes set, the italic attribute covers the whole text.
Pango::AttrList noteAttributes(const ui::TextStyle& style, double textScale) {
  Pango::AttrList attributes = ui::textStyleAttributes(style, textScale);
  Pango::AttrInt italic = Pango::Attribute::create_attr_style(Pango::STYLE_ITALIC);
  attributes.insert(italic);
  return attributes;
}

double textHeight(const Glib::RefPtr<Pango::Context>& context, const std::string& text, const Pango::AttrList& attributes,
                  double width) {
  // Made for this one measurement and released right after.
  Glib::RefPtr<Pango::Layout> layout = Pango::Layout::create(context);
  layout->set_text(text);
  layout->set_attributes(const_cast<Pango::AttrList&>(attributes));
  // Pango takes whole units of 1/PANGO_SCALE pixel, and a width of -1 would turn wrapping off, so
  // callers pass a positive width.
  layout->set_width(static_cast<int>(std::floor(width * PANGO_SCALE)));
  layout->set_wrap(Pango::WRAP_WORD_CHAR);
  Pango::Rectangle ink;
  Pango::Rectangle logical;
  layout->get_extents(ink, logical);
  // A label asks for its logical height rounded up to whole pixels.
  return std::ceil(static_cast<double>(logical.get_height()) / PANGO_SCALE);
}

// Returns one more entry than there are verses: entry i is the top of verse i and the last is the
// end of the list. Verse heights of 50 and 70 below a top padding P give P, P+50, P+120. No verses
// gives just P.
std::vector<double> chapterOffsets(const Glib::RefPtr<Pango::Context>& context, const std::vector<ElvarVerse>& verses,
                                   const std::function<const std::string*(const ElvarReference&)>& noteOf,
                                   const ChapterLayout& layout) {
  // The options column narrows the verse text but not the note.
  const double textWidth = std::max(1.0, layout.width - 2 * kListPaddingSide - layout.optionsWidth);
  const double noteWidth = std::max(1.0, layout.width - 2 * kListPaddingSide);
  const Pango::AttrList note = noteAttributes(layout.note, layout.textScale);
  std::vector<double> offsets;
  offsets.reserve(verses.size() + 1);
  offsets.push_back(kListPaddingTop);
  for (const ElvarVerse& verse : verses) {
    double item = std::max(textHeight(context, verseLine(verse), verseAttributes(verse, layout.text, layout.textScale),
                                      textWidth),
                           layout.optionsHeight) +
                  kItemGap;
    // Both an empty noteOf and a null result mean no note; an empty string still adds its measured
    // height and the gap.
    if (const std::string* text = noteOf ? noteOf(verse.reference()) : nullptr) {
      item += textHeight(context, *text, note, noteWidth) + kNoteGap;
    }
    offsets.push_back(offsets.back() + item);
  }
  return offsets;
}

// Binary search for the last verse whose top is at most one pixel below the scroll position. With
// offsets 8, 58, 128, count 3 and scroll 57, the limit is 58, so verse 1 is returned. A count of 0
// also returns 0, so an empty chapter has to be told apart by the caller.
std::size_t topVerseIndex(const std::vector<double>& offsets, std::size_t count, double scrollOffset) {
  std::size_t low = 0;
  std::size_t high = count;
  while (low + 1 < high) {
    const std::size_t middle = (low + high) / 2;
    if (offsets[middle] > scrollOffset + 1) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return low;
}

}  // namespace diro::bible::reader
