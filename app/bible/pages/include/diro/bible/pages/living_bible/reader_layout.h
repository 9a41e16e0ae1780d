#pragma once

// How the Raruro Zovid reader lays out a chapter: each verse is one item of the chapter list, its
// text (the verse number and two spaces in bold, then the verse) beside its options button (at
// least 48 x 48: the theme's icon button), its note under it after 8 pixels, and 24 pixels
// below the item. The reader measures
// every item with Pango in the very style, width and scale its labels draw in, so the top of
// each verse in the list is known before the list is drawn: jumps land on verse boundaries and
// following the scroll is a binary search over those tops.

#include <diro/bible/elvar_bible.h>
#include <diro/ui/theme_data.h>

#include <pangomm/attrlist.h>
#include <pangomm/context.h>

#include <functional>
#include <string>
#include <vector>

namespace diro::bible::reader {

inline constexpr double kListPaddingSide = 18;
inline constexpr double kListPaddingTop = 20;
inline constexpr double kListPaddingBottom = 40;
inline constexpr double kOptionsButton = 48;
inline constexpr double kItemGap = 24;
inline constexpr double kNoteGap = 8;

// The reading style (`_textStyle`): the theme's medium body style in "Libre Caslon Display" at
// the record's size and line height, inheriting nothing else.
ui::TextStyle readingStyle(const ui::ThemeData& theme, double fontSize, double lineHeight);
// The note style (`_noteStyle`): the theme's small body style at 14 with lines of 1.4 (drawn
// in italics).
ui::TextStyle noteStyle(const ui::ThemeData& theme);

// "3  And there was light.": the verse number, two spaces, and its text without the spaces
// around it.
std::string verseLine(const ElvarVerse& verse);
// The attributes of a verse line (`_verseSpan`): the reading style at the text scale, the
// number and its spaces in bold.
Pango::AttrList verseAttributes(const ElvarVerse& verse, const ui::TextStyle& style, double textScale);
// The attributes of a note: the note style at the text scale, in italics.
Pango::AttrList noteAttributes(const ui::TextStyle& style, double textScale);
// The height in whole pixels of `text` laid out in `attributes` at `width`, wrapping between
// words (inside a word that alone does not fit), as a label of that width shows it.
double textHeight(const Glib::RefPtr<Pango::Context>& context, const std::string& text, const Pango::AttrList& attributes,
                  double width);

struct ChapterLayout {
  double width = 0;  // the list's width
  // The options button's width and height, as the theme draws it.
  double optionsWidth = kOptionsButton;
  double optionsHeight = kOptionsButton;
  ui::TextStyle text;
  ui::TextStyle note;
  double textScale = 1;
};

// The top of each verse in the list's scroll coordinates, starting from the top padding, and
// one entry more for the end of the last item. `noteOf` gives a verse's note, or null.
std::vector<double> chapterOffsets(const Glib::RefPtr<Pango::Context>& context, const std::vector<ElvarVerse>& verses,
                                   const std::function<const std::string*(const ElvarReference&)>& noteOf,
                                   const ChapterLayout& layout);

// The verse whose top is the last at most one pixel below the list's top edge, for a list
// scrolled to `scrollOffset` (`_moved`'s binary search over `offsets`, which hold `count` + 1
// entries).
std::size_t topVerseIndex(const std::vector<double>& offsets, std::size_t count, double scrollOffset);

}  // namespace diro::bible::reader
