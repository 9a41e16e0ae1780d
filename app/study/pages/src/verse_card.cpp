/*
 * Builds the card for one verse and turns pointer positions over its text into words. The whole
 * verse is a single label in an event box; a button release or a motion there is translated into
 * the label's coordinates, and wordAt finds the segment under it. That lookup counts bytes through
 * segments_, so the segments must add up to exactly the text shown by the label.
 */
#include "verse_card.h"

#include "study_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/theme_host.h>

namespace diro::study::pages {

// The base reads highlighted before options is moved from; after that the code reads options_,
// which the header declares before segments_ so that it is ready when the segments are cut.
VerseCard::VerseCard(Options options)
    : parts::Card(options.highlighted),
      options_(std::move(options)),
      segments_(StudyRepository::segments(options_.verse.text())) {
  const std::string key = options_.verse.reference().key();
  ui::setKey(*this, "verse-" + key);
  Gtk::Box& body = this->body();

  labelText_.set_text(options_.label);
  labelText_.get_style_context()->add_class("diro-title-small");
  label_.add(labelText_);
  label_.get_style_context()->add_class("diro-text");
  label_.set_halign(Gtk::ALIGN_START);
  ui::setOwnLook(label_, "padding: 0; min-height: 0; min-width: 0;");
  ui::setKey(label_, "study-" + key);
  label_.signal_clicked().connect([this] {
    if (options_.study) options_.study(std::nullopt);
  });
  top_.pack_start(label_, Gtk::PACK_SHRINK);
  Gtk::Button& save = dashboard::diroIconButton(options_.saved ? "user-bookmarks-symbolic" : "bookmark-new-symbolic",
                                                "Save passage", "save-" + key);
  save.signal_clicked().connect([this] {
    if (options_.save) options_.save();
  });
  top_.pack_end(save, Gtk::PACK_SHRINK);
  body.pack_start(top_, Gtk::PACK_SHRINK);

  text_.set_text(options_.verse.text());
  text_.set_xalign(0);
  text_.set_line_wrap(true);
  text_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  textBox_.add(text_);
  // The label has no window of its own, so this box receives its events.
  textBox_.set_visible_window(false);
  textBox_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK);
  ui::setKey(textBox_, "verse-text-" + key);
  textBox_.signal_button_release_event().connect([this](GdkEventButton* event) { return released(event); }, false);
  textBox_.signal_motion_notify_event().connect([this](GdkEventMotion* event) { return moved(event); }, false);
  body.pack_start(textBox_, Gtk::PACK_SHRINK);

  styling_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    ui::TextStyle style = ui::Theme::of(*this).textTheme.bodyLarge;
    style.height = 1.65;
    ui::applyTextStyle(text_, style);
  });
  show_all_children();
}

// Pango reports a UTF-8 byte index and std::string::size also counts bytes, so the two compare
// without decoding. With the segments "In", " " and "the" the ends are 2, 3 and 6: index 4 gives
// "the", and index 2 falls on the blank and gives nothing.
std::optional<std::string> VerseCard::wordAt(double x, double y) const {
  int offsetX = 0;
  int offsetY = 0;
  const_cast<Gtk::Label&>(text_).get_layout_offsets(offsetX, offsetY);
  const Gtk::Allocation area = text_.get_allocation();
  Glib::RefPtr<const Pango::Layout> layout = const_cast<Gtk::Label&>(text_).get_layout();
  int index = 0;
  int trailing = 0;
  // Layout offsets are in the label's window; the point is in the label.
  const int layoutX = static_cast<int>((x + area.get_x() - offsetX) * PANGO_SCALE);
  const int layoutY = static_cast<int>((y + area.get_y() - offsetY) * PANGO_SCALE);
  // xy_to_index fills index with the nearest position even when the point is outside the text;
  // without this test the empty space after a line would pick a neighbouring word.
  if (!layout->xy_to_index(layoutX, layoutY, index, trailing)) return std::nullopt;
  std::size_t start = 0;
  for (const StudySegment& segment : segments_) {
    const std::size_t end = start + segment.text.size();
    if (static_cast<std::size_t>(index) < end) {
      if (segment.isWord) return segment.text;
      return std::nullopt;
    }
    start = end;
  }
  return std::nullopt;
}

bool VerseCard::released(GdkEventButton* event) {
  if (event->button != 1) return false;
  int x = 0;
  int y = 0;
  textBox_.translate_coordinates(text_, static_cast<int>(event->x), static_cast<int>(event->y), x, y);
  std::optional<std::string> word = wordAt(x, y);
  if (!word) return false;
  if (options_.study) options_.study(word);
  return true;
}

bool VerseCard::moved(GdkEventMotion* event) {
  int x = 0;
  int y = 0;
  textBox_.translate_coordinates(text_, static_cast<int>(event->x), static_cast<int>(event->y), x, y);
  const bool overWord = wordAt(x, y).has_value();
  // overWord_ remembers the last state, so the cursor is replaced only on entering or leaving a
  // word; an empty cursor restores the inherited one.
  if (overWord != overWord_) {
    overWord_ = overWord;
    if (Glib::RefPtr<Gdk::Window> window = textBox_.get_window()) {
      window->set_cursor(overWord ? Gdk::Cursor::create(window->get_display(), "pointer") : Glib::RefPtr<Gdk::Cursor>());
    }
  }
  return false;
}

}  // namespace diro::study::pages
