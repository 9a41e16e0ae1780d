/*
 * Builds the sheet from nested GTK boxes and keeps what it shows in step with four state members:
 * the open page, the glass strength, a save under way and the status sentence. Handlers change
 * those members and then call showState, which copies them into the widgets; applyLook does the
 * same for the colours and shapes of the current appearance. The close button, the back action and
 * a swipe meet in dismissNow and the save button leads to saveAndReturnNow; both wait for saveNote
 * and go on only when it answers true. The constructor must run the three build methods before
 * applyLook and showState, because these use the widget pointers without a null check.
 */
#include <diro/sound/in_call_glass_panel.h>

#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/own_look.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/color.h>
#include <diro/ui/focus.h>
#include <diro/ui/painting.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/text_field.h>

#include <gtkmm/grid.h>
#include <gtkmm/image.h>

#include <algorithm>
#include <cmath>

namespace diro::sound {
namespace {

// Opaque here; the draw handler replaces the alpha with that of the chosen glass strength.
constexpr ui::Argb kGlass = 0xFF091525;
constexpr ui::Argb kAwakeEdge = 0x88D9FDFF;
constexpr ui::Argb kDreamEdge = 0x88D9ECFF;
constexpr ui::Argb kInk = 0xFFEAF2FF;
constexpr ui::Argb kCallActive = 0xFF7EE2A8;
constexpr ui::Argb kAwakeStatus = 0xFF90E7D2;
constexpr ui::Argb kDreamStatus = 0xFFFFD978;
// The alpha 0xB5 is 181 of 255, about 71%, so the glass shows through the keys in both
// appearances.
constexpr ui::Argb kAwakeKey = 0xB51B524B;
constexpr ui::Argb kDreamKey = 0xB51B3152;
constexpr double kAwakeKeyRadius = 10;
constexpr double kDreamKeyRadius = 22;
constexpr ui::Argb kEndCall = 0xFF9E3038;
constexpr double kEndCallRadius = 18;
constexpr int kEndCallHeight = 68;
// The sheet covers this share of the width from the right edge; the page shows beside it.
constexpr double kSheetShare = 0.93;
constexpr int kKeyGap = 10;
// Must agree with kKeys and the three columns used in buildKeypad: 12 keys / 3 columns = 4 rows.
// KeyGrid derives its height limits from it.
constexpr int kKeyRows = 4;
constexpr int kSmallestKey = 48;
constexpr int kLargestKey = 96;

// One key: the symbol is both its face and the tone handed to onKey. The letters are an empty
// string, not null, when the key has none, because buildKeypad reads their first character.
struct Key {
  const char* symbol;
  const char* letters;
};
constexpr Key kKeys[] = {{"1", ""},    {"2", "ABC"}, {"3", "DEF"},  {"4", "GHI"}, {"5", "JKL"}, {"6", "MNO"},
                         {"7", "PQRS"}, {"8", "TUV"}, {"9", "WXYZ"}, {"*", ""},    {"0", "+"},   {"#", ""}};

// Text and symbols on the glass take a colour of their own, whatever the page's theme gives its
// labels: the glass is dark in both appearances.
void paintInk(Gtk::Widget& widget, ui::Argb colour) { ui::setOwnLook(widget, "color: " + ui::cssColor(colour) + ";"); }

// Makes a left-aligned label that GTK owns once it is packed, so the caller must add it to a
// container. Without an ink the label gets no colour of its own and takes the one its surroundings
// give it, as the labels inside the styled NOTES and save buttons do.
Gtk::Label& text(const std::string& content, const char* styleClass, std::optional<ui::Argb> ink = kInk) {
  auto* label = Gtk::make_managed<Gtk::Label>(content);
  label->set_xalign(0);
  label->get_style_context()->add_class(styleClass);
  if (ink) paintInk(*label, *ink);
  return *label;
}

// Follows the same ink rule as text: std::nullopt leaves the colour to the button that holds the
// image.
Gtk::Image& icon(const char* name, std::optional<ui::Argb> ink = kInk) {
  auto* image = Gtk::make_managed<Gtk::Image>(name, Gtk::ICON_SIZE_BUTTON);
  if (ink) paintInk(*image, *ink);
  return *image;
}

Gtk::Button& iconButton(const char* iconName, const std::string& key, const std::string& tooltip) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image(icon(iconName, std::nullopt));
  button->set_name(key);
  button->set_tooltip_text(tooltip);
  button->get_style_context()->add_class("diro-icon");
  return *button;
}

// A finish of one colour and shape, washed lighter while pressed, with no side.
ui::ButtonFinish plainFinish(ui::Argb colour, double radius) {
  ui::ButtonFinish finish;
  finish.background = ui::StateValue<ui::Argb>::all(colour);
  // White at 0x33 of 0xFF (20%) for pressed and 0x14 (8%) for hovered; the last value, fully
  // transparent, leaves the plain colour in the other states.
  finish.overlay = {{{{ui::WidgetState::pressed}, 0x33FFFFFF}, {{ui::WidgetState::hovered}, 0x14FFFFFF}}, 0x00000000};
  finish.side = ui::StateValue<std::optional<ui::BorderSide>>::all(std::nullopt);
  finish.shape = ui::ShapeBorder{radius, std::nullopt, std::nullopt};
  return finish;
}

// The keypad's grid: its rows share the height it is given, which is at most four keys of 96
// and at least four keys of 48 (with the gaps): (available height - 30) / 4, limited to 48..96.
class KeyGrid : public Gtk::Grid {
 protected:
  // GTK asks for the height with or without a width, depending on the request mode, so both
  // questions must get the same limits.
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    Gtk::Grid::get_preferred_height_vfunc(minimum, natural);
    limit(minimum, natural);
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    Gtk::Grid::get_preferred_height_for_width_vfunc(width, minimum, natural);
    limit(minimum, natural);
  }

 private:
  // With gaps of 3 * 10 = 30 the minimum is at least 4 * 48 + 30 = 222 and the natural height is 4
  // * 96 + 30 = 414. Labels that need more than 222 raise the minimum, and the natural height
  // never falls below it. Given 330, for example, each row gets (330 - 30) / 4 = 75.
  static void limit(int& minimum, int& natural) {
    const int gaps = (kKeyRows - 1) * kKeyGap;
    minimum = std::max(minimum, kKeyRows * kSmallestKey + gaps);
    natural = std::max(minimum, kKeyRows * kLargestKey + gaps);
  }
};

}  // namespace

DiroInCallGlassPanel::DiroInCallGlassPanel(Inputs inputs) : inputs_(std::move(inputs)) {
  set_name("in-call-glass-panel");
  if (auto accessible = get_accessible()) accessible->set_name("In-call keypad and notes");
  // Without a visible window the event box paints no background of its own, so the page stays
  // visible behind the translucent glass.
  set_visible_window(false);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  // Only a visual hint: the handle has no handler, since the swipe gesture is attached to the
  // whole panel.
  auto* handle = Gtk::make_managed<Gtk::EventBox>();
  handle->set_name("in-call-swipe-handle");
  handle->set_size_request(18, -1);
  auto* grip = Gtk::make_managed<Gtk::Box>();
  grip->set_size_request(4, 36);
  grip->set_valign(Gtk::ALIGN_CENTER);
  grip->set_halign(Gtk::ALIGN_CENTER);
  grip->get_style_context()->add_class("diro-drag-handle");
  handle->add(*grip);
  row->pack_start(*handle, Gtk::PACK_SHRINK);

  surface_.set_name("in-call-glass-surface");
  // The glass is the surface's whole allocation; its content keeps 16 px from the edges (a
  // border width on the surface itself would shrink what it paints).
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  content->set_border_width(16);
  surface_.pack_start(*content, Gtk::PACK_EXPAND_WIDGET);
  content->pack_start(buildHeader(), Gtk::PACK_SHRINK);
  body_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_CROSSFADE);
  body_.set_transition_duration(180);
  body_.add(buildKeypad(), "keypad");
  body_.add(buildNotes(), "notes");
  content->pack_start(body_, Gtk::PACK_EXPAND_WIDGET);

  // The same finish in both appearances, so applyLook leaves this button alone and no member
  // points to it.
  auto* endCall = Gtk::make_managed<ui::FinishedButton>(plainFinish(kEndCall, kEndCallRadius));
  endCall->set_name("in-call-end-call");
  auto* endContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  endContent->set_halign(Gtk::ALIGN_CENTER);
  endContent->pack_start(icon("call-stop-symbolic", 0xFFFFFFFF), Gtk::PACK_SHRINK);
  endContent->pack_start(text("END CALL", "diro-label-large", 0xFFFFFFFF), Gtk::PACK_SHRINK);
  endCall->add(*endContent);
  endCall->set_size_request(-1, kEndCallHeight);
  endCall->signal_clicked().connect(DiroOsSoundControls::press(*endCall, [this] {
    if (inputs_.onEndCall) inputs_.onEndCall();
  }));
  content->pack_start(*endCall, Gtk::PACK_SHRINK);
  statusLabel_.set_name("in-call-status");
  statusLabel_.set_justify(Gtk::JUSTIFY_CENTER);
  statusLabel_.set_line_wrap(true);
  // Keeps a show_all from revealing an empty status line; showState alone decides when it is
  // visible. The transparency button and the save loader follow the same rule.
  statusLabel_.set_no_show_all(true);
  content->pack_start(statusLabel_, Gtk::PACK_SHRINK);
  // GTK cannot blur what lies behind a widget (it has no backdrop filter: the page below is
  // painted into the same surface before the panel and is not at hand as an image). The
  // stand-in for the 20-sigma frost is the tinted glass itself with a faint light sheen
  // falling from the top, so the page shows through dimmed rather than sharp.
  surface_.signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>& cr) {
        const double w = surface_.get_allocated_width(), h = surface_.get_allocated_height();
        const double radius = awake() ? 10 : 30;
        // The path runs one radius past the right edge, and only the two corners given a radius
        // are rounded.
        ui::roundedRectangle(cr, 0, 0, w + radius, h, ui::CornerRadii{radius, 0, 0, radius});
        ui::setSource(cr, ui::withOpacity(kGlass, lighterGlass_ ? 0.38 : 0.78));
        // Keeps the path so that the sheen below fills exactly the same shape; the plain fill
        // after it then clears the path.
        cr->fill_preserve();
        auto sheen = Cairo::LinearGradient::create(0, 0, 0, h);
        sheen->add_color_stop_rgba(0, 1, 1, 1, 0.07);
        sheen->add_color_stop_rgba(0.45, 1, 1, 1, 0.0);
        cr->set_source(sheen);
        cr->fill();
        ui::setSource(cr, awake() ? kAwakeEdge : kDreamEdge);
        cr->set_line_width(1.2);
        // A line of width 1.2 centred on x = 0.6 covers 0 to 1.2, just inside the surface. It
        // starts and ends one radius from the corners, so it marks only the straight part of the
        // left edge.
        cr->move_to(0.6, radius);
        cr->line_to(0.6, h - radius);
        cr->stroke();
        // This handler runs before the box's own drawing, and false lets that drawing follow, so
        // the content is painted on top of the glass.
        return false;
      },
      false);
  row->pack_start(surface_, Gtk::PACK_EXPAND_WIDGET);
  add(*row);

  // GTK does not keep a gesture alive for its widget, so the member must hold it as long as swipes
  // are to be noticed.
  swipe_ = Gtk::GestureSwipe::create(*this);
  // In the capture phase the panel sees the touch before its children do, so a swipe that begins
  // on a key or in the note field is noticed too.
  swipe_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  swipe_->signal_swipe().connect([this](double velocityX, double) { swipeEnded(velocityX); });
  // The look follows the appearance of the page the panel is shown over.
  lookFollowsPage_ = signal_hierarchy_changed().connect([this](Gtk::Widget*) { applyLook(); });
  // Must come before showState: a GTK stack switches only to a child that is itself visible, and
  // showState afterwards hides whichever of the save icon and loader does not apply.
  show_all_children();
  applyLook();
  showState();
}

void DiroInCallGlassPanel::on_size_allocate(Gtk::Allocation& allocation) {
  // The sheet takes the right-hand share of what the page gives; the rest stays the page's,
  // for its drawing and its taps.
  const int sheet = static_cast<int>(std::lround(allocation.get_width() * kSheetShare));
  // The sheet is kept against the right edge: a width of 360 gives 334.8, rounded to 335, and
  // moves x by 25. The base class gets only this narrowed copy, so the event box and its children
  // take up no more than the sheet.
  Gtk::Allocation own = allocation;
  own.set_x(allocation.get_x() + allocation.get_width() - sheet);
  own.set_width(sheet);
  Gtk::EventBox::on_size_allocate(own);
}

// Runs once in the constructor, before the panel is in a page, and again whenever it enters or
// leaves a window. The finishes given to the keys and the close button when they are built are
// therefore only provisional.
void DiroInCallGlassPanel::applyLook() {
  const bool isAwake = awake();
  dismiss_->setFinish(isAwake ? dashboard::diroAwakeActionFinish() : dashboard::diroItalianActionFinish());
  const ui::ButtonFinish tile = plainFinish(isAwake ? kAwakeKey : kDreamKey, isAwake ? kAwakeKeyRadius : kDreamKeyRadius);
  for (ui::FinishedButton* key : keys_) key->setFinish(tile);
  paintInk(statusLabel_, isAwake ? kAwakeStatus : kDreamStatus);
  // The corner radius and the edge colour are chosen while drawing, so a change of appearance
  // needs a repaint.
  surface_.queue_draw();
}

// The parts are gone before the widget leaves its page: its look is not applied any more.
DiroInCallGlassPanel::~DiroInCallGlassPanel() { lookFollowsPage_.disconnect(); }

// Looked up on each call rather than stored, so the draw handler and applyLook cannot disagree
// about the appearance.
bool DiroInCallGlassPanel::awake() const { return page_services::DiroAppearanceScope::isAwake(*this); }

Gtk::Widget& DiroInCallGlassPanel::buildHeader() {
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  header->set_name("in-call-header");
  header->pack_start(icon("call-start-symbolic", kCallActive), Gtk::PACK_SHRINK);
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  Gtk::Label& active = text("CALL ACTIVE", "diro-label-small", kCallActive);
  active.set_name("in-call-active");
  lines->pack_start(active, Gtk::PACK_SHRINK);
  Gtk::Label& remote = text(inputs_.remote, "diro-title-medium");
  remote.set_ellipsize(Pango::ELLIPSIZE_END);
  remote.set_lines(1);
  lines->pack_start(remote, Gtk::PACK_SHRINK);
  header->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
  transparency_ = &iconButton("weather-fog-symbolic", "in-call-transparency", "Make notes more transparent");
  transparency_->signal_clicked().connect(DiroOsSoundControls::press(*transparency_, [this] {
    // Stays as chosen after the notes are closed: the keypad is drawn on the same glass, although
    // this button shows only beside the notes.
    lighterGlass_ = !lighterGlass_;
    showState();
  }));
  transparency_->set_no_show_all(true);
  header->pack_start(*transparency_, Gtk::PACK_SHRINK);
  dismiss_ = Gtk::make_managed<ui::FinishedButton>(dashboard::diroItalianActionFinish());
  dismiss_->set_image(icon("go-next-symbolic"));
  dismiss_->set_name("in-call-dismiss");
  dismiss_->set_tooltip_text("Save note and close panel");
  dismiss_->signal_clicked().connect(DiroOsSoundControls::press(*dismiss_, [this] { dismiss(); }));
  header->pack_start(*dismiss_, Gtk::PACK_SHRINK);
  return *header;
}

Gtk::Widget& DiroInCallGlassPanel::buildKeypad() {
  auto* keypad = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  keypad->set_name("in-call-keypad");
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  top->pack_start(text("KEYPAD", "diro-label-large"), Gtk::PACK_EXPAND_WIDGET);
  auto* notes = Gtk::make_managed<Gtk::Button>();
  notes->set_name("in-call-open-notes");
  auto* notesContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  notesContent->pack_start(icon("accessories-text-editor-symbolic", std::nullopt), Gtk::PACK_SHRINK);
  notesContent->pack_start(text("NOTES", "diro-label-large", std::nullopt), Gtk::PACK_SHRINK);
  notes->add(*notesContent);
  notes->get_style_context()->add_class("diro-text");
  notes->signal_clicked().connect(DiroOsSoundControls::press(*notes, [this] { openNotes(); }));
  top->pack_start(*notes, Gtk::PACK_SHRINK);
  keypad->pack_start(*top, Gtk::PACK_SHRINK);

  auto* grid = Gtk::make_managed<KeyGrid>();
  grid->set_name("in-call-key-grid");
  grid->set_row_spacing(kKeyGap);
  grid->set_column_spacing(kKeyGap);
  grid->set_column_homogeneous(true);
  grid->set_row_homogeneous(true);
  // Given more than four of the largest keys, the grid keeps to them and leaves the rest below.
  grid->set_valign(Gtk::ALIGN_START);
  int index = 0;
  for (const Key& key : kKeys) {
    auto* button = Gtk::make_managed<ui::FinishedButton>(plainFinish(kDreamKey, kDreamKeyRadius));
    keys_.push_back(button);
    button->set_name(std::string("in-call-key-") + key.symbol);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    content->set_valign(Gtk::ALIGN_CENTER);
    Gtk::Label& digit = text(key.symbol, "diro-headline-small");
    digit.set_xalign(0.5);
    content->pack_start(digit, Gtk::PACK_SHRINK);
    // Keys without letters get no second label, so that the digit alone is centred on the key.
    if (*key.letters) {
      Gtk::Label& letters = text(key.letters, "diro-label-small");
      letters.set_xalign(0.5);
      content->pack_start(letters, Gtk::PACK_SHRINK);
    }
    button->add(*content);
    button->set_vexpand(true);
    // A tone at once: no press sound, no change of the panel.
    const std::string symbol = key.symbol;
    button->signal_clicked().connect([this, symbol] {
      if (inputs_.onKey) inputs_.onKey(symbol);
    });
    // Fills the grid row by row: "0" has index 10 and lands in column 10 % 3 = 1, row 10 / 3 = 3,
    // below "8".
    grid->attach(*button, index % 3, index / 3);
    ++index;
  }
  keypad->pack_start(*grid, Gtk::PACK_EXPAND_WIDGET);
  keypad->pack_start(text("Use for voicemail and automated menus", "diro-body-small"), Gtk::PACK_SHRINK);
  return *keypad;
}

Gtk::Widget& DiroInCallGlassPanel::buildNotes() {
  auto* notes = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  notes->set_name("in-call-notes");
  notes->pack_start(text("CALL NOTES", "diro-label-large"), Gtk::PACK_SHRINK);
  ui::TextFieldOptions options;
  options.key = "in-call-note";
  options.label = "Call notes";
  options.hint = "Write while you listen…";
  options.minLines = 6;
  options.maxLines = std::nullopt;
  options.unfocusOnTapOutside = true;
  noteField_ = Gtk::make_managed<ui::MultilineTextField>(note_, options);
  noteField_->textView().set_name("in-call-note-input");
  notes->pack_start(*noteField_, Gtk::PACK_EXPAND_WIDGET);
  saveButton_ = Gtk::make_managed<Gtk::Button>();
  saveButton_->set_name("in-call-save-note");
  auto* saveContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  saveContent->set_halign(Gtk::ALIGN_CENTER);
  saveIcon_ = &icon("document-save-symbolic", std::nullopt);
  saveLoader_ = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
      .size = 18, .turnPeriod = std::chrono::milliseconds(5000), .color = 0xFFD8B560, .label = "Loading"});
  saveLoader_->set_no_show_all(true);
  saveLabel_ = &text("SAVE & RETURN TO KEYPAD", "diro-label-large", std::nullopt);
  saveContent->pack_start(*saveIcon_, Gtk::PACK_SHRINK);
  saveContent->pack_start(*saveLoader_, Gtk::PACK_SHRINK);
  saveContent->pack_start(*saveLabel_, Gtk::PACK_SHRINK);
  saveButton_->add(*saveContent);
  saveButton_->get_style_context()->add_class("diro-filled");
  saveButton_->signal_clicked().connect(DiroOsSoundControls::press(*saveButton_, [this] { saveAndReturn(); }));
  notes->pack_start(*saveButton_, Gtk::PACK_SHRINK);
  notes->pack_start(text("Swipe right to save and close.", "diro-body-small"), Gtk::PACK_SHRINK);
  return *notes;
}

void DiroInCallGlassPanel::openNotes() {
  notesOpen_ = true;
  // Drops the outcome of an earlier save, which would otherwise stand beneath a note that is only
  // being started.
  status_.reset();
  showState();
  // Comes after showState, so that the focus goes to a field whose page is already the one on
  // show.
  noteField_->textView().grab_focus();
}

void DiroInCallGlassPanel::swipeEnded(double velocityX) {
  // Only the horizontal part counts, and it must exceed the limit: 300 dismisses, while exactly
  // 250 or any leftward (negative) velocity does nothing.
  if (velocityX > kDismissVelocity) dismiss();
}

void DiroInCallGlassPanel::back() { dismiss(); }

void DiroInCallGlassPanel::dismiss() { lifetime_.spawn(dismissNow(), "Closing the in-call panel"); }

void DiroInCallGlassPanel::saveAndReturn() { lifetime_.spawn(saveAndReturnNow(), "Saving the call note"); }

// Answers whether the caller may go on, not whether something was written: true for a blank note,
// which never reaches onSaveNote, and true after a successful save; false when the save failed or
// another is still running. The trimmed text is what gets stored.
platform::Task<bool> DiroInCallGlassPanel::saveNote() {
  // Blank in the Unicode sense: a note of no-break or ideographic spaces is as empty as one
  // of spaces.
  const std::string trimmed(platform::diroTrimSpaceAndMark(note_.text()));
  if (trimmed.empty()) co_return true;
  // The buttons are disabled during a save, but a swipe or the back action can still arrive; it
  // ends here, so one note is not saved twice.
  if (saving_) co_return false;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  saving_ = true;
  status_.reset();
  showState();
  bool saved = false;
  try {
    // A failure arrives as an exception, and so does an empty onSaveNote, which throws
    // std::bad_function_call; both end as kNotSaved with the text left in the field.
    co_await inputs_.onSaveNote(trimmed);
    saved = true;
  } catch (const std::exception&) {
    saved = false;
  }
  // The panel may have gone during the wait, so no member may be touched before this test. The
  // true returned here is not a success; the caller's own ticket check, made right after its wait,
  // has to come before it uses the panel.
  if (!ticket.holds()) co_return true;
  saving_ = false;
  if (saved) {
    note_.clear();
    status_ = kSaved;
  } else {
    status_ = kNotSaved;
  }
  showState();
  co_return saved;
}

platform::Task<void> DiroInCallGlassPanel::dismissNow() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!co_await saveNote()) co_return;
  ticket.check();
  // Takes the focus out of the note field before the panel closes. Outside a window get_toplevel
  // returns some other widget, the cast gives null and the step is skipped.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) ui::FocusManager::of(*window).unfocus();
  // Last on purpose: the page may remove the panel in answer, and nothing of the panel is used
  // afterwards.
  if (inputs_.onClose) inputs_.onClose();
}

platform::Task<void> DiroInCallGlassPanel::saveAndReturnNow() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!co_await saveNote()) co_return;
  ticket.check();
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) ui::FocusManager::of(*window).unfocus();
  // The status is left in place, so "Note saved" can be read under the keypad until the notes are
  // opened again.
  notesOpen_ = false;
  showState();
}

// Sets every state-dependent widget from the members each time, whatever changed, so callers need
// only change a member and call it.
void DiroInCallGlassPanel::showState() {
  body_.set_visible_child(notesOpen_ ? "notes" : "keypad");
  transparency_->set_visible(notesOpen_);
  transparency_->set_image(icon(lighterGlass_ ? "display-brightness-symbolic" : "weather-fog-symbolic", std::nullopt));
  transparency_->set_tooltip_text(lighterGlass_ ? "Make notes glass stronger" : "Make notes more transparent");
  dismiss_->set_sensitive(!saving_);
  saveButton_->set_sensitive(!saving_);
  saveLabel_->set_text(saving_ ? "SAVING…" : "SAVE & RETURN TO KEYPAD");
  saveIcon_->set_visible(!saving_);
  saveLoader_->set_visible(saving_);
  // saveNote clears the field once the save succeeds; text typed during the wait would be lost
  // with it, so typing is blocked until then.
  noteField_->setReadOnly(saving_);
  statusLabel_.set_text(status_.value_or(""));
  statusLabel_.set_visible(status_.has_value());
  // The draw handler reads the glass strength itself, so toggling it shows only after a repaint.
  surface_.queue_draw();
}

}  // namespace diro::sound
