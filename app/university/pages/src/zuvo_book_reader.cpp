/*
 * Shows a book as a list with one row for each block and a closing button row, and keeps the
 * reader's place and bookmarks in the preference store. A new viewport width or font size
 * schedules measure(), which fills offsets_; row heights, scroll following and jumps all read that
 * table. Each measure is followed by a jump back to the remembered block, because old pixel
 * offsets mean nothing once the text wraps anew. currentBlock_ is the shared place, stored at once
 * after a jump and with a delay after scrolling. The two dialogs hand back a block number to jump
 * to.
 */
#include <diro/university/pages/zuvo_book_reader.h>

#include "university_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/page_services/text_size.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/widget_tree.h>
#include <diro/ui/widget_watch.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/theme_host.h>
#include <diro/university/pages/zuvo_book_layout.h>
#include <diro/university/zuvo_reading_pages.h>

#include <algorithm>
#include <cmath>

namespace diro::university {
namespace {

Gtk::Label& rowLabel(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  return *label;
}

}  // namespace

ZuvoBookReader::ZuvoBookReader(ZuvoBook book, std::function<void()> onComplete, std::string completeLabel,
                               ZuvoBookReaderOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      book_(std::move(book)),
      onComplete_(std::move(onComplete)),
      completeLabel_(std::move(completeLabel)),
      options_(options),
      rows_(0, [](int index) { return "zuvo-block-" + std::to_string(index); }) {
  // The saved place has to be in currentBlock_ before the first measure, which takes the block to
  // return to from there.
  restore();

  auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  Gtk::Label& title = rowLabel(book_.title);
  ui::setKey(title, "zuvo-title");
  title.set_lines(2);
  title.set_ellipsize(Pango::ELLIPSIZE_END);
  title.set_hexpand(true);
  ui::applyTextStyle(title, ui::TextStyle{.weight = 600});
  titleRow->pack_start(title, Gtk::PACK_EXPAND_WIDGET);
  titleRow->pack_start(detail::universityIconButton("view-list-symbolic", "Table of contents", "zuvo-contents", [this] { showContents(); }),
                       Gtk::PACK_SHRINK);
  titleRow->pack_start(detail::universityIconButton("bookmark-new-symbolic", "Save bookmark", "zuvo-bookmark", [this] { saveBookmark(); }),
                       Gtk::PACK_SHRINK);
  titleRow->pack_start(detail::universityIconButton("user-bookmarks-symbolic", "Saved bookmarks", "zuvo-bookmarks", [this] { showBookmarks(); }),
                       Gtk::PACK_SHRINK);
  pack_start(*titleRow, Gtk::PACK_SHRINK);

  auto* sizeRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  Gtk::Label& saved = rowLabel("Your place is saved automatically");
  saved.set_hexpand(true);
  sizeRow->pack_start(saved, Gtk::PACK_EXPAND_WIDGET);
  smaller_ = &detail::universityIconButton("zoom-out-symbolic", "Smaller text", "zuvo-smaller", [this] { changeFontSize(-1); });
  larger_ = &detail::universityIconButton("zoom-in-symbolic", "Larger text", "zuvo-larger", [this] { changeFontSize(1); });
  sizeRow->pack_start(*smaller_, Gtk::PACK_SHRINK);
  sizeRow->pack_start(*larger_, Gtk::PACK_SHRINK);
  pack_start(*sizeRow, Gtk::PACK_SHRINK);
  // The rows over the text start where the text does.
  for (Gtk::Box* row : {titleRow, sizeRow}) {
    row->set_margin_start(kZuvoBlockHorizontalPadding);
    row->set_margin_end(8);
  }

  // The list starts without rows: rows_ has a count of 0 until measure() knows a width and can
  // give every row its height.
  list_ = std::make_unique<ui::ListView>(rows_, [this](int index) { return buildRow(index); },
                                         ui::ListViewOptions{.rowHeight = [this](int index) { return rowHeight(index); },
                                                             .dropFocusOnDrag = true});
  ui::setKey(*list_, "zuvo-blocks");
  list_->set_vexpand(true);
  list_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Rows are as wide as the list's viewport: the book is laid out at that width.
  allocated_ = list_->get_child()->signal_size_allocate().connect(
      [this](Gtk::Allocation& allocation) { measureSoon(allocation.get_width()); });
  // This fires for the reader's own jumps too; followScroll() tells them apart through jumpedTo_.
  scrolled_ = list_->get_vadjustment()->signal_value_changed().connect([this] { followScroll(); });
  pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

ZuvoBookReader::~ZuvoBookReader() {
  // The callbacks capture this, so they are stopped first. The storePlace() at the end then writes
  // a place whose save timer was still running, which means a store passed in the options has to
  // outlive the reader.
  allocated_.disconnect();
  scrolled_.disconnect();
  pendingMeasure_.cancel();
  pendingJump_.cancel();
  saveTimer_.cancel();
  storePlace();
}

platform::PreferenceStore& ZuvoBookReader::preferences() {
  return options_.preferences ? *options_.preferences : platform::PreferenceStore::shared();
}

// Outside a text size scope the scale is 1.0. Measuring and row building both ask here, so that
// they agree on the size of the text.
double ZuvoBookReader::textScale() const {
  const page_services::DiroTextSizeController* size = page_services::DiroTextSizeScope::maybeOf(*this);
  return size ? size->value() : 1.0;
}

// The limit counts UTF-16 units while the string holds UTF-8 bytes, so the cut is converted to a
// byte offset; cutting at the plain count could split a character. The ellipsis comes on top of
// the limit.
std::string ZuvoBookReader::bookmarkLabel(const std::string& text) {
  if (platform::utf16Length(text) <= static_cast<int>(kBookmarkLabelLength)) return text;
  return text.substr(0, platform::byteOffsetOfUtf16(text, static_cast<int>(kBookmarkLabelLength))) + "\u2026";
}

void ZuvoBookReader::restore() {
  const int last = static_cast<int>(book_.blocks.size()) - 1;
  // With nothing saved the reader starts at block 0. A place beyond the book is pulled back to its
  // last block: 120 saved for a book of 80 blocks gives 79.
  const std::int64_t place = preferences().getInt(placeKey(book_.readingId)).value_or(0);
  currentBlock_ = static_cast<int>(std::clamp<std::int64_t>(place, 0, last));
  // saveBookmark() and removeBookmark() search this list by halves, so it has to be in ascending
  // order from the start.
  bookmarks_ = zuvoSavedIndices(preferences().getStringList(marksKey(book_.readingId)).value_or(std::vector<std::string>{}),
                                last + 1);
}

// A block's height is the distance to the next offset. With 3 blocks offsets_ has 4 entries: index
// 2 gives offsets_[3] - offsets_[2], and index 3, the completion row, has no next entry and takes
// the fixed height.
int ZuvoBookReader::rowHeight(int index) const {
  if (index + 1 >= static_cast<int>(offsets_.size())) return kCompletionRowHeight;
  return offsets_[static_cast<std::size_t>(index) + 1] - offsets_[static_cast<std::size_t>(index)];
}

std::unique_ptr<Gtk::Widget> ZuvoBookReader::buildRow(int index) {
  // The row fills the height the list gives it; what it shows keeps its padding inside, as
  // margins (a box's own border would shrink the row itself).
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The model counts one row more than there are blocks, and that last index is the completion
  // row. It has to be caught before the lookup below, where at() would throw for it.
  if (index == static_cast<int>(book_.blocks.size())) {
    auto* finish = Gtk::make_managed<Gtk::Button>(completeLabel_);
    finish->get_style_context()->add_class("diro-filled");
    finish->property_margin() = 16;
    ui::setKey(*finish, "zuvo-finish");
    finish->signal_clicked().connect(sound::DiroOsSoundControls::press(*finish, [this] {
      if (onComplete_) onComplete_();
    }));
    row->pack_start(*finish, Gtk::PACK_EXPAND_WIDGET);
    row->show_all();
    return row;
  }
  const ZuvoBookBlock& block = book_.blocks.at(static_cast<std::size_t>(index));
  // Style, text scale and paddings have to match what measureZuvoBlockOffsets() used, because the
  // row's height was fixed there before this label existed. A change on one side alone cuts the
  // text or leaves a gap under it.
  auto* label = Gtk::make_managed<Gtk::Label>(block.text);
  label->set_xalign(0);
  label->set_yalign(0);
  label->set_valign(Gtk::ALIGN_START);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_margin_start(kZuvoBlockHorizontalPadding);
  label->set_margin_end(kZuvoBlockHorizontalPadding);
  label->set_margin_top(kZuvoBlockVerticalPadding);
  label->set_margin_bottom(kZuvoBlockVerticalPadding);
  // The theme's text on surface; outside a theme, the colour the style sheet gives.
  std::optional<ui::Argb> ink;
  // The theme is looked up from the reader, as the new row has no parent yet through which to find
  // one.
  if (ui::ThemeHost::maybeOf(*this)) ink = ui::Theme::of(*this).colorScheme.onSurface;
  ui::applyTextStyle(*label, zuvoBlockStyle(block, fontSize_, ink), textScale());
  row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  row->show_all();
  return row;
}

// Called on each size allocation of the viewport. A width already measured at this font size, or
// already waiting, is ignored, so a series of equal allocations leads to one measure. A width of 1
// or less is no real size to lay text out in.
void ZuvoBookReader::measureSoon(int width) {
  if (width <= 1 || (width == measuredWidth_ && fontSize_ == measuredFontSize_) || width == pendingWidth_) return;
  // The list may not change while GTK lays it out: measure right after.
  pendingWidth_ = width;
  pendingMeasure_.cancel();
  pendingMeasure_ = ui::scheduleMicrotask([this] { measure(); });
}

void ZuvoBookReader::measure() {
  pendingWidth_ = -1;
  // The width is read again here: it may have changed since measureSoon() ran, and a font size
  // change arrives without any width.
  const int width = list_->get_child()->get_allocated_width();
  if (width <= 1 || (width == measuredWidth_ && fontSize_ == measuredFontSize_)) return;
  measuredWidth_ = width;
  measuredFontSize_ = fontSize_;
  // Taken before the rows change, since a scroll caused by the change would reach followScroll(),
  // which overwrites currentBlock_.
  const int remembered = currentBlock_;
  // The new offsets have to be in place before the model reports a change, as rowHeight() answers
  // from them.
  offsets_ = measureZuvoBlockOffsets(*list_, book_, width, fontSize_, textScale());
  const int count = static_cast<int>(book_.blocks.size()) + 1;
  if (rows_.count() == 0) {
    rows_.setCount(count);
  } else {
    rows_.rowsChanged(0, count);
  }
  pendingJump_.cancel();
  // The jump waits for a frame so that the list has taken in the new heights; before that its
  // scroll range still belongs to the old layout.
  pendingJump_ = ui::addPostFrameCallback(*this, [this, remembered] { jumpToBlock(remembered); });
}

// Scrolls a block to the top, or as near as the end of the list allows. With 2000 pixels of rows
// in a list 600 high, end is 1400: a block at 1700 is shown from 1400, yet currentBlock_ is still
// set to that block. Nothing happens before the first measure or while the list is unmapped.
void ZuvoBookReader::jumpToBlock(int block) {
  if (offsets_.empty() || !list_->get_mapped()) return;
  const int last = static_cast<int>(book_.blocks.size()) - 1;
  block = std::clamp(block, 0, last);
  const int end = std::max(0, offsets_.back() + kCompletionRowHeight - list_->get_allocated_height());
  const int target = std::clamp(offsets_[static_cast<std::size_t>(block)], 0, end);
  // Set before the scroll, because the adjustment emits its change signal during the call and
  // followScroll() must already know the target.
  jumpedTo_ = target;
  list_->jumpToOffset(target);
  currentBlock_ = block;
  // The place is stored right below, so a delayed save left from earlier scrolling has nothing
  // more to do.
  saveTimer_.cancel();
  storePlace();
}

void ZuvoBookReader::followScroll() {
  if (offsets_.empty()) return;
  const double offset = list_->scrollOffset();
  // Still at a jump's target: the block jumped to stays current, even where the end of the list
  // kept it from reaching the top. The first real move away clears jumpedTo_, and from then on the
  // offset decides.
  if (jumpedTo_ >= 0 && std::abs(offset - jumpedTo_) < 0.5) return;
  jumpedTo_ = -1;
  const int block = zuvoBlockAtOffset(offsets_, offset);
  if (block == currentBlock_) return;
  currentBlock_ = block;
  platform::Clock& clock = options_.clock ? *options_.clock : platform::systemClock();
  // storePlace() reads currentBlock_ when the timer fires, so it writes the block reached by then
  // and not the one that started the timer.
  saveTimer_ = clock.startTimer(kPlaceDelay, [this] { storePlace(); });
}

void ZuvoBookReader::storePlace() { preferences().setInt(placeKey(book_.readingId), currentBlock_); }

// Steps beyond the smallest or largest size are clamped, and a step that changes nothing ends
// early.
void ZuvoBookReader::changeFontSize(int steps) {
  const double next = std::clamp(fontSize_ + steps * kFontStep, kSmallestFontSize, kLargestFontSize);
  if (next == fontSize_) return;
  fontSize_ = next;
  smaller_->set_sensitive(fontSize_ > kSmallestFontSize);
  larger_->set_sensitive(fontSize_ < kLargestFontSize);
  pendingMeasure_.cancel();
  // measure() reads fontSize_ only when it runs, so quick presses before that share one layout at
  // the final size.
  pendingMeasure_ = ui::scheduleMicrotask([this] { measure(); });
}

void ZuvoBookReader::storeBookmarks() {
  std::vector<std::string> texts;
  for (int block : bookmarks_) texts.push_back(std::to_string(block));
  preferences().setStringList(marksKey(book_.readingId), texts);
}

void ZuvoBookReader::saveBookmark() {
  // Inserting at the lower bound keeps the list sorted: block 5 goes into {2, 7, 9} before the 7.
  // A block already there is not added or stored again, but the message below still confirms it.
  if (!std::binary_search(bookmarks_.begin(), bookmarks_.end(), currentBlock_)) {
    bookmarks_.insert(std::lower_bound(bookmarks_.begin(), bookmarks_.end(), currentBlock_), currentBlock_);
    storeBookmarks();
  }
  // Without an overlay host there is nowhere to show the message; the bookmark is saved all the
  // same.
  if (ui::OverlayHost::maybeOf(*this)) {
    ui::showSnackBar(*this, ui::SnackBar{"Bookmark saved", std::chrono::seconds(1), "zuvo-bookmark-saved"});
  }
}

void ZuvoBookReader::removeBookmark(int block) {
  auto found = std::lower_bound(bookmarks_.begin(), bookmarks_.end(), block);
  // The lower bound is only the first entry not below block. For block 5 in {2, 7} it points at 7,
  // which must stay, hence the comparison.
  if (found == bookmarks_.end() || *found != block) return;
  bookmarks_.erase(found);
  storeBookmarks();
}

void ZuvoBookReader::showContents() {
  std::unique_ptr<Gtk::Box> content = detail::universityDialogContent(*this, 400);
  for (std::size_t index = 0; index < book_.sections.size(); ++index) {
    const ZuvoBookSection& section = book_.sections[index];
    auto* entry = Gtk::make_managed<Gtk::Button>(section.title);
    entry->get_style_context()->add_class("diro-text");
    ui::setKey(*entry, "zuvo-section-" + std::to_string(index));
    // The block travels through the route as std::any and is read back with any_cast<int>, which
    // throws for another type, so it has to be an int here.
    const int block = static_cast<int>(section.block);
    entry->signal_clicked().connect([entry, block] {
      if (ui::Route* route = ui::Route::maybeOf(*entry)) route->close(block);
    });
    content->pack_start(*entry, Gtk::PACK_SHRINK);
  }
  content->show_all();
  ui::RouteResult result = ui::showAlertDialog(
      *this, ui::AlertDialog{.title = "Table of contents", .content = std::move(content),
                             .actions = {{.label = "Close", .key = "zuvo-contents-close"}}, .scrollable = true},
      {.key = "zuvo-contents-dialog"});
  result.then([this, ticket = lifetime_.ticket()](const std::any& value) {
    // The answer can come after the reader is gone, so the ticket is checked before this is used.
    // A dialog closed without a choice carries no value and leaves the place as it is.
    if (!ticket.holds() || !value.has_value()) return;
    jumpToBlock(std::any_cast<int>(value));
  });
}

// Rebuilds every row from bookmarks_, when the dialog opens and after each removal, so the message
// for an empty list appears as soon as the last bookmark goes.
void ZuvoBookReader::fillBookmarks(Gtk::Box& rows) {
  // The old rows go at the next turn: a press on one of them can be what changed the bookmarks.
  for (Gtk::Widget* child : rows.get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  if (bookmarks_.empty()) {
    Gtk::Label& none = rowLabel("No saved bookmarks yet.");
    ui::setKey(none, "zuvo-no-bookmarks");
    rows.pack_start(none, Gtk::PACK_SHRINK);
  }
  for (int block : bookmarks_) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    auto* entry = Gtk::make_managed<Gtk::Button>();
    entry->get_style_context()->add_class("diro-text");
    Gtk::Label& label = rowLabel(bookmarkLabel(book_.blocks.at(static_cast<std::size_t>(block)).text));
    entry->add(label);
    // The key uses the block number and not the position in the list, so it stays the same when
    // another bookmark is removed.
    ui::setKey(*entry, "zuvo-saved-" + std::to_string(block));
    entry->signal_clicked().connect([entry, block] {
      if (ui::Route* route = ui::Route::maybeOf(*entry)) route->close(block);
    });
    row->pack_start(*entry, Gtk::PACK_EXPAND_WIDGET);
    Gtk::Button& remove = detail::universityIconButton("edit-delete-symbolic", "Remove bookmark", "zuvo-remove-" + std::to_string(block),
                                      [this, rows = &rows, block] {
                                        removeBookmark(block);
                                        // The row being pressed goes with the refresh: after its click,
                                        // and only while the dialog still shows the rows.
                                        auto watch = std::make_shared<ui::WidgetWatch>(*rows);
                                        ui::scheduleMicrotask([this, rows, watch, ticket = lifetime_.ticket()] {
                                          if (ticket.holds() && watch->mounted()) fillBookmarks(*rows);
                                        });
                                      });
    row->pack_start(remove, Gtk::PACK_SHRINK);
    rows.pack_start(*row, Gtk::PACK_SHRINK);
  }
  rows.show_all();
}

void ZuvoBookReader::showBookmarks() {
  std::unique_ptr<Gtk::Box> content = detail::universityDialogContent(*this, 400);
  // The remove buttons keep a pointer to this box. It stays valid when content is moved into the
  // dialog, since that moves the ownership and not the box.
  Gtk::Box& rows = *content;
  fillBookmarks(rows);
  ui::RouteResult result = ui::showAlertDialog(
      *this, ui::AlertDialog{.title = "Saved bookmarks", .content = std::move(content),
                             .actions = {{.label = "Close", .key = "zuvo-bookmarks-close"}}, .scrollable = true},
      {.key = "zuvo-bookmarks-dialog"});
  result.then([this, ticket = lifetime_.ticket()](const std::any& value) {
    if (!ticket.holds()) return;
    if (value.has_value()) jumpToBlock(std::any_cast<int>(value));
  });
}

}  // namespace diro::university
