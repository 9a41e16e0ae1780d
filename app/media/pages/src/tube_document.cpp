/*
 * Turns one lesson into a flat list of pieces, each a deferred builder with a content string, then
 * wraps each piece in a centred column and a card segment so that separate rows read as one card.
 * The builders share one immutable view through a shared_ptr, because they run after
 * tubeDocumentRows has returned and may run again when a row is rebuilt. Rows are keyed by
 * position under the group's scope, and only the save control varies its content string. A
 * different lesson therefore needs a group with a different scope, or its rows would pass for the
 * old ones.
 */
#include "tube_document.h"

#include "tube_controls.h"
#include "tube_layout.h"

#include <diro/media/ostrel_tube_note_text.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/styled_text.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/separator.h>

namespace diro::media {
namespace {

constexpr double kReadingSize = 18;
constexpr double kReadingHeight = 1.65;

// A row before it has its card: `build` makes the inner widget alone, and `content` is passed on
// to the row unchanged. The card comes last, when it is known which piece is first and which is
// last.
struct Piece {
  TubeBuild build;
  std::string content;
};

ui::TextStyle readingStyle(const TubeLook& look) {
  return tubeSpacedStyle(look.theme.textTheme.bodyLarge, kReadingSize, kReadingHeight);
}

// Every piece made here gets the owner of the view's group, which is what limits the document to
// one kept selection at a time.
std::unique_ptr<Gtk::Widget> selectable(const std::string& text, const ui::TextStyle& style,
                                        const TubeDocumentView& view) {
  auto piece = std::make_unique<TubeSelectableText>(text, view.group->owner());
  ui::applyTextStyle(*piece, style, view.look.textScale);
  return piece;
}

// The box is there for ownership: tubeText returns a managed label, which a container must delete,
// while a builder has to return a unique_ptr.
std::unique_ptr<Gtk::Widget> plain(const std::string& text, const ui::TextStyle& style, const TubeLook& look) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  box->pack_start(tubeText(text, style, look.textScale), Gtk::PACK_SHRINK);
  return box;
}

// A width of -1 sets no request, so the gap claims height and leaves the width to the card.
std::unique_ptr<Gtk::Widget> gap(int height) {
  auto box = std::make_unique<Gtk::Box>();
  box->set_size_request(-1, height);
  return box;
}

// The row lets the button keep its natural width instead of stretching across the card. Both
// labels use the same key, so automation finds the button before and after saving.
std::unique_ptr<Gtk::Widget> saveControl(const TubeDocumentView& view) {
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  Gtk::Button& button = view.saved ? tubeButton("Saved on this device", "emblem-ok-symbolic", "diro-outlined", "ostrel-tube-save")
                                   : tubeButton("Save tube", "bookmark-new-symbolic", "diro-outlined", "ostrel-tube-save");
  button.set_sensitive(view.saveEnabled);
  // The handler is left out while saving is disabled; the row's content string names that state,
  // so a change of it brings a new button with the right handler.
  if (view.saveEnabled) button.signal_clicked().connect(sound::DiroOsSoundControls::pressAwaiting(button, view.save));
  row->pack_start(button, Gtk::PACK_SHRINK);
  return row;
}

// The view must carry a lesson, which is dereferenced here. These labels are plain, so they take
// no part in the document's selection.
std::unique_ptr<Gtk::Widget> sourceBlock(const TubeDocumentView& view) {
  const TubeLook& look = view.look;
  const DiroOstrelTubeLesson& lesson = *view.lesson;
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  box->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);
  box->pack_start(tubeText("Inspired by " + lesson.video.title, look.theme.textTheme.titleSmall, look.textScale),
                  Gtk::PACK_SHRINK);
  box->pack_start(tubeText(lesson.video.channel, look.theme.textTheme.bodySmall, look.textScale), Gtk::PACK_SHRINK);
  Gtk::Label& coverage = tubeText(tubeCoverageLine(lesson.coverage), look.theme.textTheme.bodySmall, look.textScale);
  ui::setKey(coverage, "ostrel-tube-coverage");
  box->pack_start(coverage, Gtk::PACK_SHRINK);
  Gtk::Button& open = tubeButton("Open original video", "send-to-symbolic", "diro-text", "ostrel-tube-open-source");
  open.signal_clicked().connect(sound::DiroOsSoundControls::pressAwaiting(open, view.openSource));
  box->pack_start(open, Gtk::PACK_SHRINK);
  return box;
}

using ViewRef = std::shared_ptr<const TubeDocumentView>;

void addSectionPieces(std::vector<Piece>& pieces, const DiroOstrelTubeSection& section, const ViewRef& view) {
  // The returned vector lives until the loop ends, so its builders can be moved out instead of
  // copied.
  for (TubeBuild& build : tubeSectionBuilders(section, view)) pieces.push_back({std::move(build), ""});
}

void addList(std::vector<Piece>& pieces, const std::vector<std::string>& items, const ViewRef& view) {
  for (const std::string& item : items) {
    // The item is copied into the builder, which may run long after the loop; the shared view
    // stays alive with it.
    pieces.push_back({[item, view] { return tubeBullet(item, *view); }, ""});
  }
}

// The margins match those of the section headings in tubeSectionBuilders, so fixed and lesson
// headings are spaced alike. An empty `line` adds no second label.
std::unique_ptr<Gtk::Widget> headingBlock(const std::string& heading, const std::string& line, const TubeLook& look) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  box->set_margin_top(18);
  box->set_margin_bottom(6);
  box->pack_start(tubeText(heading, look.theme.textTheme.titleLarge, look.textScale), Gtk::PACK_SHRINK);
  if (!line.empty()) box->pack_start(tubeText(line, look.theme.textTheme.bodyMedium, look.textScale), Gtk::PACK_SHRINK);
  return box;
}

}  // namespace

// The heading comes first, so a section with three bullets gives four builders. They hold copies
// of its strings, and the section itself need not outlive the call.
std::vector<TubeBuild> tubeSectionBuilders(const DiroOstrelTubeSection& section,
                                           const std::shared_ptr<const TubeDocumentView>& view) {
  std::vector<TubeBuild> builders;
  const std::string heading = section.heading;
  builders.push_back([heading, view] {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    box->set_margin_top(18);
    box->set_margin_bottom(6);
    std::unique_ptr<Gtk::Widget> text =
        selectable(heading, tubeDisplayStyle(view->look.theme.textTheme.titleLarge, view->look.awake, 1.3), *view);
    // The unique_ptr gives the widget up and manage() makes the box its owner; without manage()
    // nothing would delete it.
    box->pack_start(*Gtk::manage(text.release()), Gtk::PACK_SHRINK);
    return box;
  });
  for (const std::string& bullet : section.bullets) {
    builders.push_back([bullet, view] { return tubeBullet(bullet, *view); });
  }
  return builders;
}

std::unique_ptr<Gtk::Widget> tubeBullet(const std::string& text, const TubeDocumentView& view) {
  const ui::TextStyle style = readingStyle(view.look);
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  row->set_margin_bottom(8);
  // The mark has the item's own style and scale, so its line is as high as the first line of the
  // text beside it.
  Gtk::Label& mark = tubeText("•  ", style, view.look.textScale);
  mark.set_line_wrap(false);
  // Both parts are aligned to the top, which keeps the mark beside the first line when the item
  // wraps over several.
  mark.set_valign(Gtk::ALIGN_START);
  row->pack_start(mark, Gtk::PACK_SHRINK);
  std::unique_ptr<Gtk::Widget> item = selectable(text, style, view);
  item->set_valign(Gtk::ALIGN_START);
  // Expanding gives the text all the width the mark leaves, and that is the width it wraps at.
  row->pack_start(*Gtk::manage(item.release()), Gtk::PACK_EXPAND_WIDGET);
  return row;
}

// Pieces are collected in reading order first, then wrapped, because the card's rounded ends
// depend on the final count.
std::vector<ui::DescribedRow> tubeDocumentRows(TubeDocumentView shown) {
  const auto view = std::make_shared<const TubeDocumentView>(std::move(shown));
  const DiroOstrelTubeDocument& document = view->lesson->document;
  std::vector<Piece> pieces;
  pieces.push_back({[view] {
                      ui::TextStyle kicker = view->look.theme.textTheme.labelSmall;
                      kicker.letterSpacing = 1.4;
                      kicker.color = view->look.theme.colorScheme.primary;
                      return plain("A READING WITH OSTREL", kicker, view->look);
                    },
                    ""});
  // Gaps are rows of their own, so the card is painted behind them too, and they count in the row
  // indexes.
  pieces.push_back({[] { return gap(10); }, ""});
  pieces.push_back({[view] {
                      return selectable(view->lesson->document.title,
                                        tubeDisplayStyle(view->look.theme.textTheme.headlineMedium, view->look.awake, 1.15),
                                        *view);
                    },
                    ""});
  pieces.push_back({[] { return gap(14); }, ""});
  // The content is one of four strings: an unsaved lesson that can be saved gives "unsaved
  // enabled", and a saved one with saving off gives "saved disabled". A change rebuilds this row
  // while the others, and a selection in them, stay.
  pieces.push_back({[view] { return saveControl(*view); },
                    std::string(view->saved ? "saved" : "unsaved") + (view->saveEnabled ? " enabled" : " disabled")});
  pieces.push_back({[] { return gap(18); }, ""});
  pieces.push_back({[view] { return selectable(view->lesson->document.introduction, readingStyle(view->look), *view); }, ""});
  for (const DiroOstrelTubeSection& section : tubeLessonSections(document)) addSectionPieces(pieces, section, view);
  pieces.push_back({[view] { return headingBlock("Carry these ideas with you", "", view->look); }, ""});
  addList(pieces, document.takeaways, view);
  // Without recall questions the heading is left out as well, so it never stands over an empty
  // list.
  if (!document.recallQuestions.empty()) {
    pieces.push_back({[view] {
                        return headingBlock("Recall and reflect", "Try answering before returning to the lesson.",
                                            view->look);
                      },
                      ""});
    addList(pieces, document.recallQuestions, view);
  }
  for (const DiroOstrelTubeSection& section : tubeQuoteSections(document)) addSectionPieces(pieces, section, view);
  pieces.push_back({[] { return gap(18); }, ""});
  pieces.push_back({[view] { return sourceBlock(*view); }, ""});

  std::vector<TubeRowBuilder> builders;
  const double radius = view->look.awake ? 10 : 24;
  const int count = static_cast<int>(pieces.size());
  for (int i = 0; i < count; ++i) {
    Piece& piece = pieces[static_cast<std::size_t>(i)];
    // The kicker and the source block are added unconditionally, so there are at least two pieces
    // and the first and last flags fall on different rows.
    const TubeCardSegment::Look segment{.first = i == 0, .last = i == count - 1, .radius = radius};
    const std::optional<int> maxWidth = view->maxWidth;
    // Each call makes new widgets, so a row that was dropped can be built again from the same
    // builder.
    builders.push_back({[content = std::move(piece.build), segment, maxWidth]() -> std::unique_ptr<Gtk::Widget> {
                          auto column = std::make_unique<TubeColumn>(maxWidth);
                          auto* card = Gtk::make_managed<TubeCardSegment>(segment, *Gtk::manage(content().release()));
                          // One segment alone carries the document's key, so the key names a
                          // single widget and not every row.
                          if (segment.first) ui::setKey(*card, "ostrel-tube-document");
                          column->add(*card);
                          column->show_all();
                          return column;
                        },
                        std::move(piece.content)});
  }
  // No ids are given, so the position serves as one: in scope "document-3" the kicker has the key
  // "document-3/0".
  return tubeRows(std::move(builders), view->group->scope());
}

}  // namespace diro::media
