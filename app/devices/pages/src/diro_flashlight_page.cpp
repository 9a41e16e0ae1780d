/*
 * Builds a page with a power button, a state label, a brightness slider and a message line, and
 * keeps them in step with a flashlight controller. Clicks and slider moves go to the controller as
 * spawned tasks, and what they bring about comes back through changed(), which rewrites the
 * widgets from the controller's state. A switch between phone and tablet layout is noticed during
 * size allocation but carried out later by applyLook(), which ends in changed() because the
 * colours depend on the layout too.
 */
#include <diro/devices/pages/diro_flashlight_page.h>

#include "soft_glow.h"
#include "utility_button_finish.h"

#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_palette.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/color.h>
#include <diro/ui/animation_controller.h>
#include <diro/ui/painting.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/theme_host.h>

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>

#include <cmath>

namespace diro::devices {
namespace {

constexpr int kPowerIcon = 112;
constexpr int kColumnWidth = 520;
constexpr int kTabletMaxWidth = 700;
constexpr int kTabletMaxHeight = 820;
constexpr ui::Argb kOnColour = 0xFFFFE082;
constexpr ui::Argb kOffIcon = 0xFF607D8B;  // blue-grey
// Equals half of 112 + 4 * 20 = 192, the icon with its own margins and the button's, so around a
// halo of that size the glow is a circle.
constexpr double kHaloRadius = 96;

// Rounds instead of truncating: 0.29 * 100 comes out just under 29 in floating point, and a bare
// cast would show 28.
std::string percent(double level) { return std::to_string(static_cast<int>(std::lround(level * 100))); }

}  // namespace

// The circle around the power button: filled with the on-colour and glowing while the LED is
// lit, clear while it is off; the change runs over 180 ms.
class DiroFlashlightHalo : public Gtk::Box {
 public:
  DiroFlashlightHalo() : glow_(*this, kChange, kChange, [this] { queue_draw(); }) {}

  // A new colour needs a redraw but no new clip, since the reach depends on blur and spread alone.
  void setColour(ui::Argb colour) {
    if (colour == colour_) return;
    colour_ = colour;
    queue_draw();
  }
  // Repeated calls with the same state end here, so the page may call this on each change without
  // restarting a running fade.
  void setLit(bool lit) {
    if (lit == lit_) return;
    lit_ = lit;
    fadeGlow(glow_, lit_);
  }
  bool lit() const { return lit_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override {
    Gtk::Box::on_size_allocate(allocation);
    // Blur 54 and spread 12 give a reach of 67, so a halo 200 pixels wide gets a clip 334 wide.
    // The clip is set whether the halo is lit or not, and a fade needs no new layout.
    const int reach = softGlowReach(glowOf());
    set_clip(Gtk::Allocation(allocation.get_x() - reach, allocation.get_y() - reach,
                             allocation.get_width() + 2 * reach, allocation.get_height() + 2 * reach));
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double amount = glow_.value();
    const double width = get_allocated_width();
    const double height = get_allocated_height();
    if (amount > 0) {
      paintSoftGlow(cr, width, height, glowOf(), amount);
      ui::setSource(cr, ui::withOpacity(colour_, 0.2 * amount));
      // The smaller side sets the radius, so the disc stays a circle within the box even when the
      // allocation is not square.
      cr->arc(width / 2, height / 2, std::min(width, height) / 2, 0, 2 * M_PI);
      cr->fill();
    }
    return Gtk::Box::on_draw(cr);
  }

 private:
  static constexpr std::chrono::milliseconds kChange{180};
  SoftGlow glowOf() const {
    return SoftGlow{.colour = ui::withOpacity(colour_, 0.45), .blur = 54, .spread = 12, .radius = kHaloRadius};
  }

  ui::Argb colour_ = kOnColour;
  bool lit_ = false;
  ui::AnimationController glow_;
};

// A null driver selects the Linux one. The order at the end matters: the widgets exist before the
// listener and the first changed() write to them, and the listener is in place before initialize()
// starts, so what the search for the LED reports is not missed.
DiroFlashlightPage::DiroFlashlightPage(std::string title, std::shared_ptr<DiroFlashlightDriver> driver)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(DiroFlashlightController::create(driver ? std::move(driver) : DiroLinuxFlashlightDriver::create())) {
  ui::setKey(*this, "flashlight-page");
  auto* titleLabel = Gtk::make_managed<Gtk::Label>(title);
  titleLabel->set_xalign(0);
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = titleLabel}),
             Gtk::PACK_SHRINK);

  // Held by a unique_ptr until it is moved into the chrome below; the widgets packed inside are
  // managed and go with it.
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  column->set_halign(Gtk::ALIGN_CENTER);
  column->set_valign(Gtk::ALIGN_CENTER);
  column->set_vexpand(true);
  column->set_size_request(std::min(kColumnWidth, 328), -1);
  column->set_margin_start(16);
  column->set_margin_end(16);

  halo_ = Gtk::make_managed<DiroFlashlightHalo>();
  halo_->set_halign(Gtk::ALIGN_CENTER);
  // Starts with the phone finish; applyLook() replaces it with the one for the actual layout.
  power_ = Gtk::make_managed<ui::FinishedButton>(utilityButtonFinish(*this, false));
  ui::setKey(*power_, "flashlight-power");
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("display-brightness-symbolic", Gtk::ICON_SIZE_DIALOG);
  icon->set_pixel_size(kPowerIcon);
  icon->set_margin_start(20);
  icon->set_margin_end(20);
  icon->set_margin_top(20);
  icon->set_margin_bottom(20);
  power_->add(*icon);
  power_->set_margin_start(20);
  power_->set_margin_end(20);
  power_->set_margin_top(20);
  power_->set_margin_bottom(20);
  // The click asks for a toggle and changes nothing on the page itself. Halo, icon colour and
  // label follow in changed(), so they show the state the controller has and not the one hoped
  // for.
  power_->signal_clicked().connect(sound::DiroOsSoundControls::press(*power_, [this] {
    platform::spawn(controller_->toggle(), "Switching the flashlight");
  }));
  halo_->add(*power_);
  column->pack_start(*halo_, Gtk::PACK_SHRINK);

  state_ = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*state_, "flashlight-state");
  state_->set_margin_top(20);
  state_->get_accessible()->set_role(Atk::ROLE_HEADING);
  ui::setOwnLook(*state_, "font-size: 24px; font-weight: 700;");
  column->pack_start(*state_, Gtk::PACK_SHRINK);

  brightness_ = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*brightness_, "flashlight-level");
  brightness_->set_margin_top(24);
  column->pack_start(*brightness_, Gtk::PACK_SHRINK);

  // The lower bound of 0.1 keeps the slider from asking for level 0. GTK limits the value to the
  // upper bound minus the page size, so the page size of 0 is what lets it reach 1.0.
  slider_ = Gtk::make_managed<Gtk::Scale>(Gtk::Adjustment::create(0.5, 0.1, 1.0, 0.1, 0.1, 0), Gtk::ORIENTATION_HORIZONTAL);
  ui::setKey(*slider_, "flashlight-brightness");
  // Named by the line above it; its value is read as a percentage.
  slider_->get_accessible()->set_name("Brightness");
  slider_->set_draw_value(false);
  slider_->set_digits(1);
  slider_->set_round_digits(1);
  const auto moved = sound::DiroOsSoundControls::slider(*slider_, [this](double value) {
    platform::spawn(controller_->setLevel(value), "Setting the flashlight's brightness");
  });
  slider_->signal_value_changed().connect([this, moved] {
    // changed() moves the slider as well; without this check the controller's own level would be
    // sent back to it as a request.
    if (settingSlider_) return;
    // Steps of a tenth, as the slider's nine divisions.
    const double value = std::round(slider_->get_value() * 10) / 10;
    // A slider value of 0.68 has become 0.7 by now, so the spoken text says 70 percent and the
    // controller is asked for the same 0.7.
    slider_->get_accessible()->set_description(percent(value) + " percent");
    moved(value);
  });
  column->pack_start(*slider_, Gtk::PACK_SHRINK);

  message_ = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*message_, "flashlight-message");
  message_->set_margin_top(16);
  message_->set_line_wrap(true);
  message_->set_justify(Gtk::JUSTIFY_CENTER);
  column->pack_start(*message_, Gtk::PACK_SHRINK);

  auto* note = Gtk::make_managed<Gtk::Label>(
      "Brightness below 100% uses rapid, bounded pulsing because the PinePhone LED supports on and off only.");
  note->set_margin_top(12);
  note->set_line_wrap(true);
  note->set_justify(Gtk::JUSTIFY_CENTER);
  column->pack_start(*note, Gtk::PACK_SHRINK);

  chrome_ = Gtk::make_managed<dashboard::DiroDashResponsiveChrome>(false, std::move(body), [](Gtk::Container& slot) {
    return dashboard::diroDashTabletCard(slot, kTabletMaxWidth, kTabletMaxHeight, "flashlight-card");
  });
  pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // The sentence takes the error colour of the theme the page is placed under.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { applyLook(); });
  changes_ = controller_->listen([this] { changed(); });
  changed();
  platform::spawn(controller_->initialize(), "Finding the flashlight");
}

// The deferred look and the subscription both call into the page, so they are ended before the
// controller is disposed; a change it reports while shutting down then finds no listener here.
DiroFlashlightPage::~DiroFlashlightPage() {
  pendingLook_.cancel();
  changes_ = {};
  controller_->dispose();
}

bool DiroFlashlightPage::haloLit() const { return halo_->lit(); }

// Runs on each allocation, so it must be cheap and must not ask twice: it acts when the layout
// differs from the one last applied and no request is waiting.
void DiroFlashlightPage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  if (dashboard::diroIsTablet(*this) == tablet_ || pendingLook_.pending()) return;
  // The tree may not change while GTK lays the page out: change it right after.
  pendingLook_.ask();
}

// tablet_ has to be set first, because the finish and the colours chosen in changed() are picked
// by it.
void DiroFlashlightPage::applyLook() {
  tablet_ = dashboard::diroIsTablet(*this);
  chrome_->setTablet(tablet_);
  ui::setOwnLook(*message_, "color: " + ui::cssColor(ui::Theme::of(*this).colorScheme.error) + ";");
  power_->setFinish(utilityButtonFinish(*this, tablet_));
  changed();
}

// Writes the widgets from the controller's current state and keeps no history, so it can run as
// often as needed and in any order with applyLook().
void DiroFlashlightPage::changed() {
  const DiroFlashlightController& c = *controller_;
  const bool usable = c.ready() && c.available();
  // Until the controller is ready and has found an LED, both the button and the slider stay
  // insensitive.
  power_->set_sensitive(usable);
  power_->set_tooltip_text(c.isOn() ? "Turn flashlight off" : "Turn flashlight on");
  power_->get_accessible()->set_name(c.isOn() ? "Turn flashlight off" : "Turn flashlight on");
  // The palette's accent and muted colour in the tablet layout, fixed colours on a phone.
  const ui::Argb on = tablet_ ? dashboard::diroCommunityAccent(*this, kOnColour) : kOnColour;
  const ui::Argb off = tablet_ ? dashboard::diroCommunityMuted(*this, kOffIcon) : kOffIcon;
  halo_->setColour(on);
  halo_->setLit(c.isOn());
  // The icon is symbolic, so GTK paints it in the button's text colour; setting that colour
  // recolours the icon.
  ui::setOwnLook(*power_, "color: " + ui::cssColor(c.isOn() ? on : off) + ";");
  state_->set_text(c.isOn() ? "ON" : "OFF");
  brightness_->set_text("Brightness " + percent(c.level()) + "%");
  // set_value() emits its signal before it returns, so raising the flag around this one call is
  // enough to hold the handler back.
  settingSlider_ = true;
  slider_->set_value(c.level());
  settingSlider_ = false;
  slider_->set_sensitive(usable);
  // The slider's handler returned early under the flag, so the spoken value is written here
  // instead.
  slider_->get_accessible()->set_description(percent(c.level()) + " percent");
  message_->set_text(c.message().value_or(""));
  // Hidden when there is no message, so its top margin leaves no gap. This also undoes the
  // constructor's show_all_children() for an empty message.
  message_->set_visible(c.message().has_value());
}

}  // namespace diro::devices
