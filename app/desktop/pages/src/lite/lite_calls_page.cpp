#include "lite/lite_calls_page.h"

#include <diro/page_services/text_size.h>
#include <diro/sound/in_call_glass_panel.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/grid.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace diro::desktop::lite {

using sound::DiroCallStage;

KeypadLayout keypadLayout(int height, double textScale) {
  KeypadLayout layout;
  layout.compact = height < 286;
  layout.rowGap = layout.compact ? 4 : 10;
  layout.columnGap = 12;
  const int smallest = static_cast<int>(std::max(48.0, std::round(textScale * (layout.compact ? 40 : 48))));
  const int largest = std::max(smallest, 108);
  const int fitted = (height - 3 * layout.rowGap) / 4;
  layout.keyHeight = std::clamp(fitted, smallest, largest);
  layout.scrolls = 4 * layout.keyHeight + 3 * layout.rowGap > height;
  return layout;
}

CallAction callActionFor(const sound::DiroCallSnapshot& call) {
  if (call.stage == DiroCallStage::incoming) return {"ANSWER", false};
  if (call.isBusy()) return {"END CALL", true};
  return {"CALL", false};
}

std::string callHeadingFor(DiroCallStage stage) {
  switch (stage) {
    case DiroCallStage::incoming: return "INCOMING CALL";
    case DiroCallStage::connecting: return "CONNECTING";
    case DiroCallStage::ringing: return "RINGING";
    case DiroCallStage::active: return "CALL ACTIVE";
    case DiroCallStage::held: return "ON HOLD";
    case DiroCallStage::reconnecting: return "RECONNECTING";
    default: return "DIRO CALL";
  }
}

namespace {

struct DialKeyInfo {
  const char* character;
  const char* letters;
};
constexpr std::array<DialKeyInfo, 12> kDialKeys = {{{"1", ""}, {"2", "ABC"}, {"3", "DEF"}, {"4", "GHI"},
                                                    {"5", "JKL"}, {"6", "MNO"}, {"7", "PQRS"}, {"8", "TUV"},
                                                    {"9", "WXYZ"}, {"*", ""}, {"0", "+"}, {"#", ""}}};

double textScaleAt(const Gtk::Widget& context) {
  auto* size = page_services::DiroTextSizeScope::maybeOf(context);
  return size ? size->value() : 1.0;
}

}  // namespace

// The twelve keys in a scrolling grid whose key height follows the height it is given.
class CallsLitePage::Keypad : public Gtk::ScrolledWindow {
 public:
  Keypad(const Gtk::Widget& context, std::function<void(const std::string&)> onKey) : context_(context) {
    // Scrolled by a finger or the wheel without a bar of its own, so the keypad asks for no
    // height but what it is given: beside a call's card on a phone it may be only a few rows'
    // worth, or less.
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_EXTERNAL);
    set_kinetic_scrolling(true);
    grid_.set_column_homogeneous(true);
    grid_.set_column_spacing(12);
    const LiteColours c = liteColours(context);
    for (std::size_t i = 0; i < kDialKeys.size(); ++i) {
      auto* key = Gtk::make_managed<Gtk::Button>();
      ui::setKey(*key, std::string("lite-dial-") + kDialKeys[i].character);
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
      column->set_valign(Gtk::ALIGN_CENTER);
      auto& digit = liteLabel(kDialKeys[i].character, liteTextLook(32, 700, c.ink));
      auto& letters = liteLabel(kDialKeys[i].letters, liteTextLook(11, 800, c.muted, 1.2));
      letters.set_visible(*kDialKeys[i].letters != '\0');
      letters.set_no_show_all(true);
      column->pack_start(digit, Gtk::PACK_SHRINK);
      column->pack_start(letters, Gtk::PACK_SHRINK);
      key->add(*column);
      ui::setOwnLook(*key, liteBoxLook(c.palette ? c.surface : (c.awake ? 0xE6154741 : 0xE6152747), std::nullopt,
                                       c.awake ? 10 : 24, 0));
      // Keys make no press sound: the tone or the digit is the answer.
      const std::string character = kDialKeys[i].character;
      key->signal_clicked().connect([onKey, character] { onKey(character); });
      grid_.attach(*key, static_cast<int>(i % 3), static_cast<int>(i / 3));
      key->show_all();
      keys_.push_back(key);
      digits_.push_back(&digit);
      letters_.push_back(&letters);
    }
    // The keys wait for the keypad's first allocation, which decides their form: measured
    // before it, they would load the full form's text sizes for a first frame that shows the
    // compact one. The keypad asks for no height of its own, so its room does not wait for them.
    grid_.set_no_show_all(true);
    add(grid_);
  }
  ~Keypad() override { stopWaitingForLayout(); }
  const KeypadLayout& layout() const { return layout_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override {
    Gtk::ScrolledWindow::on_size_allocate(allocation);
    const KeypadLayout next = keypadLayout(allocation.get_height(), textScaleAt(context_));
    if (next.keyHeight == layout_.keyHeight && next.compact == layout_.compact && applied_) return;
    layout_ = next;
    applied_ = true;
    applyBeforePaint();
  }
  void on_unrealize() override {
    // The window's clock goes with it: the new sizes wait for the next turn of the loop instead.
    if (waitingClock_) {
      stopWaitingForLayout();
      applySoon_.ask();
    }
    Gtk::ScrolledWindow::on_unrealize();
  }

 private:
  // Sizes change after this layout pass, never inside it, yet before the frame is painted: GDK
  // runs its layout phase again (up to four times a frame) while a layout is asked for, so the
  // keys restyled in the next round are laid out in the one after and the first frame shows
  // them as they stay. Their sizes do not change the keypad's height, so that is the last round.
  void applyBeforePaint() {
    if (waitingClock_) return;
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(gobj()));
    GdkWindow* window = gtk_widget_is_toplevel(top) ? gtk_widget_get_window(top) : nullptr;
    GdkFrameClock* clock = window ? gdk_window_get_frame_clock(window) : nullptr;
    if (!clock) {
      applySoon_.ask();
      return;
    }
    applySoon_.cancel();
    waitingClock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
    waitingHandler_ = g_signal_connect_swapped(clock, "layout", G_CALLBACK(+[](Keypad* self) {
                                                 self->stopWaitingForLayout();
                                                 self->apply();
                                               }),
                                               this);
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_LAYOUT);
  }
  void stopWaitingForLayout() {
    if (!waitingClock_) return;
    g_signal_handler_disconnect(waitingClock_, waitingHandler_);
    g_object_unref(waitingClock_);
    waitingClock_ = nullptr;
  }
  void apply() {
    const LiteColours c = liteColours(context_);
    grid_.set_row_spacing(layout_.rowGap);
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      keys_[i]->set_size_request(-1, layout_.keyHeight);
      ui::setOwnLook(*digits_[i], liteTextLook(layout_.compact ? 26 : 32, 700, c.ink));
      ui::setOwnLook(*letters_[i], liteTextLook(layout_.compact ? 10 : 11, 800, c.muted, 1.2));
    }
    grid_.show();
  }
  const Gtk::Widget& context_;
  Gtk::Grid grid_;
  std::vector<Gtk::Button*> keys_;
  std::vector<Gtk::Label*> digits_;
  std::vector<Gtk::Label*> letters_;
  KeypadLayout layout_;
  bool applied_ = false;
  // The frame clock whose next layout round applies the sizes, while one is waited for.
  GdkFrameClock* waitingClock_ = nullptr;
  gulong waitingHandler_ = 0;
  // Where no window's clock is at hand yet: before the next frame's layout.
  ui::RebuildSoon applySoon_{[this] { apply(); }};
};

CallsLitePage::CallsLitePage(const Gtk::Widget& context, LiteDesktopState& state)
    : context_(context), state_(state) {
  shell_ = Gtk::make_managed<LitePageShell>(context, LitePageShell::Titles{"Rovivev Ivoza", "ROVIVEV IVOZA", "call"},
                                            [this] { state_.backFromCalls(); });
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  body->pack_start(cardSlot_, Gtk::PACK_SHRINK);
  body->pack_start(numberSlot_, Gtk::PACK_SHRINK);
  segments_ = Gtk::make_managed<SegmentedBar>(
      context,
      std::vector<SegmentedBar::Segment>{
          {"Keypad", "dialpad"}, {"Recents", "history"}, {"Contacts", "contacts"}, {"Voicemail", "voicemail"}},
      [this](int index) { state_.setCallsSegment(index); });
  segments_->set_margin_top(10);
  body->pack_start(*segments_, Gtk::PACK_SHRINK);
  sections_.set_margin_top(14);
  // The shown section alone decides the height: the dial pad is not made taller by a notice
  // panel that is not shown.
  sections_.set_vhomogeneous(false);
  sections_.add(buildDialPad(), "keypad");
  body->pack_start(sections_, Gtk::PACK_EXPAND_WIDGET);
  // The keypad fills what is left and scrolls by itself when its rows do not fit there (a call
  // on a phone); only when even the rest does not fit (a large text size) does the page scroll,
  // rather than run under the dock.
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_EXTERNAL);
  scroller->add(*body);
  shell_->setBody(*scroller);
  add(*shell_);

  // The edge handle: a tap, or a drag update more than 3 px to the left, opens the panel.
  ui::setKey(handle_, "in-call-edge-handle");
  handle_.get_accessible()->set_name("Swipe left for in-call keypad and notes");
  handle_.set_halign(Gtk::ALIGN_END);
  handle_.set_valign(Gtk::ALIGN_FILL);
  handle_.set_size_request(28, -1);
  handle_.set_margin_top(90);
  handle_.set_margin_bottom(34);
  auto* bar = Gtk::make_managed<Gtk::Box>();
  bar->set_size_request(7, 96);
  bar->set_halign(Gtk::ALIGN_END);
  bar->set_valign(Gtk::ALIGN_CENTER);
  ui::setOwnLook(*bar, liteBoxLook(liteColours(context).panel, liteColours(context).border, 4, 0));
  handle_.add(*bar);
  handle_.set_no_show_all(true);
  bar->show();
  handleDrag_ = Gtk::GestureDrag::create(handle_);
  handleDrag_->signal_drag_begin().connect([this](double, double) { lastDragX_ = 0; });
  handleDrag_->signal_drag_update().connect([this](double offsetX, double) {
    const double step = offsetX - lastDragX_;
    lastDragX_ = offsetX;
    if (step < -3) state_.openCallPanel();
  });
  handleDrag_->signal_drag_end().connect([this](double offsetX, double offsetY) {
    if (std::abs(offsetX) < 4 && std::abs(offsetY) < 4) state_.openCallPanel();
  });
  add_overlay(handle_);
  show_all();
  refresh();
}

CallsLitePage::~CallsLitePage() = default;

Gtk::Widget& CallsLitePage::buildDialPad() {
  const LiteColours c = liteColours(context_);
  auto* pad = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  row->set_size_request(-1, 72);
  ui::setOwnLook(*row, liteBoxLook(c.panel, c.border, c.radius, 6) + " border-width: 1.3px;");
  ui::TextFieldOptions options;
  options.key = "lite-call-number";
  options.hint = "Enter a number";
  options.readOnly = true;
  options.showCounter = false;
  auto* number = Gtk::make_managed<ui::TextField>(state_.dialController(), options);
  number->entry().set_alignment(0.5);
  number->entry().set_can_focus(false);
  number->entry().set_has_frame(false);
  ui::setOwnLook(number->entry(), "font-size: 29px; font-weight: 600; letter-spacing: 1.4px; color: " +
                                      ui::cssColor(c.ink) + "; background: transparent; caret-color: transparent;");
  // The hint in the panel's muted ink, darkened as far as it must be to read on the panel.
  if (Gtk::Widget* hint = ui::findByKey(*number, "lite-call-number-hint", ui::Reach::all)) {
    ui::setOwnLook(*hint, "color: " + ui::cssColor(ui::readableOn(c.muted, c.panel, 4.6, c.ink)) + ";");
  }
  row->pack_start(*number, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& erase = liteButton(context_, "lite-call-backspace", "backspace", "", false,
                                  [this] { state_.removeDialCharacter(); });
  erase.set_tooltip_text("Delete digit");
  ui::setOwnLook(erase, liteBoxLook(0x00000000, std::nullopt, c.radius, 6));
  row->pack_end(erase, Gtk::PACK_SHRINK);
  pad->pack_start(*row, Gtk::PACK_SHRINK);
  auto* keypad = Gtk::make_managed<Keypad>(context_, [this](const std::string& key) {
    state_.appendDialCharacter(key);
  });
  keypad->set_margin_top(14);
  pad->pack_start(*keypad, Gtk::PACK_EXPAND_WIDGET);
  noticeSlot_.set_margin_top(8);
  pad->pack_start(noticeSlot_, Gtk::PACK_SHRINK);
  actionSlot_.set_margin_top(12);
  pad->pack_start(actionSlot_, Gtk::PACK_SHRINK);
  return *pad;
}

namespace {

struct AdapterSection {
  const char* name;
  const char* icon;
  const char* title;
  const char* body;
};
constexpr std::array<AdapterSection, 3> kAdapterSections = {{
    {"recents", "history", "No native call history",
     "Recents will appear after the Linux telephony bridge is connected and verified."},
    {"contacts", "contacts", "Contacts adapter offline", "DIRO does not read mobile contacts or invent local entries."},
    {"voicemail", "voicemail", "Voicemail unavailable",
     "Voicemail requires a verified Tamblo account and communications adapter."},
}};

}  // namespace

void CallsLitePage::refresh() {
  const int segment = std::clamp(state_.callsSegment(), 0, 3);
  segments_->select(segment);
  // The keypad is the page's first section; the adapters' panels are built when first chosen,
  // not for a first frame that shows none of them.
  const char* name = segment == 0 ? "keypad" : kAdapterSections[static_cast<std::size_t>(segment - 1)].name;
  if (!sections_.get_child_by_name(name)) {
    const AdapterSection& section = kAdapterSections[static_cast<std::size_t>(segment - 1)];
    Gtk::Widget& panel = adapterPanel(context_, section.icon, section.title, section.body);
    sections_.add(panel, section.name);
    panel.show_all();
  }
  sections_.set_visible_child(name);
  std::string back = segment != 0 ? "KEYPAD" : (state_.options().phoneMode ? "BACK" : "DESKTOP");
  if (back != backShown_) {
    backShown_ = back;
    shell_->setBack(back, segment != 0 ? "Back to keypad"
                                       : (state_.options().phoneMode ? "Back to previous screen" : "Back to desktop"));
  }
  refreshCallCard();
  refreshNumberButton();
  if (state_.callNotice() != noticeShown_) {
    noticeShown_ = state_.callNotice();
    clearBox(noticeSlot_);
    if (noticeShown_) {
      Gtk::Widget& notice = inlineNotice(context_, *noticeShown_, liteColours(context_).accent);
      noticeSlot_.pack_start(notice, Gtk::PACK_SHRINK);
      notice.show_all();
    }
  }
  refreshAction();
  refreshCover();
}

void CallsLitePage::refreshNumberButton() {
  const auto& profile = state_.phoneProfile();
  const std::string shown = profile ? profile->phoneNumber + (state_.activating() ? "|a" : "|r") : "";
  if (shown == numberShown_) return;
  numberShown_ = shown;
  clearBox(numberSlot_);
  const LiteColours c = liteColours(context_);
  const std::string label = profile ? profile->phoneNumber + " \u2022 " + (state_.activating() ? "ACTIVATING" : "READY")
                                    : "CHOOSE YOUR DIRO NUMBER";
  std::function<void()> choose;
  if (!state_.activating()) {
    choose = [this] { platform::spawn(state_.choosePhoneNumber(), "Choosing a phone number"); };
  }
  Gtk::Button& button = liteButton(context_, "diro-phone-choose-number", profile ? "verified" : "add_call", label,
                                   false, std::move(choose), std::nullopt, c.ink);
  button.set_size_request(-1, 62);
  numberSlot_.pack_start(button, Gtk::PACK_SHRINK);
  button.show_all();
}

void CallsLitePage::refreshCallCard() {
  const sound::DiroCallSnapshot& call = state_.call();
  const std::string shown = call.isBusy() ? callHeadingFor(call.stage) + "|" + call.remote + "|" +
                                                call.message.value_or("") + (call.muted ? "|m" : "") +
                                                (call.speaker ? "|s" : "")
                                          : "";
  if (shown == cardShown_) return;
  cardShown_ = shown;
  clearBox(cardSlot_);
  if (!call.isBusy()) return;
  const LiteColours c = liteColours(context_);
  const bool incoming = call.stage == DiroCallStage::incoming;
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 5);
  ui::setKey(*card, "lite-active-call");
  card->set_margin_bottom(10);
  ui::setOwnLook(*card, liteBoxLook(c.palette ? c.panel : (c.awake ? 0xF20C2C28 : 0xF20C1A2C),
                                    c.palette ? c.border : (incoming ? c.green : ui::withOpacity(0xFFFFFFFF, 0.4)),
                                    c.largeRadius, 14));
  Gtk::Label& heading = liteLabel(callHeadingFor(call.stage),
                                  liteTextLook(13, 900, c.palette ? c.ink : (incoming ? c.green : 0xFFEAF2F8), 1.4));
  ui::setKey(heading, "lite-active-call-heading");
  heading.set_xalign(0);
  card->pack_start(heading, Gtk::PACK_SHRINK);
  Gtk::Label& remote = liteLabel(call.remote, liteTextLook(23, 600, c.ink) + " font-feature-settings: \"tnum\";");
  remote.set_xalign(0);
  remote.set_margin_bottom(12);
  card->pack_start(remote, Gtk::PACK_SHRINK);
  if (call.message) {
    Gtk::Label& message = liteLabel(*call.message, liteTextLook(13, 600, c.accent), true);
    message.set_xalign(0);
    card->pack_start(message, Gtk::PACK_SHRINK);
  }
  auto* controls = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  controls->set_homogeneous(true);
  if (incoming) {
    controls->pack_start(liteButton(context_, "lite-call-decline", "call_end", "DECLINE", true,
                                    [this] { state_.decline(); },
                                    c.palette ? c.primary : (c.awake ? 0xFFA0462E : 0xFF9E3038), c.onPrimary));
    controls->pack_start(liteButton(context_, "lite-call-answer", "call", "ANSWER", true,
                                    [this] { platform::spawn(state_.answerCall(), "Answering"); },
                                    c.palette ? c.primary : (c.awake ? 0xFF19723D : 0xFF19724C), c.onPrimary));
  } else {
    Gtk::Button& mute = liteButton(context_, "lite-call-mute", call.muted ? "mic_off" : "mic", "", false,
                                   [this] { state_.toggleMute(); });
    mute.set_tooltip_text("Mute");
    Gtk::Button& speaker = liteButton(context_, "lite-call-speaker", call.speaker ? "volume_up" : "volume_down", "",
                                      false, [this] { platform::spawn(state_.toggleSpeaker(), "Speaker"); });
    speaker.set_tooltip_text("Speaker");
    Gtk::Button& keypad = liteButton(context_, "in-call-open-keypad", "dialpad", "", false,
                                     [this] { state_.openCallPanel(); });
    keypad.set_tooltip_text("Keypad");
    controls->pack_start(mute);
    controls->pack_start(speaker);
    controls->pack_start(keypad);
  }
  card->pack_start(*controls, Gtk::PACK_SHRINK);
  cardSlot_.pack_start(*card, Gtk::PACK_SHRINK);
  card->show_all();
}

void CallsLitePage::runAction() {
  const sound::DiroCallSnapshot& call = state_.call();
  if (call.stage == DiroCallStage::incoming) {
    platform::spawn(state_.answerCall(), "Answering");
  } else if (call.isBusy()) {
    state_.hangUp();
  } else {
    platform::spawn(state_.placeCall(), "Placing a call");
  }
}

void CallsLitePage::refreshAction() {
  const CallAction action = callActionFor(state_.call());
  const std::string shown = action.label + (action.endsCall ? "|end" : "");
  if (shown == actionShown_) return;
  actionShown_ = shown;
  clearBox(actionSlot_);
  const LiteColours c = liteColours(context_);
  // Ending a call takes the theme's error colours under the presentation, a fixed red without.
  const ui::ColorScheme& scheme = ui::Theme::of(context_).colorScheme;
  const ui::Argb fill = action.endsCall ? (c.palette ? scheme.error : 0xFF9E3038) : c.primary;
  const ui::Argb ink = action.endsCall ? (c.palette ? scheme.onError : 0xFFFFFFFF) : c.onPrimary;
  Gtk::Button& button = liteButton(context_, "lite-call-action", action.endsCall ? "call_end" : "call", action.label,
                                   true, [this] { runAction(); }, fill, ink);
  button.set_size_request(-1, 68);
  button.set_tooltip_text(action.endsCall ? "End call" : action.label);
  actionSlot_.pack_start(button, Gtk::PACK_SHRINK);
  button.show_all();
}

void CallsLitePage::refreshCover() {
  const bool inProgress = state_.callInProgress();
  const bool showPanel = inProgress && state_.callPanelOpen();
  handle_.set_visible(inProgress && !showPanel);
  if (showPanel && !panel_) {
    panel_ = std::make_unique<sound::DiroInCallGlassPanel>(sound::DiroInCallGlassPanel::Inputs{
        .remote = state_.call().remote,
        .onKey = [this](const std::string& key) { state_.sendDtmf(key); },
        .onSaveNote = [this](std::string note) { return state_.saveCallNote(std::move(note)); },
        .onClose = [this] { state_.closeCallPanel(); },
        .onEndCall = [this] { state_.hangUp(); },
    });
    ui::setKey(*panel_, "lite-in-call-panel");
    add_overlay(*panel_);
    panel_->show_all();
  } else if (!showPanel && panel_) {
    Gtk::Container::remove(*panel_);
    panel_.reset();
  }
}

}  // namespace diro::desktop::lite
