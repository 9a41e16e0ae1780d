#include <diro/sound/in_call_glass_panel.h>

#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/color.h>
#include <diro/ui/focus.h>
#include <diro/ui/painting.h>
#include <diro/ui/text_field.h>

#include <gtkmm/grid.h>
#include <gtkmm/image.h>

#include <cmath>

namespace diro::sound {
namespace {

constexpr ui::Argb kGlass = 0xFF091525;
constexpr ui::Argb kAwakeEdge = 0x88D9FDFF;
constexpr ui::Argb kDreamEdge = 0x88D9ECFF;
constexpr int kEndCallHeight = 68;

struct Key {
  const char* symbol;
  const char* letters;
};
constexpr Key kKeys[] = {{"1", ""},    {"2", "ABC"}, {"3", "DEF"},  {"4", "GHI"}, {"5", "JKL"}, {"6", "MNO"},
                         {"7", "PQRS"}, {"8", "TUV"}, {"9", "WXYZ"}, {"*", ""},    {"0", "+"},   {"#", ""}};

Gtk::Label& text(const std::string& content, const char* styleClass) {
  auto* label = Gtk::make_managed<Gtk::Label>(content);
  label->set_xalign(0);
  label->get_style_context()->add_class(styleClass);
  return *label;
}

// The dark glass is the panel's own: the text written straight on it takes a light ink of the
// panel's too (the theme's ink is dark by day).
constexpr ui::Argb kGlassInk = 0xFFEAF2FF;

void inkOnGlass(Gtk::Label& label) {
  Pango::AttrList attributes;
  Pango::AttrColor ink = Pango::Attribute::create_attr_foreground(
      ui::redOf(kGlassInk) * 257, ui::greenOf(kGlassInk) * 257, ui::blueOf(kGlassInk) * 257);
  attributes.insert(ink);
  label.set_attributes(attributes);
}

Gtk::Label& glassText(const std::string& content, const char* styleClass) {
  Gtk::Label& label = text(content, styleClass);
  inkOnGlass(label);
  return label;
}

Gtk::Image& icon(const char* name) { return *Gtk::make_managed<Gtk::Image>(name, Gtk::ICON_SIZE_BUTTON); }

Gtk::Button& iconButton(const char* iconName, const std::string& key, const std::string& tooltip) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image(icon(iconName));
  button->set_name(key);
  button->set_tooltip_text(tooltip);
  button->get_style_context()->add_class("diro-icon");
  return *button;
}

}  // namespace

DiroInCallGlassPanel::DiroInCallGlassPanel(Inputs inputs) : inputs_(std::move(inputs)) {
  set_name("in-call-glass-panel");
  if (auto accessible = get_accessible()) accessible->set_name("In-call keypad and notes");
  set_visible_window(false);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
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
  surface_.set_border_width(16);
  surface_.pack_start(buildHeader(), Gtk::PACK_SHRINK);
  body_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_CROSSFADE);
  body_.set_transition_duration(180);
  body_.add(buildKeypad(), "keypad");
  body_.add(buildNotes(), "notes");
  surface_.pack_start(body_, Gtk::PACK_EXPAND_WIDGET);

  auto* endCall = Gtk::make_managed<Gtk::Button>();
  endCall->set_name("in-call-end-call");
  auto* endContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  endContent->set_halign(Gtk::ALIGN_CENTER);
  endContent->pack_start(icon("call-stop-symbolic"), Gtk::PACK_SHRINK);
  endContent->pack_start(text("END CALL", "diro-label-large"), Gtk::PACK_SHRINK);
  endCall->add(*endContent);
  endCall->set_size_request(-1, kEndCallHeight);
  endCall->get_style_context()->add_class("destructive-action");
  endCall->signal_clicked().connect(DiroOsSoundControls::press(*endCall, [this] {
    if (inputs_.onEndCall) inputs_.onEndCall();
  }));
  surface_.pack_start(*endCall, Gtk::PACK_SHRINK);
  statusLabel_.set_name("in-call-status");
  inkOnGlass(statusLabel_);
  statusLabel_.set_justify(Gtk::JUSTIFY_CENTER);
  statusLabel_.set_line_wrap(true);
  statusLabel_.set_no_show_all(true);
  surface_.pack_start(statusLabel_, Gtk::PACK_SHRINK);
  surface_.signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>& cr) {
        const double w = surface_.get_allocated_width(), h = surface_.get_allocated_height();
        const double radius = awake() ? 10 : 30;
        ui::roundedRectangle(cr, 0, 0, w + radius, h, ui::CornerRadii{radius, 0, 0, radius});
        ui::setSource(cr, ui::withOpacity(kGlass, lighterGlass_ ? 0.38 : 0.78));
        cr->fill();
        ui::setSource(cr, awake() ? kAwakeEdge : kDreamEdge);
        cr->set_line_width(1.2);
        cr->move_to(0.6, radius);
        cr->line_to(0.6, h - radius);
        cr->stroke();
        return false;
      },
      false);
  row->pack_start(surface_, Gtk::PACK_EXPAND_WIDGET);
  add(*row);

  swipe_ = Gtk::GestureSwipe::create(*this);
  swipe_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  swipe_->signal_swipe().connect([this](double velocityX, double) { swipeEnded(velocityX); });
  show_all_children();
  showState();
}

DiroInCallGlassPanel::~DiroInCallGlassPanel() = default;

bool DiroInCallGlassPanel::awake() const { return page_services::DiroAppearanceScope::isAwake(*this); }

Gtk::Widget& DiroInCallGlassPanel::buildHeader() {
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  header->set_name("in-call-header");
  header->pack_start(icon("call-start-symbolic"), Gtk::PACK_SHRINK);
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  lines->pack_start(glassText("CALL ACTIVE", "diro-label-small"), Gtk::PACK_SHRINK);
  Gtk::Label& remote = glassText(inputs_.remote, "diro-title-medium");
  remote.set_ellipsize(Pango::ELLIPSIZE_END);
  remote.set_lines(1);
  lines->pack_start(remote, Gtk::PACK_SHRINK);
  header->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
  transparency_ = &iconButton("weather-fog-symbolic", "in-call-transparency", "Make notes more transparent");
  transparency_->signal_clicked().connect(DiroOsSoundControls::press(*transparency_, [this] {
    lighterGlass_ = !lighterGlass_;
    showState();
  }));
  transparency_->set_no_show_all(true);
  header->pack_start(*transparency_, Gtk::PACK_SHRINK);
  const ui::ButtonFinish& finish =
      awake() ? dashboard::diroAwakeActionFinish() : dashboard::diroItalianActionFinish();
  dismiss_ = Gtk::make_managed<ui::FinishedButton>(finish);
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
  top->pack_start(glassText("KEYPAD", "diro-label-large"), Gtk::PACK_EXPAND_WIDGET);
  auto* notes = Gtk::make_managed<Gtk::Button>();
  notes->set_name("in-call-open-notes");
  auto* notesContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  notesContent->pack_start(icon("accessories-text-editor-symbolic"), Gtk::PACK_SHRINK);
  notesContent->pack_start(text("NOTES", "diro-label-large"), Gtk::PACK_SHRINK);
  notes->add(*notesContent);
  notes->get_style_context()->add_class("diro-text");
  notes->signal_clicked().connect(DiroOsSoundControls::press(*notes, [this] { openNotes(); }));
  top->pack_start(*notes, Gtk::PACK_SHRINK);
  keypad->pack_start(*top, Gtk::PACK_SHRINK);

  auto* grid = Gtk::make_managed<Gtk::Grid>();
  grid->set_row_spacing(10);
  grid->set_column_spacing(10);
  grid->set_column_homogeneous(true);
  grid->set_row_homogeneous(true);
  int index = 0;
  for (const Key& key : kKeys) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name(std::string("in-call-key-") + key.symbol);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    content->set_valign(Gtk::ALIGN_CENTER);
    Gtk::Label& digit = text(key.symbol, "diro-headline-small");
    digit.set_xalign(0.5);
    content->pack_start(digit, Gtk::PACK_SHRINK);
    if (*key.letters) {
      Gtk::Label& letters = text(key.letters, "diro-label-small");
      letters.set_xalign(0.5);
      content->pack_start(letters, Gtk::PACK_SHRINK);
    }
    button->add(*content);
    button->set_size_request(-1, 48);
    button->get_style_context()->add_class("diro-chip");
    // A tone at once: no press sound, no change of the panel.
    const std::string symbol = key.symbol;
    button->signal_clicked().connect([this, symbol] {
      if (inputs_.onKey) inputs_.onKey(symbol);
    });
    grid->attach(*button, index % 3, index / 3);
    ++index;
  }
  keypad->pack_start(*grid, Gtk::PACK_EXPAND_WIDGET);
  keypad->pack_start(glassText("Use for voicemail and automated menus", "diro-body-small"), Gtk::PACK_SHRINK);
  return *keypad;
}

Gtk::Widget& DiroInCallGlassPanel::buildNotes() {
  auto* notes = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  notes->set_name("in-call-notes");
  notes->pack_start(glassText("CALL NOTES", "diro-label-large"), Gtk::PACK_SHRINK);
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
  saveIcon_ = &icon("document-save-symbolic");
  saveLoader_ = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
      .size = 18, .turnPeriod = std::chrono::milliseconds(5000), .color = 0xFFD8B560, .label = "Loading"});
  saveLoader_->set_no_show_all(true);
  saveLabel_ = &text("SAVE & RETURN TO KEYPAD", "diro-label-large");
  saveContent->pack_start(*saveIcon_, Gtk::PACK_SHRINK);
  saveContent->pack_start(*saveLoader_, Gtk::PACK_SHRINK);
  saveContent->pack_start(*saveLabel_, Gtk::PACK_SHRINK);
  saveButton_->add(*saveContent);
  saveButton_->get_style_context()->add_class("diro-filled");
  saveButton_->signal_clicked().connect(DiroOsSoundControls::press(*saveButton_, [this] { saveAndReturn(); }));
  notes->pack_start(*saveButton_, Gtk::PACK_SHRINK);
  notes->pack_start(glassText("Swipe right to save and close.", "diro-body-small"), Gtk::PACK_SHRINK);
  return *notes;
}

void DiroInCallGlassPanel::openNotes() {
  notesOpen_ = true;
  status_.reset();
  showState();
  noteField_->textView().grab_focus();
}

void DiroInCallGlassPanel::swipeEnded(double velocityX) {
  if (velocityX > kDismissVelocity) dismiss();
}

void DiroInCallGlassPanel::back() { dismiss(); }

void DiroInCallGlassPanel::dismiss() { lifetime_.spawn(dismissNow(), "Closing the in-call panel"); }

void DiroInCallGlassPanel::saveAndReturn() { lifetime_.spawn(saveAndReturnNow(), "Saving the call note"); }

platform::Task<bool> DiroInCallGlassPanel::saveNote() {
  std::string trimmed = note_.text();
  trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
  trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
  if (trimmed.empty()) co_return true;
  if (saving_) co_return false;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  saving_ = true;
  status_.reset();
  showState();
  bool saved = false;
  try {
    co_await inputs_.onSaveNote(trimmed);
    saved = true;
  } catch (const std::exception&) {
    saved = false;
  }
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
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) ui::FocusManager::of(*window).unfocus();
  if (inputs_.onClose) inputs_.onClose();
}

platform::Task<void> DiroInCallGlassPanel::saveAndReturnNow() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!co_await saveNote()) co_return;
  ticket.check();
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) ui::FocusManager::of(*window).unfocus();
  notesOpen_ = false;
  showState();
}

void DiroInCallGlassPanel::showState() {
  body_.set_visible_child(notesOpen_ ? "notes" : "keypad");
  transparency_->set_visible(notesOpen_);
  transparency_->set_image(icon(lighterGlass_ ? "display-brightness-symbolic" : "weather-fog-symbolic"));
  transparency_->set_tooltip_text(lighterGlass_ ? "Make notes glass stronger" : "Make notes more transparent");
  dismiss_->set_sensitive(!saving_);
  saveButton_->set_sensitive(!saving_);
  saveLabel_->set_text(saving_ ? "SAVING…" : "SAVE & RETURN TO KEYPAD");
  saveIcon_->set_visible(!saving_);
  saveLoader_->set_visible(saving_);
  noteField_->setReadOnly(saving_);
  statusLabel_.set_text(status_.value_or(""));
  statusLabel_.set_visible(status_.has_value());
  surface_.queue_draw();
}

}  // namespace diro::sound
