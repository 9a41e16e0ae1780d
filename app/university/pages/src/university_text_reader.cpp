// The text reader of the reading tab: one page of a reading's text at a time, its type size,
// the page's bookmark, the saved bookmarks and the page chooser, and the confirmation of the
// chapter once its last page is shown.

#include <diro/university/pages/lite_university.h>

#include "university_parts.h"

#include <diro/page_services/appearance.h>
#include <diro/ui/widget_tree.h>
#include <diro/ui/widget_watch.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>
#include <diro/ui/scheduling.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>
#include <diro/university/zuvo_labels.h>
#include <diro/university/zuvo_reading_pages.h>

#include <gtkmm/image.h>
#include <gtkmm/separator.h>

#include <algorithm>
#include <set>

namespace diro::university {
namespace {

// Shows a paginated text and handles its reading tools. textReader builds the widgets empty and
// records them in readingParts_, and refreshTextReader fills them from page_, pages_, bookmarks_
// and fontSize_. A press changes one of those members and calls rebuild, so the widgets are not
// edited by the handlers themselves. Pages and bookmarks are also written to the preferences under
// the reading's id, where loadReading finds them again. The two dialogs close with a page index,
// which goes through showReaderPage like any other page turn. Indices count from 0 in the code and
// from 1 on screen.
constexpr double kSmallestFont = 16;
constexpr double kLargestFont = 30;
// From 16 to 30 in steps of 2 gives eight sizes, and both limits are reached exactly.
constexpr double kFontStep = 2;

// "<place> of <required> readings in this course · Page <n> of <count>": the place among the
// course's required readings (0 for a reading that is not required).
std::string placeLine(const ZuvoCourse& course, const std::string& readingId, int page, int count) {
  // With required readings A and C and an optional B between them, C gives "2 of 2" and B gives "0
  // of 2". The page comes in counted from 0, so index 0 of 5 reads "Page 1 of 5".
  int required = 0;
  int place = 0;
  for (const ZuvoReadingAssignment& reading : course.readings) {
    if (!reading.required) continue;
    ++required;
    // The running count at the match is the place; the loop goes on because the total is still
    // needed.
    if (reading.id == readingId) place = required;
  }
  return std::to_string(place) + " of " + std::to_string(required) + " readings in this course \u00b7 Page " +
         std::to_string(page + 1) + " of " + std::to_string(count);
}

}  // namespace

// Needs pages_ to be loaded already, since their number decides whether there are page buttons.
// The labels stay empty here: readingColumn calls refreshReading once the widgets are in place,
// and that fills them.
Gtk::Widget& DiroLiteUniversity::textReader(const ZuvoCourse& course, const ZuvoReadingAssignment& reading) {
  ReadingParts& parts = readingParts_;
  ui::DecoratedBox& frame = detail::universityFrame(*this);
  ui::setKey(frame, "university-reader");
  auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  inside->property_margin() = 16;
  frame.add(*inside);

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  titles->pack_start(detail::universityText(*this, zuvoReadingKindLabel(reading.kind),
                                            ui::TextStyle{.weight = 600, .color = detail::universityPrimary(*this)}),
                     Gtk::PACK_SHRINK);
  titles->pack_start(detail::universityText(*this, zuvoReadingTitle(reading), ui::TextStyle{.size = 22, .weight = 700}),
                     Gtk::PACK_SHRINK);
  parts.place = &detail::universityText(*this, "");
  ui::setKey(*parts.place, "university-reader-place");
  titles->pack_start(*parts.place, Gtk::PACK_SHRINK);
  header->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
  parts.smaller = &detail::universityIconButton("zoom-out-symbolic", "Smaller text", "university-reader-smaller",
                                                [this] { changeFontSize(-1); });
  parts.larger = &detail::universityIconButton("zoom-in-symbolic", "Larger text", "university-reader-larger",
                                               [this] { changeFontSize(1); });
  parts.smaller->set_valign(Gtk::ALIGN_START);
  parts.larger->set_valign(Gtk::ALIGN_START);
  header->pack_start(*parts.smaller, Gtk::PACK_SHRINK);
  header->pack_start(*parts.larger, Gtk::PACK_SHRINK);
  inside->pack_start(*header, Gtk::PACK_SHRINK);
  inside->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);

  auto* tools = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  tools->set_halign(Gtk::ALIGN_END);
  // The handlers hold their own copy of the reading but read page_ when pressed, so the button
  // marks the page shown at that moment and not the one shown when it was built.
  parts.bookmark = &detail::universityIconButton("bookmark-new-symbolic", "Save bookmark", "university-reader-bookmark",
                                                 [this, reading] { toggleBookmark(reading, page_); });
  tools->pack_start(*parts.bookmark, Gtk::PACK_SHRINK);
  tools->pack_start(detail::universityIconButton("view-list-symbolic", "Saved bookmarks", "university-reader-bookmarks",
                                                 [this, reading] { showBookmarks(reading); }),
                    Gtk::PACK_SHRINK);
  tools->pack_start(detail::universityIconButton("go-jump-symbolic", "Go to page", "university-reader-go-to-page",
                                                 [this, reading] { goToPage(reading); }),
                    Gtk::PACK_SHRINK);
  inside->pack_start(*tools, Gtk::PACK_SHRINK);

  parts.text = &detail::universityText(*this, "");
  ui::setKey(*parts.text, "university-reader-text");
  // Lets the learner select and copy the text; refreshTextReader takes care not to disturb a
  // selection.
  parts.text->set_selectable(true);
  inside->pack_start(*parts.text, Gtk::PACK_SHRINK);

  // A text of a single page has nothing to turn, so previous and next stay null and
  // refreshTextReader tests them before use.
  if (pages_.size() >= 2) {
    auto* turns = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    turns->set_homogeneous(true);
    parts.previous = &detail::universityButton("Previous", "university-reader-previous", "diro-outlined",
                                               [this, reading] { showReaderPage(reading, page_ - 1); });
    parts.next = &detail::universityButton("Next page", "university-reader-next", "diro-outlined",
                                           [this, reading] { showReaderPage(reading, page_ + 1); });
    turns->pack_start(*parts.previous, Gtk::PACK_EXPAND_WIDGET);
    turns->pack_start(*parts.next, Gtk::PACK_EXPAND_WIDGET);
    inside->pack_start(*turns, Gtk::PACK_SHRINK);
  }
  parts.confirm = &detail::universityButton("Confirm chapter read", "university-reader-confirm", "diro-filled",
                                            [this] { lifetime_.spawn(confirmReading(), "Confirming a reading"); });
  inside->pack_start(*parts.confirm, Gtk::PACK_SHRINK);
  (void)course;
  return frame;
}

void DiroLiteUniversity::refreshTextReader() {
  ReadingParts& parts = readingParts_;
  // parts.text stands for all the parts textReader records: when it is null another body is shown
  // and there is nothing to fill. The clamp below needs at least one page, which the last test
  // ensures.
  if (!parts.text || !openCourse_ || !openReading_ || pages_.empty()) return;
  const int count = static_cast<int>(pages_.size());
  const int shown = std::clamp(page_, 0, count - 1);
  parts.place->set_text(placeLine(*openCourse_, openReading_->id, shown, count));
  parts.smaller->set_sensitive(fontSize_ > kSmallestFont);
  parts.larger->set_sensitive(fontSize_ < kLargestFont);
  // A binary search needs bookmarks_ in ascending order, which toggleBookmark keeps by passing the
  // marks through a set.
  const bool marked = std::binary_search(bookmarks_.begin(), bookmarks_.end(), shown);
  parts.bookmark->set_image(*Gtk::make_managed<Gtk::Image>(marked ? "user-bookmarks-symbolic" : "bookmark-new-symbolic",
                                                           Gtk::ICON_SIZE_BUTTON));
  parts.bookmark->set_tooltip_text(marked ? "Remove bookmark" : "Save bookmark");
  // Setting the text of a label clears its selection, so a refresh for a new type size or bookmark
  // leaves an unchanged page alone.
  if (parts.text->get_text() != pages_[static_cast<std::size_t>(shown)]) parts.text->set_text(pages_[static_cast<std::size_t>(shown)]);
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  std::optional<ui::Argb> ink;
  // Without a theme the colour stays unset and the style sheet decides.
  if (ui::ThemeHost::maybeOf(*this)) ink = ui::Theme::of(*this).colorScheme.onSurface;
  // The reader's own type size and the page's text scale are separate settings, and both go into
  // the style.
  ui::applyTextStyle(*parts.text,
                     ui::TextStyle{.fontFamily = awake ? "Noto Sans" : "Libre Caslon Display",
                                   .size = fontSize_,
                                   .height = 1.7,
                                   .color = ink,
                                   .fallbackFamily = awake ? "sans-serif" : "serif"},
                     detail::universityTextScale(*this));
  if (parts.previous) parts.previous->set_sensitive(shown > 0);
  if (parts.next) parts.next->set_sensitive(shown < count - 1);
  // Confirming opens on the last page: of 5 pages, at index 4. A text of one page can be confirmed
  // at once. Only the page shown counts, not whether the earlier ones were visited.
  parts.confirm->set_sensitive(shown == count - 1);
}

void DiroLiteUniversity::changeFontSize(int steps) {
  // steps is a number of size steps, -1 or 1 from the two buttons. At 30 a step up gives 32, which
  // is cut back to 30, and the method then returns without a rebuild.
  const double next = std::clamp(fontSize_ + steps * kFontStep, kSmallestFont, kLargestFont);
  if (next == fontSize_) return;
  fontSize_ = next;
  rebuild();
}

void DiroLiteUniversity::showReaderPage(const ZuvoReadingAssignment& reading, int page) {
  if (pages_.empty()) return;
  // Callers may pass page_ - 1 or page_ + 1 unchecked: -1 becomes 0, and 8 of 8 pages becomes 7.
  page_ = std::clamp(page, 0, static_cast<int>(pages_.size()) - 1);
  rebuild();
  // Saves the clamped index, not the one asked for, under the key loadReading reads when the
  // reading is opened again.
  preferences().setInt(zuvoReaderPageKey(reading.id), page_);
}

void DiroLiteUniversity::toggleBookmark(const ZuvoReadingAssignment& reading, int page) {
  std::set<int> marks(bookmarks_.begin(), bookmarks_.end());
  // erase returns 0 when the page was not marked, and only then is it added. From 2 and 5,
  // toggling 3 gives 2, 3, 5, and toggling 5 after that gives 2, 3. The set also keeps the marks
  // sorted and free of duplicates.
  if (!marks.erase(page)) marks.insert(page);
  bookmarks_.assign(marks.begin(), marks.end());
  rebuild();
  std::vector<std::string> texts;
  // The preferences hold a list of strings, so the indices are written as decimal text, still
  // counted from 0.
  for (int mark : bookmarks_) texts.push_back(std::to_string(mark));
  preferences().setStringList(zuvoBookmarksKey(reading.id), texts);
}

void DiroLiteUniversity::fillBookmarks(Gtk::Box& rows, const ZuvoReadingAssignment& reading) {
  // The old rows go at the next turn: a press on one of them can be what changed the bookmarks.
  for (Gtk::Widget* child : rows.get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  // Also reached when the last bookmark is removed in the open dialog, which then shows this line
  // in place of the rows.
  if (bookmarks_.empty()) {
    Gtk::Label& none = detail::universityText(*this, "No bookmarks yet. Use Save bookmark on a page.");
    ui::setKey(none, "university-no-bookmarks");
    rows.pack_start(none, Gtk::PACK_SHRINK);
  }
  for (int mark : bookmarks_) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    auto* entry = Gtk::make_managed<Gtk::Button>("Page " + std::to_string(mark + 1));
    entry->get_style_context()->add_class("diro-text");
    ui::setKey(*entry, "university-bookmark-" + std::to_string(mark));
    // The route is looked up at the click, because the row is not yet inside a dialog when it is
    // built. The index it closes with is what showBookmarks receives as its result.
    entry->signal_clicked().connect([entry, mark] {
      if (ui::Route* route = ui::Route::maybeOf(*entry)) route->close(mark);
    });
    row->pack_start(*entry, Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(detail::universityIconButton("edit-delete-symbolic", "Remove bookmark",
                                                 "university-bookmark-remove-" + std::to_string(mark),
                                                 [this, rows = &rows, reading, mark] {
                                                   // The mark is in the list here, so the toggle
                                                   // removes it and saves the shorter list straight
                                                   // away, before the rows are built again.
                                                   toggleBookmark(reading, mark);
                                                   // The row pressed goes with the refresh: after its click,
                                                   // and only while the dialog still shows the rows.
                                                   auto watch = std::make_shared<ui::WidgetWatch>(*rows);
                                                   ui::scheduleMicrotask([this, rows, reading, watch,
                                                                          ticket = lifetime_.ticket()] {
                                                     // The ticket is tested for this page and the watch
                                                     // for the rows, as either can be gone when the task
                                                     // runs. The call then starts over from the bookmarks
                                                     // as they are at that time.
                                                     if (ticket.holds() && watch->mounted()) fillBookmarks(*rows, reading);
                                                   });
                                                 }),
                    Gtk::PACK_SHRINK);
    rows.pack_start(*row, Gtk::PACK_SHRINK);
  }
  // New GTK widgets start hidden, so rows added to a dialog already on screen must be shown here.
  rows.show_all();
}

// The reading is taken by value because the row handlers and the result handler run after this
// method has returned.
void DiroLiteUniversity::showBookmarks(ZuvoReadingAssignment reading) {
  std::unique_ptr<Gtk::Box> content = detail::universityDialogContent(*this, 320);
  // The handlers keep a pointer to this box. Moving the unique_ptr into the dialog passes on
  // ownership but leaves the box at the same address, so the pointer stays valid.
  fillBookmarks(*content, reading);
  ui::RouteResult result = ui::showAlertDialog(
      *this,
      ui::AlertDialog{.title = "Saved bookmarks",
                      .content = std::move(content),
                      .actions = {{.label = "Close", .key = "university-bookmarks-close"}},
                      .scrollable = true},
      {.key = "university-bookmarks-dialog"});
  result.then([this, reading, ticket = lifetime_.ticket()](const std::any& value) {
    // A dialog closed without a choice brings no value and changes nothing. The id is compared
    // because the index only makes sense in the reading whose bookmarks were listed.
    if (!ticket.holds() || !value.has_value() || !openReading_ || openReading_->id != reading.id) return;
    // The cast needs exactly an int, which is what the rows close with; another type would throw.
    showReaderPage(reading, std::any_cast<int>(value));
  });
}

void DiroLiteUniversity::goToPage(ZuvoReadingAssignment reading) {
  const int count = static_cast<int>(pages_.size());
  if (count == 0) return;
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* field = Gtk::make_managed<ui::TextField>(ui::TextFieldOptions{
      .key = "university-page-field",
      .label = "Page (1\u2013" + std::to_string(count) + ")",
      .keyboardType = ui::KeyboardType::number(),
      .textInputAction = ui::TextInputAction::go,
      .autofocus = true});
  // Starts with the current page as the learner counts it: index 2 shows "3".
  field->controller().setText(std::to_string(std::clamp(page_, 0, count - 1) + 1));
  content->pack_start(*field, Gtk::PACK_SHRINK);
  content->show_all();
  auto go = [field, count](Gtk::Button& button) {
    const std::optional<long long> page = zuvoDecimal(field->controller().text());
    // The range is tested on the wide number before it is narrowed to int. With 8 pages, 0, 9 or
    // text that is no number shows the error and leaves the dialog open for another try.
    if (!page || *page < 1 || *page > count) {
      field->setErrorText("Enter a page from 1 to " + std::to_string(count) + ".");
      return;
    }
    // Back to counting from 0: an entry of 7 closes the dialog with 6.
    if (ui::Route* route = ui::Route::maybeOf(button)) route->close(static_cast<int>(*page - 1));
  };
  ui::RouteResult result = ui::showAlertDialog(
      *this,
      ui::AlertDialog{.title = "Go to page",
                      .content = std::move(content),
                      .actions = {{.label = "Cancel", .key = "university-page-cancel"},
                                  {.label = "Go", .key = "university-page-go", .filled = true, .onPressed = go}},
                      .scrollable = true},
      {.key = "university-page-dialog"});
  result.then([this, reading, ticket = lifetime_.ticket()](const std::any& value) {
    // Cancel brings no value, and a page number typed for one reading must not turn the pages of
    // another.
    if (!ticket.holds() || !value.has_value() || !openReading_ || openReading_->id != reading.id) return;
    showReaderPage(reading, std::any_cast<int>(value));
  });
}

}  // namespace diro::university
