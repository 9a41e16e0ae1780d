// What the native media player page shows: the column of controls around the viewport, its
// tablet form on the dashboard backdrop, and the status line or panel.

#include <diro/media/pages/native_media_player_screen.h>

#include "native_media_state.h"
#include "tube_controls.h"

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/wrap.h>
#include <diro/ui/widget_tree.h>

#include <atkmm/object.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <cmath>

namespace diro::media {
namespace {

// The surface's backdrop: video is shown on black, whatever the theme.
constexpr ui::Argb kViewportColor = 0xFF000000;
// The top byte is the alpha: 0x8A is 138 of 255, so the note is white at about 54 % over the
// opaque black.
constexpr ui::Argb kViewportIconColor = 0x8AFFFFFF;
constexpr int kGap = 12;

// The status panel's colours: the dashboard palette's where one is in scope, else the fixed
// ones of the awake and the dream appearance.
struct PanelColors {
  // panelColors() fills these by position, and all five have the same type: a changed order would
  // still compile and swap the colours.
  ui::Argb fill, border, ink, caption, icon;
};

// The first match wins: a dashboard palette in scope overrides the appearance, and the awake set
// is tried before the dream one.
PanelColors panelColors(const Gtk::Widget& page) {
  if (const dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(page)) {
    const dashboard::DiroDashPalette& palette = presentation->palette();
    return {palette.panel, palette.border, palette.ink, palette.muted, palette.accent};
  }
  // Both fixed borders are translucent: 0x33 gives black at 20 %, 0x40 in the dream set gives
  // white at about 25 %.
  if (page_services::DiroAppearanceScope::isAwake(page)) {
    return {0xFFF6F2E8, 0x33000000, 0xFF1F1B16, 0xFF5B5346, 0xFF7A5C12};
  }
  return {0xFF1E2233, 0x40FFFFFF, 0xFFF2EEE6, 0xFFC9C2B4, 0xFFD8B560};
}

// Wraps the column's slot for the tablet form: slot in rounded surface, surface in backdrop.
// build() hands this function to the responsive chrome. Both new widgets are managed, so the
// returned backdrop belongs to the container it is added to.
Gtk::Widget* onTabletSurface(Gtk::Container& slot) {
  auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(
      dashboard::DiroDashSurface::Options{.borderRadius = dashboard::CornerRadii::all(24)});
  surface->add(slot);
  surface->set_margin_start(24);
  surface->set_margin_end(24);
  surface->set_margin_top(24);
  surface->set_margin_bottom(24);
  auto* backdrop = Gtk::make_managed<dashboard::DiroDashBackdrop>();
  backdrop->add(*surface);
  return backdrop;
}

// refresh() calls this on every state change, so the label is only set when its text differs.
void setButton(Gtk::Button& button, const char* label, const char* icon) {
  if (button.get_label() != label) button.set_label(label);
  button.set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
}

}  // namespace

// Creates the widgets once; refresh() fills in what changes. Stream mode gets no choose button,
// slider or forward button, which is why refresh() tests those three pointers before it uses them.
void DiroNativeMediaPlayerScreen::build() {
  auto* heading = Gtk::make_managed<Gtk::Label>(options_.title);
  heading->get_style_context()->add_class("diro-app-bar-title");
  heading->set_ellipsize(Pango::ELLIPSIZE_END);
  ui::setKey(*heading, "media-player-title");
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = heading}),
             Gtk::PACK_SHRINK);

  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  column->set_border_width(16);
  if (!streamMode()) {
    choose_ = &tubeButton("Open media", "folder-open-symbolic", "diro-filled", "media-choose");
    choose_->set_halign(Gtk::ALIGN_CENTER);
    choose_->signal_clicked().connect(sound::DiroOsSoundControls::press(
        *choose_, [this] { lifetime_.spawn(chooseMedia(), "Choosing media"); }));
    column->pack_start(*choose_, Gtk::PACK_SHRINK);
  }
  auto* viewport = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = kViewportColor});
  ui::setKey(*viewport, "media-viewport");
  auto* note = Gtk::make_managed<ui::TintedIcon>("audio-x-generic-symbolic", 64, kViewportIconColor);
  note->set_halign(Gtk::ALIGN_CENTER);
  note->set_valign(Gtk::ALIGN_CENTER);
  viewport->add(*note);
  // In stream mode nothing stands above the viewport, so the gap would only add to the column's
  // border.
  viewport->set_margin_top(streamMode() ? 0 : kGap);
  viewport_ = viewport;
  column->pack_start(*viewport, Gtk::PACK_EXPAND_WIDGET);

  spinner_ = Gtk::make_managed<Gtk::Spinner>();
  spinner_->set_size_request(20, 20);
  spinner_->set_margin_top(kGap);
  spinner_->set_halign(Gtk::ALIGN_CENTER);
  // Keeps the show_all_children() at the end from revealing an idle spinner; refresh() alone
  // decides when it is seen.
  spinner_->set_no_show_all(true);
  ui::setKey(*spinner_, "media-busy");
  column->pack_start(*spinner_, Gtk::PACK_SHRINK);

  // The slot keeps its place in the column while refreshStatus() swaps the plain line and the
  // panel inside it.
  statusSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  statusSlot_->set_margin_top(kGap);
  column->pack_start(*statusSlot_, Gtk::PACK_SHRINK);

  if (!streamMode()) {
    slider_ = Gtk::make_managed<Gtk::Scale>(Gtk::ORIENTATION_HORIZONTAL);
    slider_->set_draw_value(false);
    // The length is not known yet; refresh() replaces this range once a duration arrives.
    slider_->set_range(0, 1);
    ui::setKey(*slider_, "media-seek");
    // Connected ahead of the scale's own handler, so the result decides whether the knob moves:
    // true swallows the change, false lets the scale follow.
    slider_->signal_change_value().connect(
        [this](Gtk::ScrollType, double value) {
          if (state_->duration <= 0 || state_->busy) return true;
          // The value of a drag may lie beyond the range: with a duration of 90, a value of 97.5
          // is passed on as 90.
          sliderMoved(std::clamp(value, 0.0, state_->duration));
          return false;
        },
        false);
    // Also runs before the scale's own handler; returning false lets the scale finish its drag.
    slider_->signal_button_release_event().connect(
        [this](GdkEventButton*) {
          sliderReleased();
          return false;
        },
        false);
    column->pack_start(*slider_, Gtk::PACK_SHRINK);
  }
  // Has to come before the column is moved into the chrome below, after which the pointer is
  // empty.
  buildButtons(*column);

  chrome_ = Gtk::make_managed<dashboard::DiroDashResponsiveChrome>(false, std::move(column), onTabletSurface);
  pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

void DiroNativeMediaPlayerScreen::buildButtons(Gtk::Box& column) {
  auto* buttons = Gtk::make_managed<ui::Wrap>(
      ui::WrapOptions{.spacing = 10, .runSpacing = 10, .alignment = ui::WrapAlignment::center});
  buttons->set_margin_top(kGap);
  // Builds one button and returns it for the member that keeps it. The id becomes part of the key:
  // "stop" gives "media-stop".
  auto add = [&](const char* label, const char* icon, const char* id, std::function<void()> action) {
    Gtk::Button& button = tubeButton(label, icon, "diro-filled", std::string("media-") + id);
    button.set_size_request(116, 60);
    button.signal_clicked().connect(sound::DiroOsSoundControls::press(button, std::move(action)));
    buttons->add(button);
    return &button;
  };
  playPause_ = add("Play", "media-playback-start-symbolic", "play-pause", [this] { playPause(); });
  stop_ = add("Stop", "media-playback-stop-symbolic", "stop", [this] { stop(); });
  if (!streamMode()) forward_ = add("Forward 15s", "media-seek-forward-symbolic", "forward", [this] { forward(); });
  column.pack_start(*buttons, Gtk::PACK_SHRINK);
}

// Copies the shared state into the widgets. It may run any number of times, since it sets values
// and does not add to them.
void DiroNativeMediaPlayerScreen::refresh() {
  // Before buildButtons() has run there is nothing to update.
  if (!playPause_) return;
  const bool tablet = dashboard::diroIsTablet(*this);
  // Only a real change of form rebuilds the chrome; the viewport's corners change with it. The
  // cast holds because build() stores a DecoratedBox in `viewport_`.
  if (chrome_ && chrome_->tablet() != tablet) {
    chrome_->setTablet(tablet);
    static_cast<ui::DecoratedBox*>(viewport_)->setDecoration(
        ui::BoxDecoration{.color = kViewportColor, .borderRadius = tablet ? 20.0 : 0.0});
  }
  const NativeMediaPlayerState& state = *state_;
  refreshStatus();
  spinner_->set_visible(state.busy);
  if (state.busy) {
    spinner_->start();
  } else {
    spinner_->stop();
  }
  const bool hasPath = path_.has_value();
  if (choose_) choose_->set_sensitive(!state.busy);
  if (state.playing) {
    setButton(*playPause_, "Pause", "media-playback-pause-symbolic");
  } else {
    setButton(*playPause_, "Play", "media-playback-start-symbolic");
  }
  // Play needs an idle page and the account it was opened for. A stream always has something to
  // play, while file mode needs a chosen path first.
  playPause_->set_sensitive(!state.busy && state.accountCurrent() && (streamMode() || hasPath));
  // Outside video mode Stop stays enabled even while busy, so that a start still loading can be
  // given up and a stuck player tried again.
  stop_->set_sensitive(nativeVideoMode() ? !state.busy && hasPath : true);
  if (forward_) forward_->set_sensitive(!state.busy && hasPath);
  if (slider_) {
    // An unknown length gives the range 0 to 1, so it never collapses. A position of 75 in a
    // recording of 60 is shown as 60.
    const double upper = state.duration > 0 ? state.duration : 1;
    slider_->set_range(0, upper);
    const double shown = std::clamp(state.position, 0.0, upper);
    // Setting the value from here does not emit change-value, so a progress update is not taken
    // for a seek by the user.
    if (slider_->get_value() != shown) slider_->set_value(shown);
    slider_->set_sensitive(state.duration > 0 && !state.busy);
    if (auto accessible = slider_->get_accessible()) {
      // Rounded to whole seconds for assistive technology: 12.6 is named "13 seconds".
      accessible->set_name(std::to_string(std::lround(shown)) + " seconds");
    }
  }
}

// Rebuilds the status widgets only when their form changes; otherwise just the sentence is
// replaced in the existing label.
void DiroNativeMediaPlayerScreen::refreshStatus() {
  const bool refined = page_services::DiroAppearanceScope::usesRefinedPresentation(*this);
  const bool playing = state_->playing;
  // The plain line has no icon, so a change of `playing` matters only to the refined panel, whose
  // icon is chosen when it is built.
  if (!status_ || shownRefined_ != refined || (refined && shownPlaying_ != playing)) {
    // Managed, so that they go with the slot when the screen goes: a destroyed container only
    // takes out the children that gtkmm does not manage, and those stayed alive.
    ui::removeAndDestroyChildren(*statusSlot_);
    status_ = Gtk::make_managed<Gtk::Label>();
    ui::setKey(*status_, "media-player-status");
    status_->set_line_wrap(true);
    status_->set_justify(Gtk::JUSTIFY_CENTER);
    // A live region: assistive technology reads every change of the sentence out.
    if (auto accessible = status_->get_accessible()) accessible->set_role(Atk::ROLE_NOTIFICATION);
    // The old icon went with the slot's children, and the plain form makes no new one.
    statusIcon_ = nullptr;
    if (refined) {
      const PanelColors colors = panelColors(*this);
      auto* panel = Gtk::make_managed<ui::DecoratedBox>(
          ui::BoxDecoration{.color = colors.fill, .borderRadius = 16, .borderColor = colors.border});
      ui::setKey(*panel, "media-status-panel");
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      row->set_border_width(14);
      auto* icon = Gtk::make_managed<ui::TintedIcon>(
          playing ? "media-playback-start-symbolic" : "dialog-information-symbolic", 24, colors.icon);
      icon->set_valign(Gtk::ALIGN_START);
      statusIcon_ = icon;
      row->pack_start(*icon, Gtk::PACK_SHRINK);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      auto* caption = Gtk::make_managed<Gtk::Label>("Playback status");
      caption->set_xalign(0);
      ui::applyTextStyle(*caption, {.size = 13, .weight = 600, .color = colors.caption});
      texts->pack_start(*caption, Gtk::PACK_SHRINK);
      // Inside the panel the sentence lines up with the caption, so the centring set above is
      // undone.
      status_->set_xalign(0);
      status_->set_justify(Gtk::JUSTIFY_LEFT);
      ui::applyTextStyle(*status_, {.size = 16, .color = colors.ink});
      texts->pack_start(*status_, Gtk::PACK_SHRINK);
      row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      panel->add(*row);
      statusSlot_->pack_start(*panel, Gtk::PACK_SHRINK);
    } else {
      status_->get_style_context()->add_class("diro-body-large");
      statusSlot_->pack_start(*status_, Gtk::PACK_SHRINK);
    }
    statusSlot_->show_all();
    shownRefined_ = refined;
    shownPlaying_ = playing;
  }
  // A new label is still empty and gets its text here. For an existing one the comparison keeps
  // repeated refreshes, such as position updates, from announcing the same sentence again.
  if (status_->get_text() != state_->status) status_->set_text(state_->status);
}

}  // namespace diro::media
