/*
 * Shows the radio station with its status, a note and one play or pause button, and keeps them in
 * step with the controller it is given. Constructing the screen may start playback, but the
 * widgets wait until it is anchored in a window, because the tablet layout, theme and presentation
 * are looked up from the widget itself. build runs once and makes the parts; refresh fills them
 * from the controller on each reported change and each anchoring.
 */
#include <diro/sound/radio_screen.h>

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/max_size_box.h>
#include <diro/ui/own_look.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

namespace diro::sound {
namespace {

using Radio = DiroRadioController;

bool isTablet(const Gtk::Widget& screen) { return dashboard::diroIsTablet(screen); }

// The icon that says what the radio does (the refined presentation); the radio icon otherwise.
std::string iconFor(const Radio& radio, bool refined) {
  if (!refined) return "audio-x-generic-symbolic";
  // The call is checked before the status, so a call shows its icon whatever the status says. A
  // status not listed below falls through to the radio icon.
  if (radio.callBusy()) return "call-stop-symbolic";
  const std::string& status = radio.status();
  if (status == Radio::kPlaying) return "audio-volume-high-symbolic";
  if (status == Radio::kPaused) return "media-playback-pause-symbolic";
  if (status == Radio::kConnecting || status == Radio::kReconnecting) return "view-refresh-symbolic";
  return "audio-x-generic-symbolic";
}

// Handed to the responsive chrome as a callback that wraps a slot; the backdrop is managed, so the
// container that takes it will own it.
Gtk::Widget* onBackdrop(Gtk::Container& slot) {
  auto* backdrop = Gtk::make_managed<dashboard::DiroDashBackdrop>();
  backdrop->add(slot);
  return backdrop;
}

}  // namespace

DiroRadioScreen::DiroRadioScreen(DiroRadioController& controller)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), controller_(controller) {
  set_name("native-radio-screen");
  get_style_context()->add_class("diro-scaffold");
  // The screen starts the radio only when nothing has started it before (nor a call paused it).
  if (!controller_.autoStartUsed()) platform::spawn(controller_.play(), "Starting the radio");
  // A change can arrive before the widgets exist; refresh then returns at once, and the anchoring
  // callback below catches up by calling it after build.
  changes_ = controller_.listen([this] { refresh(); });
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    // chrome_ doubles as the mark that the screen is built, so anchoring it again refreshes the
    // existing parts instead of packing a second set.
    if (!chrome_) build();
    refresh();
  });
}

DiroRadioScreen::~DiroRadioScreen() { sized_.disconnect(); }

void DiroRadioScreen::build() {
  auto* title = Gtk::make_managed<Gtk::Label>("Orvonix Radio");
  auto* bar = Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = title});
  pack_start(*bar, Gtk::PACK_SHRINK);

  // Read once for the whole build, so that the title's look, the extra surface and the chrome
  // agree with each other.
  const bool tablet = isTablet(*this);
  auto block = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  block->set_border_width(28);
  iconSlot_ = Gtk::make_managed<Gtk::Box>();
  iconSlot_->set_halign(Gtk::ALIGN_CENTER);
  block->pack_start(*iconSlot_, Gtk::PACK_SHRINK);
  auto* name = Gtk::make_managed<Gtk::Label>("Orvonix Radio");
  name->set_name("native-radio-title");
  if (tablet) {
    const ui::Argb ink = dashboard::diroCommunityInk(*this, 0xFF1B1B1F);
    ui::setOwnLook(*name, "color: " + ui::cssColor(ink) + "; font-family: \"Libre Caslon Display\", serif; font-size: 34px;");
  } else {
    name->get_style_context()->add_class("diro-headline-small");
  }
  block->pack_start(*name, Gtk::PACK_SHRINK);
  status_ = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*status_, "native-radio-status");
  status_->get_style_context()->add_class("diro-title-medium");
  // A live region: assistive technology reads every change of the sentence out.
  if (auto accessible = status_->get_accessible()) accessible->set_role(Atk::ROLE_NOTIFICATION);
  block->pack_start(*status_, Gtk::PACK_SHRINK);
  note_ = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*note_, "native-radio-note");
  note_->set_line_wrap(true);
  note_->set_justify(Gtk::JUSTIFY_CENTER);
  note_->set_max_width_chars(40);
  note_->get_style_context()->add_class("diro-body-medium");
  // Leaves the note's visibility to refresh, which shows it when it has text; show_all_children at
  // the end of build passes over it.
  note_->set_no_show_all(true);
  block->pack_start(*note_, Gtk::PACK_SHRINK);
  button_ = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*button_, "native-radio-toggle");
  button_->get_style_context()->add_class("diro-filled");
  // GTK can hide a button's image beside its label, depending on a setting; this keeps the play or
  // pause symbol in view.
  button_->set_always_show_image(true);
  button_->set_halign(Gtk::ALIGN_CENTER);
  button_->signal_clicked().connect(DiroOsSoundControls::press(*button_, [this] {
    // playing() is asked at the moment of the press, so one handler serves both directions and
    // follows the controller, not the label last drawn.
    platform::spawn(controller_.playing() ? controller_.pause() : controller_.play(), "The radio button");
  }));
  block->pack_start(*button_, Gtk::PACK_SHRINK);

  // Centred and scrollable; on a tablet the station block sits on a surface of its own.
  std::unique_ptr<Gtk::Widget> station = std::move(block);
  if (tablet) {
    auto surface = std::make_unique<dashboard::DiroDashSurface>(
        dashboard::DiroDashSurface::Options{.borderRadius = dashboard::CornerRadii::all(28)});
    // release gives up the pointer just as manage hands it to the container, so the block is never
    // owned twice; station is then free to take the surface around it.
    surface->add(*Gtk::manage(station.release()));
    station = std::move(surface);
  }
  auto* width = Gtk::make_managed<ui::MaxSizeBox>(720.0, std::nullopt);
  width->add(*Gtk::manage(station.release()));
  width->set_valign(Gtk::ALIGN_CENTER);
  width->set_margin_start(16);
  width->set_margin_end(16);
  auto scroll = std::make_unique<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->add(*width);
  chrome_ = Gtk::make_managed<dashboard::DiroDashResponsiveChrome>(tablet, std::move(scroll), onBackdrop);
  pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

void DiroRadioScreen::refresh() {
  if (!button_) return;
  const bool refined = page_services::DiroAppearanceScope::usesRefinedPresentation(*this);
  const std::string icon = iconFor(controller_, refined);
  // The icon is remade when its name changes, so a refresh for another reason leaves it alone. It
  // is created after build has called show_all_children and therefore needs its own show.
  if (icon != shownIcon_) {
    ui::removeAndDestroyChildren(*iconSlot_);
    ui::Argb primary = ui::Theme::of(*this).colorScheme.primary;
    // The top byte is the alpha: 0x00000000 shifted by 24 gives 0, a fully transparent colour that
    // would make the icon invisible, so an opaque one replaces it.
    if ((primary >> 24) == 0) primary = 0xFF3949AB;  // no theme in scope
    auto* image = Gtk::make_managed<ui::TintedIcon>(icon, isTablet(*this) ? 104 : 80, primary);
    ui::setKey(*image, "native-radio-icon");
    iconSlot_->pack_start(*image, Gtk::PACK_SHRINK);
    image->show();
    shownIcon_ = icon;
  }
  status_->set_text(controller_.status());
  std::string note;
  // A call outranks reconnecting: if both hold, the phone call sentence is shown. Outside the
  // refined presentation the note stays empty and its label hidden.
  if (refined && controller_.callBusy()) {
    note = "Playback is unavailable during your phone call.";
  } else if (refined && controller_.status() == Radio::kReconnecting) {
    note = "The station is reconnecting automatically. You can pause while waiting.";
  }
  note_->set_text(note);
  note_->set_visible(!note.empty());
  const bool playing = controller_.playing();
  button_->set_label(playing ? "Pause" : "Play");
  button_->set_image(*Gtk::make_managed<Gtk::Image>(playing ? "media-playback-pause-symbolic" : "media-playback-start-symbolic",
                                                    Gtk::ICON_SIZE_BUTTON));
  if (refined) button_->set_size_request(112, 56);
  button_->set_sensitive(!controller_.callBusy());
}

}  // namespace diro::sound
