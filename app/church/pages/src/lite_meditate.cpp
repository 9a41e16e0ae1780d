/*
 * Runs a guided breathing and prayer session as a small state machine: inhale, hold and exhale
 * repeat for the set number of breaths, then prayer, then completion. A one-second timer drives
 * phaseTick, which counts down and lets advanceAutomaticPhase open the next phase. Separately, a
 * stopwatch measures the time spent in the foreground, and checkpointTime hands it to the
 * meditation log during and at the end of a session. After a change, refresh rewrites texts and
 * controls from the fields, while paint sets the colours and ends in refresh. Both use the widgets
 * made by build, so build has to run first.
 */
#include <diro/church/pages/lite_meditate.h>

#include "lite_chrome.h"
#include "meditation_notes.h"

#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_palette.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/task.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/sound/os_sound_engine.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/drag_unfocus.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/own_look.h>

#include <gtkmm/drawingarea.h>
#include <gtkmm/image.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scale.h>
#include <gtkmm/scrolledwindow.h>

#include <cmath>

namespace diro::church {

using Phase = DiroLiteMeditationPhase;
using Mode = DiroLiteMeditationMode;
using namespace std::chrono;

namespace {

// Both strings are shown on the verse card; the reference also becomes part of the verse label's
// key, so rewording it changes that key.
struct Verse {
  const char* text;
  const char* reference;
};

// Everything that differs between the modes. The awake colours replace the plain ones under the
// awake appearance, and a community palette overrides both for the accent and the backdrop.
struct ModeLook {
  const char* name;  // lower case, as keys and labels use it
  const char* title;
  const char* invitation;
  const char* icon;
  ui::Argb accent;
  ui::Argb awakeAccent;
  std::array<ui::Argb, 3> backdrop;
  std::array<ui::Argb, 3> awakeBackdrop;
  // The size is tied to the `% 4` in nextVerse and refresh; a different number of verses needs
  // those two changed as well.
  std::array<Verse, 4> verses;
};

// The row order has to match the numeric values of the mode enum, because lookOf and the button
// loops cast between index and mode. Moving a row without the enum would give a mode another
// mode's title, colours and verses.
const ModeLook kModes[3] = {
    {"regular", "PRAYER MODE", "FOCUS YOUR BREATH \u00B7 INVITE HIS PRESENCE", "avatar-default-symbolic",
     0xFFC7B8E8, 0xFFB8E5E8, {0xFF211831, 0xFF0B1A3A, 0xFF05070A}, {0xFF18312E, 0xFF0B3A34, 0xFF050A09},
     {{{"\u201CCome to me, all you who are weary and burdened, and I will give you rest.\u201D", "Matthew 11:28"},
       {"\u201CPeace I leave with you; my peace I give you.\u201D", "John 14:27"},
       {"\u201CBe still, and know that I am God.\u201D", "Psalm 46:10"},
       {"\u201CCast all your anxiety on Him because He cares for you.\u201D", "1 Peter 5:7"}}}},
    {"fire", "FIRE", "IGNITE YOUR SPIRIT", "weather-clear-symbolic", 0xFFFF7043, 0xFFF17351,
     {0xFF330C0C, 0xFF1F0808, 0xFF05070A}, {0xFF33140C, 0xFF1F0D08, 0xFF050A09},
     {{{"\u201CWhen thou walkest through the fire, thou shalt not be burned.\u201D", "Isaiah 43:2"},
       {"\u201CDid not our heart burn within us, while he talked with us?\u201D", "Luke 24:32"},
       {"\u201CThe fire shall ever be burning upon the altar; it shall never go out.\u201D", "Leviticus 6:13"},
       {"\u201COur God is a consuming fire.\u201D", "Hebrews 12:29"}}}},
    {"golden", "GOLDEN", "BATHE IN HIS GLORY", "starred-symbolic", 0xFFE5BE68, 0xFF6DE0C4,
     {0xFF302B18, 0xFF1F1C12, 0xFF05070A}, {0xFF162B32, 0xFF11201D, 0xFF050A09},
     {{{"\u201CHoly, holy, holy, is the Lord of hosts: the whole earth is full of his glory.\u201D", "Isaiah 6:3"},
       {"\u201CThe Lord reigneth; he is clothed with majesty.\u201D", "Psalm 93:1"},
       {"\u201CThe Lord shall be unto thee an everlasting light.\u201D", "Isaiah 60:19"},
       {"\u201CWho coverest thyself with light as with a garment.\u201D", "Psalm 104:2"}}}},
};

const ModeLook& lookOf(Mode mode) { return kModes[static_cast<int>(mode)]; }

// Works byte by byte, which suits the ASCII names in kModes; a multi-byte UTF-8 letter would not
// be raised as one letter. The cast to unsigned char is needed because std::toupper is undefined
// for negative values other than EOF.
std::string upper(const char* name) {
  std::string text = name;
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// SacredStage::show compares the result with "PRAY" to choose its icon, so rewording that label
// here needs the same change there.
const char* stageLabelOf(Phase phase) {
  switch (phase) {
    case Phase::idle: return "READY";
    case Phase::inhale: return "BREATHE IN";
    case Phase::hold: return "HOLD";
    case Phase::exhale: return "BREATHE OUT";
    case Phase::pray: return "PRAY";
    case Phase::complete: return "COMPLETE";
  }
  // Reached for a value outside the named phases, so the function still returns a valid string.
  return "";
}

// Cuts off unfinished minutes instead of rounding: 5430 seconds are 90 whole minutes and read "1 h
// 30 min", while 59 seconds read "0 h 0 min".
std::string durationLine(const std::string& label, milliseconds total) {
  const auto minutes = duration_cast<std::chrono::minutes>(total).count();
  return label + " \u00B7 " + std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

// `more` is appended after the closing semicolon of the colour, so it has to consist of complete
// CSS declarations.
void paintLabel(Gtk::Label& label, ui::Argb colour, const std::string& more = {}) {
  ui::setOwnLook(label, "color: " + ui::cssColor(colour) + ";" + more);
}

// Cairo takes channels from 0 to 1, hence the division of the 0 to 255 bytes by 255.
void setSourceColour(const Cairo::RefPtr<Cairo::Context>& cr, ui::Argb colour) {
  cr->set_source_rgba(ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0,
                      ui::blueOf(colour) / 255.0, ui::alphaOf(colour) / 255.0);
}

}  // namespace

namespace detail {

// The circle in the middle: the phase's label and symbol over a glow in the accent. It is a
// live region, so a screen reader speaks every change of the seconds.
class SacredStage : public Gtk::Overlay {
 public:
  // Draws the ring and glow in the drawing area and lays the icon and label over it as an overlay,
  // so a change of words needs no redraw of the circle by this class.
  SacredStage() {
    circle_.set_size_request(176, 176);
    circle_.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
      const double size = 176;
      const double x = circle_.get_allocated_width() / 2.0;
      const double y = circle_.get_allocated_height() / 2.0;
      // The ring's radius is 87 in the 176 pixel square. Its 2 pixel line reaches from 86 to 88,
      // so the 1 taken off keeps the outer edge from being clipped.
      cr->arc(x, y, size / 2 - 1, 0, 2 * M_PI);
      setSourceColour(cr, ui::withOpacity(accent_, 0.45));
      cr->set_line_width(2);
      cr->stroke();
      // The glow ends at radius 74, which leaves a gap to the ring. It fades from 0.55 opacity in
      // the centre to 0.08 at its rim, so a faint edge stays visible.
      auto glow = Cairo::RadialGradient::create(x, y, 0, x, y, size / 2 - 14);
      glow->add_color_stop_rgba(0, ui::redOf(accent_) / 255.0, ui::greenOf(accent_) / 255.0,
                                ui::blueOf(accent_) / 255.0, 0.55);
      glow->add_color_stop_rgba(1, ui::redOf(accent_) / 255.0, ui::greenOf(accent_) / 255.0,
                                ui::blueOf(accent_) / 255.0, 0.08);
      cr->arc(x, y, size / 2 - 14, 0, 2 * M_PI);
      cr->set_source(glow);
      cr->fill();
      return false;
    });
    add(circle_);
    auto* middle = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    middle->set_halign(Gtk::ALIGN_CENTER);
    middle->set_valign(Gtk::ALIGN_CENTER);
    middle->pack_start(icon_, Gtk::PACK_SHRINK);
    label_.set_justify(Gtk::JUSTIFY_CENTER);
    ui::setKey(label_, "lite-meditate-phase");
    middle->pack_start(label_, Gtk::PACK_SHRINK);
    add_overlay(*middle);
    set_halign(Gtk::ALIGN_CENTER);
    get_accessible()->set_role(Atk::ROLE_STATUSBAR);
  }

  // Called from refresh, so it runs on the countdown's seconds too; text, icon and circle are
  // touched just where they differ from what is shown. The accessible name joins label and hint,
  // which brings the remaining seconds to a screen reader. This overload hides Gtk::Widget::show()
  // for calls made through SacredStage.
  void show(const std::string& label, const std::string& hint, ui::Argb accent, ui::Argb ink) {
    if (label_.get_text() != label) label_.set_text(label);
    const char* icon = label == "PRAY" ? "emblem-favorite-symbolic" : "avatar-default-symbolic";
    if (icon_.property_icon_name().get_value() != icon) icon_.set_from_icon_name(icon, Gtk::ICON_SIZE_DIALOG);
    get_accessible()->set_name(label + ". " + hint);
    if (accent != accent_) {
      accent_ = accent;
      circle_.queue_draw();
    }
    paintLabel(label_, ink, " font-weight: 800; font-size: 18px;");
    ui::setOwnLook(icon_, "color: " + ui::cssColor(ink) + ";");
  }

 private:
  Gtk::DrawingArea circle_;
  Gtk::Image icon_;
  Gtk::Label label_;
  // Starts as the regular mode's accent. A first show with the same colour queues no redraw, since
  // the circle already draws with it.
  ui::Argb accent_ = 0xFFC7B8E8;
};

}  // namespace detail

DiroLiteMeditate::DiroLiteMeditate() : DiroLiteMeditate(Options{}) {}

// A null clock or log in the options falls back to the system clock and the shared log. The
// widgets are built before the listeners are set, because refresh dereferences them. The log is
// listened to before its loading begins, so a change announced during loading reaches the screen.
DiroLiteMeditate::DiroLiteMeditate(Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      clock_(options.clock ? *options.clock : platform::systemClock()),
      log_(options.log ? *options.log : DiroMeditationLog::shared()),
      mode_(options.mode) {
  ui::setKey(*this, "diro-lite-meditate");
  build();
  lifecycleSubscription_ = lifecycle_.listen([this](ui::AppLifecycleState state) { lifecycleChanged(state); });
  logSubscription_ = log_.listen([this] { refresh(); });
  platform::spawn(log_.load(), "Opening the meditation history");
  // Palette and appearance are looked up from this widget, so the colours are painted once it is
  // anchored in a window; the refresh below fills in the texts before that.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { paint(); });
  refresh();
}

DiroLiteMeditate::~DiroLiteMeditate() {
  // The time not yet handed to the log is recorded; nothing else of the screen runs after.
  finishPractice();
  lifecycleSubscription_ = {};
  logSubscription_ = {};
  phaseTimer_.cancel();
}

// Makes the whole widget tree once. The raw pointers kept in fields refer to managed widgets owned
// by their containers, so they stay valid as long as those widgets remain in the tree.
void DiroLiteMeditate::build() {
  backdrop_ = Gtk::make_managed<detail::LiteBackdrop>();
  pack_start(*backdrop_, Gtk::PACK_EXPAND_WIDGET);

  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  Gtk::Button& notes = detail::liteIconButton("accessories-text-editor-symbolic", "Meditation notes",
                                              "lite-meditate-notes", [this] { openNotes(); });
  Gtk::Button& settings = detail::liteIconButton("preferences-system-symbolic", "Meditation settings",
                                                 "lite-meditate-settings", [this] { openSettings(); });
  // Buttons in this list are recoloured by paint whenever the accent changes; the new verse button
  // joins it further down.
  accentButtons_ = {&notes, &settings};
  header_ = Gtk::make_managed<detail::LiteHeader>(
      lookOf(mode_).title, "PRAYER \u00B7 BREATH \u00B7 HIS PRESENCE",
      [this] {
        // With no navigator around, or on its first page, the back button does nothing.
        if (auto* navigator = ui::Navigator::maybeOf(*this); navigator && navigator->canPop()) navigator->pop();
      },
      std::vector<Gtk::Widget*>{&notes, &settings});
  column->pack_start(*header_, Gtk::PACK_SHRINK);

  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  items->set_border_width(2);

  auto* modes = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  modes->set_homogeneous(true);
  // The index serves as enum value, as row of kModes and as slot in modeButtons_, and paint and
  // refresh rely on the same match.
  for (int index = 0; index < 3; ++index) {
    const Mode mode = static_cast<Mode>(index);
    auto* button = Gtk::make_managed<Gtk::Button>(upper(lookOf(mode).name));
    button->set_image_from_icon_name(lookOf(mode).icon, Gtk::ICON_SIZE_BUTTON);
    button->set_always_show_image(true);
    button->set_size_request(-1, 54);
    ui::setKey(*button, std::string("lite-meditate-mode-") + lookOf(mode).name);
    button->get_accessible()->set_name(std::string(lookOf(mode).name) + " meditation mode");
    // The mode buttons play no press sound.
    button->signal_clicked().connect([this, mode] { selectMode(mode); });
    modeButtons_[index] = button;
    modes->pack_start(*button);
  }
  items->pack_start(*modes, Gtk::PACK_SHRINK);

  invitationBox_ = Gtk::make_managed<Gtk::Box>();
  invitationBox_->set_border_width(12);
  invitation_.set_justify(Gtk::JUSTIFY_CENTER);
  invitation_.set_line_wrap(true);
  invitation_.set_hexpand(true);
  ui::setKey(invitation_, "lite-meditate-invitation");
  invitationBox_->pack_start(invitation_);
  items->pack_start(*invitationBox_, Gtk::PACK_SHRINK);

  verseCard_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  verseCard_->set_border_width(16);
  auto* verseWords = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  verseText_.set_line_wrap(true);
  verseText_.set_xalign(0);
  verseReference_.set_xalign(0);
  verseWords->pack_start(verseText_, Gtk::PACK_SHRINK);
  verseWords->pack_start(verseReference_, Gtk::PACK_SHRINK);
  verseCard_->pack_start(*verseWords, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& newVerse = detail::liteIconButton("view-refresh-symbolic", "New verse", "lite-meditate-new-verse",
                                                 [this] { nextVerse(); });
  newVerse.set_valign(Gtk::ALIGN_CENTER);
  accentButtons_.push_back(&newVerse);
  verseCard_->pack_start(newVerse, Gtk::PACK_SHRINK);
  items->pack_start(*verseCard_, Gtk::PACK_SHRINK);

  stage_ = Gtk::make_managed<detail::SacredStage>();
  items->pack_start(*stage_, Gtk::PACK_SHRINK);
  phaseHintLabel_.set_justify(Gtk::JUSTIFY_CENTER);
  phaseHintLabel_.set_line_wrap(true);
  ui::setKey(phaseHintLabel_, "lite-meditate-phase-hint");
  items->pack_start(phaseHintLabel_, Gtk::PACK_SHRINK);

  mainButton_ = Gtk::make_managed<Gtk::Button>();
  mainButton_->set_size_request(-1, 52);
  mainButton_->set_always_show_image(true);
  mainButton_->get_style_context()->add_class("diro-filled");
  ui::setKey(*mainButton_, "lite-meditate-advance-phase");
  // refresh makes the button insensitive during a session, and the phase test here also keeps a
  // press that still arrives from restarting a running one.
  mainButton_->signal_clicked().connect(sound::DiroOsSoundControls::press(*mainButton_, [this] {
    if (phase_ == Phase::idle || phase_ == Phase::complete) startMeditation();
  }));
  items->pack_start(*mainButton_, Gtk::PACK_SHRINK);

  endButton_ = Gtk::make_managed<Gtk::Button>("END MEDITATION");
  endButton_->set_image_from_icon_name("media-playback-stop-symbolic", Gtk::ICON_SIZE_BUTTON);
  endButton_->set_always_show_image(true);
  endButton_->set_relief(Gtk::RELIEF_NONE);
  // Keeps show_all_children at the end of build from revealing the button; its visibility belongs
  // to refresh, which shows it outside the idle phase.
  endButton_->set_no_show_all(true);
  ui::setKey(*endButton_, "lite-meditate-end-session");
  endButton_->signal_clicked().connect(sound::DiroOsSoundControls::press(*endButton_, [this] { endSession(); }));
  items->pack_start(*endButton_, Gtk::PACK_SHRINK);

  totalsBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  totalsBox_->set_border_width(16);
  ui::setKey(*totalsBox_, "meditation-total-time");
  totalsTitle_.set_text("TOTAL MEDITATION TIME");
  totalsTitle_.set_xalign(0);
  totalsBox_->pack_start(totalsTitle_, Gtk::PACK_SHRINK);
  for (std::size_t i = 0; i < totalLines_.size(); ++i) {
    totalLines_[i].set_xalign(0);
    ui::setKey(totalLines_[i], "meditation-total-" + std::to_string(i));
    totalsBox_->pack_start(totalLines_[i], Gtk::PACK_SHRINK);
  }
  logError_.set_xalign(0);
  logError_.set_line_wrap(true);
  // As with the end button, showing all children has to pass this label by, or an empty error line
  // would appear before refresh decides.
  logError_.set_no_show_all(true);
  ui::setKey(logError_, "meditation-total-error");
  totalsBox_->pack_start(logError_, Gtk::PACK_SHRINK);
  items->pack_start(*totalsBox_, Gtk::PACK_SHRINK);

  notice_ = Gtk::make_managed<detail::LiteNotice>(
      "emblem-ok-symbolic", "Automatic sacred rhythm",
      "Ready begins the full breath, hold, release, and prayer sequence. Adjust the timing with Settings.",
      "lite-meditate-status");
  items->pack_start(*notice_, Gtk::PACK_SHRINK);

  auto* full = Gtk::make_managed<Gtk::Button>("FULL SERVICES STATUS");
  full->set_image_from_icon_name("dialog-information-symbolic", Gtk::ICON_SIZE_BUTTON);
  full->set_always_show_image(true);
  full->get_style_context()->add_class("diro-outlined");
  ui::setKey(*full, "lite-meditate-full-services");
  full->signal_clicked().connect(sound::DiroOsSoundControls::press(*full, [this] { openFullMeditation(); }));
  items->pack_start(*full, Gtk::PACK_SHRINK);

  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*items);
  ui::setKey(*scroller, "lite-meditate-scroll");
  // The returned handle is kept in a field, so it lives as long as the screen rather than ending
  // with build.
  dragUnfocus_ = ui::unfocusOnDrag(*scroller);
  column->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);

  detail::placeOnLiteBackdrop(*backdrop_, std::move(column), 1120);
  show_all_children();
}

// A community palette wins over the mode's own colours. Without one, the appearance picks between
// the two accents: golden gives 0xFF6DE0C4 when awake and 0xFFE5BE68 otherwise.
ui::Argb DiroLiteMeditate::accent() const {
  if (const dashboard::DiroDashPalette* palette = dashboard::diroCommunityPalette(*this)) return palette->action;
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  return awake ? lookOf(mode_).awakeAccent : lookOf(mode_).accent;
}

// Chooses the header's form from the width just allocated.
void DiroLiteMeditate::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool tablet = detail::liteTablet(*this, allocation.get_width());
  // Switching the header can rearrange widgets, which would ask for a new layout in the middle of
  // this one, so it waits for the idle loop. The screen may be destroyed before then; the ticket
  // is checked first so that header_ is not touched afterwards.
  Glib::signal_idle().connect_once([this, tablet, alive = lifetime_.ticket()] {
    if (alive.holds()) header_->setTablet(tablet);
  });
}

// Colours that depend on the mode, the palette and the appearance.
void DiroLiteMeditate::paint() {
  // Has to run again whenever the mode, palette or appearance changes, since the resulting CSS
  // holds fixed colour values.
  const ui::Argb tint = accent();
  const detail::LiteInk ink = detail::liteInkOf(*this, tint);
  if (const dashboard::DiroDashPalette* palette = dashboard::diroCommunityPalette(*this)) {
    backdrop_->setColours({palette->background, palette->panel, palette->background});
  } else {
    const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
    backdrop_->setColours(awake ? lookOf(mode_).awakeBackdrop : lookOf(mode_).backdrop);
  }
  header_->setInk(ink, tint);
  for (Gtk::Button* button : accentButtons_) ui::setOwnLook(*button, "color: " + ui::cssColor(tint) + ";");
  for (int index = 0; index < 3; ++index) {
    const Mode mode = static_cast<Mode>(index);
    const bool selected = mode == mode_;
    // The mode buttons take the plain accent of the mode they stand for, not `tint`, so the three
    // remain distinguishable under a community palette. The chosen one gets a 0.22 tint of it and
    // a 2 pixel border.
    const ui::Argb colour = lookOf(mode).accent;
    ui::setOwnLook(*modeButtons_[index],
                   "color: " + ui::cssColor(ink.text) + "; background-image: none;"
                   " background-color: " + ui::cssColor(selected ? ui::withOpacity(colour, 0.22) : ink.card) +
                   "; border-radius: 14px; border: " + (selected ? "2px solid " : "1px solid ") +
                   ui::cssColor(selected ? colour : ink.border) + ";");
    auto state = modeButtons_[index]->get_accessible();
    (void)state;
  }
  const std::string card = "background-color: " + ui::cssColor(ink.card) + "; border-radius: 18px; border: 1px solid " +
                           ui::cssColor(ink.border) + "; padding: 14px;";
  ui::setOwnLook(*invitationBox_, card);
  ui::setOwnLook(*verseCard_, card);
  ui::setOwnLook(*totalsBox_, card);
  paintLabel(invitation_, ink.text, " font-weight: 700; letter-spacing: 1px;");
  paintLabel(verseText_, ink.text, " font-size: 16px;");
  paintLabel(verseReference_, ink.muted, " font-style: italic;");
  paintLabel(phaseHintLabel_, ink.text);
  paintLabel(totalsTitle_, ink.text, " font-weight: 800; letter-spacing: 1px;");
  for (Gtk::Label& line : totalLines_) paintLabel(line, ink.text);
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  const dashboard::DiroDashPalette* palette = dashboard::diroCommunityPalette(*this);
  // Outside the awake appearance the error keeps its fixed orange, even under a palette; when
  // awake it takes the palette's action colour, or a fixed one without a palette.
  paintLabel(logError_, awake ? (palette ? palette->action : 0xFFF17351) : 0xFFFF7043);
  ui::setOwnLook(*endButton_, "color: " + ui::cssColor(ink.text) + ";");
  notice_->setColours(ink, tint);
  // The stage gets its accent and ink through refresh, so it would keep the old colours without
  // this call. refresh never calls paint, so the two cannot loop.
  refresh();
}

std::string DiroLiteMeditate::phaseHint() const {
  const std::string s = std::to_string(secondsLeft_);
  switch (phase_) {
    case Phase::idle: return "Begin when your heart is settled.";
    case Phase::inhale:
      return "Breath " + std::to_string(breathNumber_) + " of " + std::to_string(settings_.breaths) + " \u00B7 " + s +
             " seconds";
    case Phase::hold: return "Hold gently \u00B7 " + s + " seconds";
    case Phase::exhale: return "Release the breath gently.";
    case Phase::pray: return "Speak or remain quietly with God \u00B7 " + s + " seconds";
    case Phase::complete: return "Your meditation is complete.";
  }
  return "";
}

// Derives the texts, button states and totals from the fields and may be called at any time after
// build, in any phase. It runs on phase ticks and log changes, so it should stay cheap and must
// not change the session.
void DiroLiteMeditate::refresh() {
  const ModeLook& look = lookOf(mode_);
  header_->setTitle(look.title);
  invitation_.set_text(look.invitation);
  const Verse& verse = look.verses[static_cast<std::size_t>(verseIndex_ % 4)];
  verseText_.set_text(verse.text);
  // The key carries mode and reference, so it changes with the verse shown although the label
  // widget stays the same.
  ui::setKey(verseText_, std::string("lite-meditate-verse-") + look.name + "-" + verse.reference);
  verseReference_.set_text(verse.reference);
  for (int index = 0; index < 3; ++index) {
    auto accessible = modeButtons_[index]->get_accessible();
    // The selected mode is otherwise told apart by colour and border alone; the description gives
    // it to assistive tools in words.
    accessible->set_description(static_cast<Mode>(index) == mode_ ? "selected" : "");
  }
  const std::string hint = phaseHint();
  stage_->show(stageLabelOf(phase_), hint, accent(), detail::liteInkOf(*this, accent()).text);
  phaseHintLabel_.set_text(hint);
  const bool startable = phase_ == Phase::idle || phase_ == Phase::complete;
  // GTK builds a button's label anew at each set_label, and a new image at each icon given:
  // both change here only where they read otherwise.
  const char* mainLabel = phase_ == Phase::idle       ? "READY \u00B7 BEGIN MEDITATION"
                          : phase_ == Phase::complete ? "MEDITATE AGAIN"
                                                      : "MEDITATION IN PROGRESS";
  if (mainButton_->get_label() != mainLabel) mainButton_->set_label(mainLabel);
  const char* mainIcon = phase_ == Phase::idle ? "avatar-default-symbolic" : "content-loading-symbolic";
  auto* image = dynamic_cast<Gtk::Image*>(mainButton_->get_image());
  if (!image || image->property_icon_name().get_value() != mainIcon) {
    mainButton_->set_image_from_icon_name(mainIcon, Gtk::ICON_SIZE_BUTTON);
  }
  mainButton_->set_sensitive(startable);
  endButton_->set_visible(phase_ != Phase::idle);
  const DiroMeditationLog::Totals totals = log_.totals(platform::UtcTime(duration_cast<microseconds>(
      clock_.now().time_since_epoch())));
  // The shorter of the two lists sets the limit, so a different number of totals from the log
  // cannot run past the labels; a label without a total keeps its text.
  for (std::size_t i = 0; i < totalLines_.size() && i < totals.size(); ++i) {
    totalLines_[i].set_text(durationLine(totals[i].first, totals[i].second));
  }
  logError_.set_text(log_.errorText().value_or(""));
  logError_.set_visible(log_.errorText().has_value());
}

// Begins at the first breath. Closing any earlier practice first hands over its time and leaves
// the stopwatch at zero, so the two sessions do not mix.
void DiroLiteMeditate::startMeditation() {
  finishPractice();
  running_ = true;
  // In the background the stopwatch stays off; lifecycleChanged starts it on return because
  // running_ is already set.
  if (foreground_) startStopwatch();
  // Handing time over every ten seconds keeps the unrecorded part short should the program end
  // without running the destructor.
  checkpointTimer_.start(clock_, seconds(10), [this](std::int64_t) { checkpointTime(); });
  phaseTimer_.cancel();
  breathNumber_ = 1;
  beginPhase(Phase::inhale, settings_.inhaleSeconds);
}

// Opens a phase and restarts its one-second timer. A phase of 4 seconds shows 4, 3, 2 and 1 and
// ends on the fourth tick. Since the first tick comes after a second, a length of 0 lasts as long
// as a length of 1.
void DiroLiteMeditate::beginPhase(Phase phase, int seconds) {
  phaseTimer_.cancel();
  phase_ = phase;
  secondsLeft_ = seconds;
  refresh();
  phaseTicksSeen_ = 0;
  phaseTimer_.start(clock_, std::chrono::seconds(1), [this](std::int64_t ticks) {
    // A late firing stands for every second that passed; a new phase restarts the count.
    const platform::PeriodicTimer* timer = &phaseTimer_;
    // `ticks` counts from the timer's start. If it jumps from 2 to 5, phaseTick runs three times,
    // unless a phase ends on the way: the changed generation then stops the loop, and seconds left
    // over from the old phase are not charged to the new one.
    const int generation = phaseGeneration_;
    while (phaseTicksSeen_ < ticks && generation == phaseGeneration_ && timer->active()) {
      ++phaseTicksSeen_;
      phaseTick();
    }
  });
  // The callback reads the generation when it fires, so raising it after the start does not stop
  // the new timer's own ticks; it ends a loop still running for the previous phase.
  ++phaseGeneration_;
}

// Cancels the timer and raises the generation before advancing, so that the catch-up loop ends
// even when the next step is completion and no new timer starts.
void DiroLiteMeditate::phaseTick() {
  if (secondsLeft_ <= 1) {
    phaseTimer_.cancel();
    ++phaseGeneration_;
    advanceAutomaticPhase();
  } else {
    --secondsLeft_;
    refresh();
  }
}

// Picks the phase that follows the current one. With 3 breaths, exhale leads back to inhale after
// breaths 1 and 2, and to prayer after breath 3. Idle and complete have no automatic successor;
// leaving them takes a user action.
void DiroLiteMeditate::advanceAutomaticPhase() {
  switch (phase_) {
    case Phase::inhale: beginPhase(Phase::hold, settings_.holdSeconds); break;
    case Phase::hold: beginPhase(Phase::exhale, settings_.exhaleSeconds); break;
    case Phase::exhale:
      if (breathNumber_ < settings_.breaths) {
        ++breathNumber_;
        beginPhase(Phase::inhale, settings_.inhaleSeconds);
      } else {
        beginPhase(Phase::pray, settings_.prayerSeconds);
      }
      break;
    case Phase::pray:
      // The practice is closed before the phase changes, so the last stretch is handed to the log
      // and no further checkpoints run on the completed screen.
      finishPractice();
      phase_ = Phase::complete;
      secondsLeft_ = 0;
      refresh();
      // Without a sound engine in scope the session completes silently.
      if (sound::DiroOsSoundEngine* engine = sound::DiroOsSoundScope::maybeOf(*this)) {
        engine->emit(sound::DiroOsSoundEvent::prayerCompleted);
      }
      break;
    case Phase::idle:
    case Phase::complete: break;
  }
}

// Ends the time measurement, not the phase; callers set the phase themselves. Stopping comes
// before the checkpoint, since a running stopwatch would be restarted there and leave a remainder
// behind. A second call finds nothing elapsed and records nothing, so callers need not ask whether
// a session runs.
void DiroLiteMeditate::finishPractice() {
  stopStopwatch();
  checkpointTime();
  checkpointTimer_.cancel();
  running_ = false;
}

// Hands over the time since the last checkpoint and starts counting from zero, so no stretch is
// recorded twice. The elapsed time has to be read before the two fields are reset.
void DiroLiteMeditate::checkpointTime() {
  const microseconds elapsed = stopwatchElapsed();
  stopwatchBanked_ = microseconds(0);
  // A running stopwatch goes on from now; a stopped one stays stopped.
  if (stopwatchSince_) stopwatchSince_ = clock_.steadyNow();
  // Happens when the ten-second timer fires in the background, or when nothing was running; an
  // empty stretch would add nothing to the log.
  if (elapsed.count() == 0) return;
  // The length comes from the steady clock, so a change of the system time does not distort it;
  // the wall clock just places the stretch. With 10 seconds elapsed at 12:00:10, the record begins
  // at 12:00:00.
  const platform::UtcTime now(duration_cast<microseconds>(clock_.now().time_since_epoch()));
  // The log outlives the screen: a stretch handed over while closing is still recorded.
  platform::spawn(log_.record(now - elapsed, elapsed), "Recording meditation time");
}

// A repeated call keeps the earlier start, so time already running is not lost.
void DiroLiteMeditate::startStopwatch() {
  if (!stopwatchSince_) stopwatchSince_ = clock_.steadyNow();
}

// Moves the running stretch into the banked time, so several stretches add up until the next
// checkpoint. Does nothing when already stopped.
void DiroLiteMeditate::stopStopwatch() {
  if (!stopwatchSince_) return;
  stopwatchBanked_ += duration_cast<microseconds>(clock_.steadyNow() - *stopwatchSince_);
  stopwatchSince_.reset();
}

// Banked time plus the stretch still running, without changing either: 4 seconds banked and 3
// running give 7.
microseconds DiroLiteMeditate::stopwatchElapsed() const {
  microseconds elapsed = stopwatchBanked_;
  if (stopwatchSince_) elapsed += duration_cast<microseconds>(clock_.steadyNow() - *stopwatchSince_);
  return elapsed;
}

// Any state other than resumed counts as background. Measuring then pauses and the time so far is
// handed over at once, but the phase timer is left alone, so the breathing sequence itself is not
// paused. running_ keeps its value and lets the stopwatch resume on return.
void DiroLiteMeditate::lifecycleChanged(ui::AppLifecycleState state) {
  foreground_ = state == ui::AppLifecycleState::resumed;
  if (foreground_) {
    if (running_) startStopwatch();
  } else {
    stopStopwatch();
    checkpointTime();
  }
}

// Returns to idle from a running session or from the completed screen. The time practised is still
// handed to the log by finishPractice, even though the message speaks of no reward.
void DiroLiteMeditate::endSession() {
  finishPractice();
  phaseTimer_.cancel();
  ++phaseGeneration_;
  phase_ = Phase::idle;
  refresh();
  if (ui::OverlayHost* host = ui::OverlayHost::maybeOf(*this)) {
    host->hideCurrentSnackBar();
    host->showSnackBar({"Meditation ended locally. No reward was recorded.", milliseconds(4000),
                        "lite-meditate-ended"});
  }
}

// Choosing another mode ends a running session, with its time handed over, and returns to idle at
// the first verse. Pressing the current mode changes nothing, so it does not interrupt the
// session. paint is enough at the end because it refreshes too.
void DiroLiteMeditate::selectMode(Mode mode) {
  if (mode == mode_) return;
  finishPractice();
  mode_ = mode;
  verseIndex_ = 0;
  phase_ = Phase::idle;
  phaseTimer_.cancel();
  ++phaseGeneration_;
  paint();
}

void DiroLiteMeditate::nextVerse() {
  verseIndex_ = (verseIndex_ + 1) % 4;
  refresh();
}

// The workspace starts from notes_ and hands lists back through the callback. It may call after
// this screen is gone, so the ticket is checked before notes_ is written.
void DiroLiteMeditate::openNotes() {
  auto workspace = std::make_unique<detail::MeditationNotesWorkspace>(
      notes_, accent(), [this, alive = lifetime_.ticket()](std::vector<std::string> notes) {
        if (alive.holds()) notes_ = std::move(notes);
      });
  (void)ui::Navigator::of(*this).push(
      std::make_shared<ui::PageRoute>(std::move(workspace), ui::RouteSettings{"lite-meditate-notes"}));
}

void DiroLiteMeditate::openSettings() {
  // The sliders write straight into settings_, which a running session reads at each change of
  // phase and in its hints, so the sheet stays closed until the session is over.
  if (phase_ != Phase::idle && phase_ != Phase::complete) return;
  struct Row {
    const char* label;
    // A pointer to the setting's field lets one loop build a row for each setting, reading and
    // writing through `settings_.*row.setting`.
    int DiroLiteMeditationSettings::*setting;
    int minimum;
    int maximum;
    const char* unit;
    const char* key;
  };
  static const Row kRows[] = {
      {"Breaths", &DiroLiteMeditationSettings::breaths, 1, 12, "breaths", "lite-meditate-setting-breaths"},
      {"Breathe in", &DiroLiteMeditationSettings::inhaleSeconds, 2, 12, "seconds", "lite-meditate-setting-inhale"},
      {"Hold", &DiroLiteMeditationSettings::holdSeconds, 0, 12, "seconds", "lite-meditate-setting-hold"},
      {"Breathe out", &DiroLiteMeditationSettings::exhaleSeconds, 2, 16, "seconds", "lite-meditate-setting-exhale"},
      {"Prayer", &DiroLiteMeditationSettings::prayerSeconds, 10, 300, "seconds", "lite-meditate-setting-prayer"},
  };
  const ui::Argb tint = accent();
  const dashboard::DiroDashPalette* palette = dashboard::diroCommunityPalette(*this);
  auto sheet = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  sheet->set_border_width(20);
  ui::setOwnLook(*sheet, "background-color: " + ui::cssColor(palette ? palette->surface : 0xFF10131C) + ";");
  const ui::Argb ink = palette ? palette->ink : 0xFFF4EEDC;
  auto* title = Gtk::make_managed<Gtk::Label>("MEDITATION SETTINGS");
  paintLabel(*title, ink, " font-weight: 800; letter-spacing: 1px;");
  sheet->pack_start(*title, Gtk::PACK_SHRINK);
  for (const Row& row : kRows) {
    auto* line = Gtk::make_managed<Gtk::Label>();
    line->set_xalign(0);
    ui::setKey(*line, std::string(row.key) + "-line");
    paintLabel(*line, ink, " font-feature-settings: \"tnum\";");
    // Copies the row and the label pointer, because the slider's handler calls it long after this
    // loop has ended.
    const auto describe = [row, line, this] {
      line->set_text(std::string(row.label) + " \u00B7 " + std::to_string(settings_.*row.setting) + " " + row.unit);
    };
    describe();
    auto* slider = Gtk::make_managed<Gtk::Scale>(Gtk::ORIENTATION_HORIZONTAL);
    // The range has to come before the value, which GTK clamps to it; the value in turn is set
    // before the handler is connected, so filling the slider does not count as a move.
    slider->set_range(row.minimum, row.maximum);
    slider->set_increments(1, 1);
    slider->set_digits(0);
    slider->set_round_digits(0);
    slider->set_value(settings_.*row.setting);
    ui::setKey(*slider, row.key);
    ui::setOwnLook(*slider, "color: " + ui::cssColor(tint) + ";");
    auto moved = sound::DiroOsSoundControls::slider(*slider, [this, row, describe](double value) {
      // Rounds rather than truncates, so a value such as 6.9999 becomes 7 and not 6. The setting
      // changes at once, so closing the sheet without the save button keeps it as well.
      settings_.*row.setting = static_cast<int>(std::lround(value));
      describe();
    });
    slider->signal_value_changed().connect([slider, moved] { moved(slider->get_value()); });
    sheet->pack_start(*line, Gtk::PACK_SHRINK);
    sheet->pack_start(*slider, Gtk::PACK_SHRINK);
  }
  auto* save = Gtk::make_managed<Gtk::Button>("SAVE SETTINGS");
  save->get_style_context()->add_class("diro-filled");
  ui::setKey(*save, "lite-meditate-save-settings");
  // No press sound here; the values were taken as they moved.
  save->signal_clicked().connect([this, save] {
    // Brings the screen's texts in line with the new settings; the sheet is then popped through
    // the navigator found from the button inside it.
    refresh();
    ui::Navigator::of(*save).pop();
  });
  sheet->pack_start(*save, Gtk::PACK_SHRINK);
  (void)ui::showModalBottomSheet(*this, std::move(sheet),
                                 {.key = "lite-meditate-settings-sheet", .isScrollControlled = true});
}

// Shows an information sheet and touches neither phase nor timers, so a running session goes on
// beneath it.
void DiroLiteMeditate::openFullMeditation() {
  const ui::Argb tint = accent();
  const dashboard::DiroDashPalette* palette = dashboard::diroCommunityPalette(*this);
  // Without a palette this sheet uses the same fixed dark surface and light ink as the settings
  // sheet, whatever the mode or appearance.
  const ui::Argb ink = palette ? palette->ink : 0xFFF4EEDC;
  auto sheet = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  sheet->set_border_width(24);
  ui::setOwnLook(*sheet, "background-color: " + ui::cssColor(palette ? palette->surface : 0xFF10131C) + ";");
  auto* badge = Gtk::make_managed<Gtk::Image>();
  badge->set_from_icon_name("audio-volume-muted-symbolic", Gtk::ICON_SIZE_DIALOG);
  ui::setOwnLook(*badge, "color: " + ui::cssColor(tint) + "; background-color: " +
                             ui::cssColor(ui::withOpacity(tint, 0.18)) + "; border-radius: 999px; padding: 16px;");
  badge->set_halign(Gtk::ALIGN_CENTER);
  sheet->pack_start(*badge, Gtk::PACK_SHRINK);
  auto* title = Gtk::make_managed<Gtk::Label>("Guided meditation is resting");
  paintLabel(*title, ink, " font-weight: 800; font-size: 18px;");
  ui::setKey(*title, "lite-unavailable-title");
  sheet->pack_start(*title, Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Label>(
      "Guided voice, background music, precise timers, preferences, Rizudiruvu scheduling, and ring rewards "
      "need verified native connections. Prayer remains fully available at your own pace.");
  text->set_line_wrap(true);
  text->set_justify(Gtk::JUSTIFY_CENTER);
  paintLabel(*text, ink);
  sheet->pack_start(*text, Gtk::PACK_SHRINK);
  auto* close = Gtk::make_managed<Gtk::Button>("RETURN SAFELY");
  close->get_style_context()->add_class("diro-filled");
  ui::setKey(*close, "lite-unavailable-close");
  close->signal_clicked().connect([close] { ui::Navigator::of(*close).pop(); });
  sheet->pack_start(*close, Gtk::PACK_SHRINK);
  (void)ui::showModalBottomSheet(*this, std::move(sheet),
                                 {.key = "lite-unavailable-sheet", .showDragHandle = true,
                                  .isScrollControlled = true, .barrierColor = Gdk::RGBA("rgba(0,0,0,0.87)")});
}

}  // namespace diro::church
