/*
 * Builds the reader's modal panels for verse actions, reading comfort and saved bookmarks, and
 * returns the route result of each. A choice leaves a panel through closeRoute, which finds the
 * enclosing route from a widget and closes it with a std::any. The held type depends on the panel:
 * a std::string, a ReadingComfort or an ElvarReference, and the receiver has to cast to exactly
 * that type. Nothing is saved here; the panels only report what was picked.
 */
#include "reader_sheets.h"

#include "living_bible_look.h"

#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/route.h>

#include <gtkmm/scale.h>
#include <gtkmm/switch.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace diro::bible::reader {
namespace {

// Takes a share of the toplevel's current height, cut to whole pixels. Without a toplevel it
// assumes 720, so a share of 0.65 gives 468.
int sheetHeight(const Gtk::Widget& context, double share) {
  const Gtk::Widget* top = const_cast<Gtk::Widget&>(context).get_toplevel();
  return static_cast<int>((top ? top->get_allocated_height() : 720) * share);
}

// Does nothing when the widget is not inside a route. The type of value is what the receiver has
// to cast to, so changing it at a call site breaks the reader of the result.
void closeRoute(const Gtk::Widget& widget, std::any value) {
  if (ui::Route* route = ui::Route::maybeOf(widget)) route->close(std::move(value));
}

// The flags change only the wording of the buttons. The result is the same word either way, so the
// receiver has to know the verse's current state to decide between saving and removing.
class VerseActions : public Gtk::Box {
 public:
  VerseActions(const std::string& label, bool bookmarked, bool highlighted) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2) {
    set_border_width(12);
    Gtk::Label& title = living::themedLabel(label, "diro-title-large", 1);
    ui::setKey(title, "verse-actions-title");
    title.set_margin_start(8);
    title.set_margin_bottom(8);
    pack_start(title, Gtk::PACK_SHRINK);
    struct Row {
      const char* word;
      std::string text;
      const char* icon;
    };
    for (const Row& row : {Row{"bookmark", bookmarked ? "Remove bookmark" : "Save bookmark", "user-bookmarks-symbolic"},
                           Row{"highlight", highlighted ? "Remove highlight" : "Highlight verse", "starred-symbolic"},
                           Row{"note", "Write a note", "accessories-text-editor-symbolic"}}) {
      Gtk::Button& button = living::labelledButton(row.text, "diro-text", std::string("verse-action-") + row.word, row.icon);
      // The handler keeps its own copy of the word because the row it came from ends with the
      // loop.
      button.signal_clicked().connect([this, word = std::string(row.word)] { closeRoute(*this, word); });
      pack_start(button, Gtk::PACK_SHRINK);
    }
    show_all();
  }
};

// Keeps the trailing zero, so 2 is shown as "2.0"; snprintf cuts the text to the buffer if it
// would not fit.
std::string oneDecimal(double value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Edits a private copy of the settings, so moving a control changes nothing outside until chosen()
// is read. The controls get their starting values before the handlers are connected, which leaves
// chosen_ exactly as passed in until the reader moves something.
class ComfortSettings : public Gtk::Box {
 public:
  explicit ComfortSettings(ReadingComfort current) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), chosen_(current) {
    size_.set_range(16, 32);
    size_.set_increments(1, 1);
    size_.set_digits(0);
    size_.set_draw_value(false);
    size_.set_value(current.fontSize);
    ui::setKey(size_, "reader-font-size");
    ui::setKey(sizeLine_, "reader-font-size-label");
    spacing_.set_range(1.3, 2.0);
    spacing_.set_increments(0.1, 0.1);
    spacing_.set_digits(1);
    spacing_.set_draw_value(false);
    spacing_.set_value(current.lineHeight);
    ui::setKey(spacing_, "reader-line-height");
    ui::setKey(spacingLine_, "reader-line-height-label");
    parchment_.set_active(current.parchment);
    parchment_.set_halign(Gtk::ALIGN_END);
    ui::setKey(parchment_, "reader-parchment");
    for (Gtk::Label* line : {&sizeLine_, &spacingLine_}) line->set_xalign(0);
    pack_start(sizeLine_, Gtk::PACK_SHRINK);
    pack_start(size_, Gtk::PACK_SHRINK);
    pack_start(spacingLine_, Gtk::PACK_SHRINK);
    pack_start(spacing_, Gtk::PACK_SHRINK);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* parchmentLine = Gtk::make_managed<Gtk::Label>("Parchment theme");
    parchmentLine->set_xalign(0);
    row->pack_start(*parchmentLine, Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(parchment_, Gtk::PACK_SHRINK);
    pack_start(*row, Gtk::PACK_SHRINK);
    // The sliders stop only on their steps, inside the ranges a saved record accepts.
    size_.signal_value_changed().connect([this] {
      // Dragging can yield fractions, so the value is rounded first: 18.4 becomes 18.
      chosen_.fontSize = std::clamp(std::round(size_.get_value()), 16.0, 32.0);
      lines();
    });
    spacing_.signal_value_changed().connect([this] {
      // Scaling by ten rounds to one decimal: 1.46 becomes 14.6, then 15, then 1.5.
      chosen_.lineHeight = std::clamp(std::round(spacing_.get_value() * 10) / 10, 1.3, 2.0);
      lines();
    });
    parchment_.property_active().signal_changed().connect([this] { chosen_.parchment = parchment_.get_active(); });
    set_size_request(280, -1);
    // The handlers have not run yet, so the labels need this first fill.
    lines();
    show_all();
  }
  ReadingComfort chosen() const { return chosen_; }

 private:
  // Reads chosen_ rather than the sliders, so the labels show the rounded values that Apply
  // returns.
  void lines() {
    sizeLine_.set_text("Text size \u00B7 " + std::to_string(static_cast<int>(std::lround(chosen_.fontSize))));
    spacingLine_.set_text("Line spacing \u00B7 " + oneDecimal(chosen_.lineHeight));
  }
  ReadingComfort chosen_;
  Gtk::Label sizeLine_;
  Gtk::Scale size_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label spacingLine_;
  Gtk::Scale spacing_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Switch parchment_;
};

// Lists the given references in the order received, or shows a message when there are none.
// Sorting and dropping unknown verses happen in showBookmarks beforehand, since row() looks up the
// text of each reference directly.
class BookmarksSheet : public Gtk::Box {
 public:
  BookmarksSheet(const ElvarBible& bible, std::vector<ElvarReference> references, int height)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        bible_(bible),
        references_(std::move(references)),
        rows_(static_cast<int>(references_.size()),
              [this](int i) { return "reader-bookmark-" + references_.at(static_cast<std::size_t>(i)).key(); }),
        list_(rows_, [this](int i) { return row(i); }, {.rowSpacing = 2, .padding = {8, 0, 8, 24}}) {
    set_size_request(-1, height);
    Gtk::Label& title = living::themedLabel("Saved bookmarks", "diro-headline-small", 1);
    title.set_margin_start(16);
    title.set_margin_top(16);
    title.set_margin_bottom(8);
    pack_start(title, Gtk::PACK_SHRINK);
    // The list is a member and exists in both cases, but is only packed when it has rows.
    if (references_.empty()) {
      Gtk::Label& none = living::themedLabel("No saved bookmarks yet.", "diro-body-large");
      ui::setKey(none, "reader-no-bookmarks");
      none.set_xalign(0.5);
      none.set_valign(Gtk::ALIGN_CENTER);
      pack_start(none, Gtk::PACK_EXPAND_WIDGET);
    } else {
      ui::setKey(list_, "reader-bookmark-list");
      pack_start(list_, Gtk::PACK_EXPAND_WIDGET);
    }
    show_all();
  }

 private:
  // Builds the tile for one index; at() throws if the index is outside the references.
  std::unique_ptr<Gtk::Widget> row(int index) {
    const ElvarReference& reference = references_.at(static_cast<std::size_t>(index));
    std::unique_ptr<Gtk::Button> button =
        living::listTile(nullptr, bible_.label(reference), std::string(platform::diroTrimmedText(bible_.verse(reference).text())),
                         2, "reader-bookmark-text-" + reference.key(), nullptr);
    // Captures the reference by value, so the click does not depend on the vector element.
    button->signal_clicked().connect([this, reference] { closeRoute(*this, reference); });
    return button;
  }

  // Held by reference and read whenever a row is built, so the Bible has to outlive the sheet.
  const ElvarBible& bible_;
  // Has to stay declared before rows_ and list_: members are initialised in this order, rows_
  // takes its count from this vector, and list_ is built on rows_.
  std::vector<ElvarReference> references_;
  ui::CountListModel rows_;
  ui::ListView list_;
};

}  // namespace

// Closing by a button yields "bookmark", "highlight" or "note" as a std::string.
ui::RouteResult showVerseActions(const Gtk::Widget& context, const std::string& label, bool bookmarked, bool highlighted) {
  return ui::showModalBottomSheet(context, std::make_unique<VerseActions>(label, bookmarked, highlighted),
                                  {.key = "verse-actions-sheet"});
}

ui::RouteResult showReadingComfort(const Gtk::Widget& context, ReadingComfort current) {
  auto content = std::make_unique<ComfortSettings>(current);
  // Taken before the content moves into the dialog. Moving the unique_ptr leaves the widget at the
  // same address, so the Apply handler can read the settings as they stand at the click, not as
  // they were when the dialog opened.
  ComfortSettings* settings = content.get();
  ui::AlertDialog dialog{
      .title = "Reading comfort",
      .content = std::move(content),
      .actions = {{.label = "Cancel", .key = "reader-settings-cancel"},
                  {.label = "Apply",
                   .key = "reader-settings-apply",
                   .filled = true,
                   .onPressed = [settings](Gtk::Button& button) { closeRoute(button, settings->chosen()); }}}};
  return ui::showAlertDialog(context, std::move(dialog), {.key = "reader-settings-dialog"});
}

// Parses the keys and sorts them by position in the Bible. A key that raises FormatError is
// skipped so that one bad entry does not lose the rest; other exceptions pass through. Duplicates
// stay.
std::vector<ElvarReference> inBibleOrder(const std::vector<std::string>& keys) {
  std::vector<ElvarReference> references;
  for (const std::string& key : keys) {
    try {
      references.push_back(ElvarReference::fromKey(key));
    } catch (const FormatError&) {
    }
  }
  std::sort(references.begin(), references.end(), [](const ElvarReference& a, const ElvarReference& b) {
    // Compares book first, then chapter, then verse, as numbers: verse 2 comes before verse 10,
    // which sorting the key text would not ensure.
    return std::tuple(a.bookNumber(), a.chapterNumber(), a.verseNumber()) <
           std::tuple(b.bookNumber(), b.chapterNumber(), b.verseNumber());
  });
  return references;
}

ui::RouteResult showBookmarks(const Gtk::Widget& context, const ElvarBible& bible, const std::vector<std::string>& keys) {
  std::vector<ElvarReference> references = inBibleOrder(keys);
  // A key can parse well and still name a verse this Bible does not have; those are removed before
  // the sheet asks for their text.
  std::erase_if(references, [&](const ElvarReference& reference) { return !bible.contains(reference); });
  return ui::showModalBottomSheet(context,
                                  std::make_unique<BookmarksSheet>(bible, std::move(references), sheetHeight(context, 0.65)),
                                  {.key = "reader-bookmarks-sheet", .isScrollControlled = true});
}

}  // namespace diro::bible::reader
