/*
 * Shows one video's page: title and channel, a black box, a status sentence, buttons and a seek
 * slider. The buttons and slider pass requests to session_, and each change it reports runs
 * refresh(), which rewrites the widgets from the session's state. Draws of the box, window resizes
 * and media query changes lead to askForPlacement(), after which place() hands the session the
 * box's rectangle within its top-level window. The session is also told whether the page is
 * visible, and it is stopped when the app leaves the resumed state.
 */
#include <diro/media/pages/youtube_player_screen.h>

#include "tube_controls.h"

#include <diro/dashboard/app_bar.h>
#include <diro/page_services/ring_press_binding.h>
#include <diro/page_services/text_size.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/drag_unfocus.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/scroll_behavior.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/wrap.h>

#include <atkmm/object.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>

namespace diro::media {
namespace {

// The player's backdrop: video is shown on black, whatever the theme.
constexpr ui::Argb kViewportColor = 0xFF000000;
// White at alpha 0x8A, 138 of 255 or about 54 %. It also serves as the border colour when the
// theme's outline is fully transparent.
constexpr ui::Argb kViewportIconColor = 0x8AFFFFFF;
constexpr int kViewportHeight = 240;

}  // namespace

// build() has to come first: refresh() and the draw connection dereference the widget pointers it
// sets.
DiroYoutubePlayerScreen::DiroYoutubePlayerScreen(DiroYoutubeVideo video, std::string title,
                                                 DiroYoutubePlaybackControl& control)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), title_(std::move(title)), session_(std::move(video), control) {
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "youtube-player");
  build();
  sessionSubscription_ = session_.listen([this] { refresh(); });
  lifecycleSubscription_ = lifecycle_.listen([this](ui::AppLifecycleState state) {
    // Every state but resumed stops the session. Coming back to resumed starts nothing here; the
    // user presses "Play again".
    if (state != ui::AppLifecycleState::resumed) session_.stop();
  });
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window& window) {
    // Dropping the former connection first keeps a single configure handler if this runs again for
    // another window.
    configured_.disconnect();
    configured_ = window.signal_configure_event().connect(
        [this](GdkEventConfigure* event) {
          // Configure events also arrive when a window only moves, so sizes are compared. The
          // first one, say 0x0 to 800x600, is just recorded; a later 1024x600 counts as a change
          // of metrics.
          if (event->width != windowWidth_ || event->height != windowHeight_) {
            const bool first = windowWidth_ == 0 && windowHeight_ == 0;
            windowWidth_ = event->width;
            windowHeight_ = event->height;
            if (!first) metricsChanged();
          }
          return false;
        },
        false);
    followScope();
  });
  // Each draw of the box asks for its place again, so a move that redraws it, such as a scroll of
  // the column, reaches the session. Returning false lets the normal drawing go on.
  drawn_ = viewport_->signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>&) {
    askForPlacement();
    return false;
  });
  refresh();
}

DiroYoutubePlayerScreen::~DiroYoutubePlayerScreen() {
  // These callbacks capture this, so they are cut off before the members they use are destroyed.
  afterFrame_.cancel();
  drawn_.disconnect();
  configured_.disconnect();
}

// The widgets are managed, so their containers own them. The members set here are plain pointers
// for refresh() and place() to use, not to delete.
void DiroYoutubePlayerScreen::build() {
  auto* heading = Gtk::make_managed<Gtk::Label>(title_);
  heading->get_style_context()->add_class("diro-app-bar-title");
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = heading}),
             Gtk::PACK_SHRINK);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  column->set_border_width(16);
  Gtk::Label& name = ui::wrappingLabel(session_.video().title, "diro-title-large");
  ui::setKey(name, "youtube-player-title");
  column->pack_start(name, Gtk::PACK_SHRINK);
  Gtk::Label& channel = ui::wrappingLabel(session_.video().channel, "diro-body-medium");
  channel.set_margin_top(4);
  column->pack_start(channel, Gtk::PACK_SHRINK);

  auto* viewport = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = kViewportColor});
  ui::setKey(*viewport, "youtube-player-viewport");
  viewport->set_size_request(-1, kViewportHeight);
  viewport->set_margin_top(80);
  auto* icon = Gtk::make_managed<ui::TintedIcon>("media-playback-start-symbolic", 48, kViewportIconColor);
  icon->set_halign(Gtk::ALIGN_CENTER);
  icon->set_valign(Gtk::ALIGN_CENTER);
  viewport->add(*icon);
  viewport_ = viewport;
  column->pack_start(*viewport, Gtk::PACK_SHRINK);

  status_ = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*status_, "youtube-player-status");
  status_->get_style_context()->add_class("diro-body-large");
  status_->set_line_wrap(true);
  status_->set_xalign(0);
  status_->set_margin_top(16);
  // A live region: assistive technology reads every change of the sentence out.
  if (auto accessible = status_->get_accessible()) accessible->set_role(Atk::ROLE_NOTIFICATION);
  column->pack_start(*status_, Gtk::PACK_SHRINK);

  auto* buttons = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  buttons->set_margin_top(12);
  primary_ = &tubeButton("Play", "media-playback-start-symbolic", "diro-filled", "youtube-player-primary");
  primary_->signal_clicked().connect(sound::DiroOsSoundControls::press(*primary_, [this] {
    // One button has three meanings, in step with the label refresh() gives it: "Play again"
    // resumes a stopped session and asks for a new placement, otherwise it sends pause or play.
    if (session_.stopped()) {
      session_.resume();
      askForPlacement();
      queue_draw();
    } else {
      session_.control(session_.playing() ? "pause" : "play");
    }
  }));
  stop_ = &tubeButton("Stop", "media-playback-stop-symbolic", "diro-filled", "youtube-player-stop");
  stop_->signal_clicked().connect(sound::DiroOsSoundControls::press(*stop_, [this] { session_.stop(); }));
  forward_ = &tubeButton("Forward 10s", "media-seek-forward-symbolic", "diro-outlined", "youtube-player-forward");
  forward_->signal_clicked().connect(sound::DiroOsSoundControls::press(*forward_, [this] { session_.control("forward"); }));
  buttons->add(*primary_);
  buttons->add(*stop_);
  buttons->add(*forward_);
  column->pack_start(*buttons, Gtk::PACK_SHRINK);

  slider_ = Gtk::make_managed<Gtk::Scale>(Gtk::ORIENTATION_HORIZONTAL);
  slider_->set_draw_value(false);
  slider_->set_range(0, 1);
  slider_->set_margin_top(12);
  ui::setKey(*slider_, "youtube-player-seek");
  // This signal reports input by the user, not set_value() calls. Returning true swallows the
  // change, so the knob stays put while there is nothing to seek in; a value is otherwise held
  // within the video, 250 becoming 240 when it lasts 240 seconds.
  slider_->signal_change_value().connect(
      [this](Gtk::ScrollType, double value) {
        if (!session_.controllable() || session_.stopped() || session_.duration() <= 0) return true;
        session_.drag(std::clamp(value, 0.0, session_.duration()));
        return false;
      },
      false);
  // While the knob moves, the session only gets drag values; letting go of the button is what ends
  // the drag.
  slider_->signal_button_release_event().connect(
      [this](GdkEventButton*) {
        session_.endDrag();
        return false;
      },
      false);
  column->pack_start(*slider_, Gtk::PACK_SHRINK);

  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  ui::DiroScrollBehavior::apply(*scroll);
  scroll->add(*column);
  // Dragging the column takes the keyboard away.
  unfocusing_ = ui::unfocusOnDrag(*scroll);
  pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

// Derives every widget's state from the session alone, so it can run at any time after build() and
// as often as needed.
void DiroYoutubePlayerScreen::refresh() {
  status_->set_text(session_.status());
  const char* label = session_.stopped() ? "Play again" : session_.playing() ? "Pause" : "Play";
  if (primary_->get_label() != label) primary_->set_label(label);
  primary_->set_image_from_icon_name(
      session_.playing() && !session_.stopped() ? "media-playback-pause-symbolic" : "media-playback-start-symbolic",
      Gtk::ICON_SIZE_BUTTON);
  // Stays usable after a stop even if the session is not controllable, because this button is the
  // page's only way to resume.
  primary_->set_sensitive(session_.stopped() || session_.controllable());
  stop_->set_sensitive(!session_.stopped());
  forward_->set_sensitive(session_.controllable() && !session_.stopped() && session_.duration() > 0);
  // With no known duration the slider gets the range 0 to 1, so that it is never empty.
  const double upper = session_.duration() > 0 ? session_.duration() : 1;
  // A drag in progress wins over the playing position, so progress reports do not pull the knob
  // away: with a drag value of 90 and a position of 30, 90 is shown.
  const double shown = std::clamp(session_.dragValue().value_or(session_.position()), 0.0, upper);
  // The range is set before the value, since the scale would hold a new value within the old upper
  // end. set_value() does not emit change_value, so this does not come back as a drag.
  slider_->set_range(0, upper);
  if (slider_->get_value() != shown) slider_->set_value(shown);
  slider_->set_sensitive(session_.controllable() && !session_.stopped() && session_.duration() > 0);
  // Assistive technology gets whole seconds: 89.6 is named "90 seconds".
  if (auto accessible = slider_->get_accessible()) accessible->set_name(std::to_string(std::lround(shown)) + " seconds");
}

void DiroYoutubePlayerScreen::askForPlacement() {
  // Many draws can ask before the frame is over; the flag folds them into one place() call.
  if (placementAsked_) return;
  placementAsked_ = true;
  afterFrame_ = ui::addPostFrameCallback(*this, [this] {
    // Cleared before place() runs, so that a request made from then on is accepted.
    placementAsked_ = false;
    place();
  });
}

void DiroYoutubePlayerScreen::place() {
  std::optional<DiroYoutubeViewport> viewport;
  Gtk::Widget* top = viewport_->get_toplevel();
  int x = 0;
  int y = 0;
  // For a widget outside a window, get_toplevel() returns its topmost ancestor, hence the extra
  // test. If any condition fails, viewport stays empty and the session is told so.
  if (top && top->get_is_toplevel() && viewport_->get_realized() && viewport_->translate_coordinates(*top, 0, 0, x, y)) {
    viewport = DiroYoutubeViewport{static_cast<double>(x), static_cast<double>(y),
                                   static_cast<double>(viewport_->get_allocated_width()),
                                   static_cast<double>(viewport_->get_allocated_height())};
  }
  const page_services::DiroTextSizeController* textSize = page_services::DiroTextSizeScope::maybeOf(*this);
  session_.place(viewport, textSize ? textSize->value() : 1.0);
}

// The known rectangle belongs to the old metrics, so the session forgets it before a new one is
// asked for.
void DiroYoutubePlayerScreen::metricsChanged() {
  session_.forgetPlacement();
  askForPlacement();
  queue_draw();
}

void DiroYoutubePlayerScreen::followScope() {
  // A thin border in the outline colour of the theme in this place.
  const ui::Argb outline = ui::Theme::of(*this).colorScheme.outline;
  // The cast holds because build() stores a DecoratedBox in viewport_. An outline with alpha 0
  // counts as unset: 0x00FFFFFF >> 24 is 0, so the fallback is used.
  static_cast<ui::DecoratedBox*>(viewport_)->setDecoration(
      ui::BoxDecoration{.color = kViewportColor, .borderColor = (outline >> 24) ? outline : kViewportIconColor});
  page_services::DiroRingPressScope* scope = page_services::DiroRingPressScope::maybeOf(*this);
  // The subscription is renewed only when the scope is a different one. scope_ is set first
  // because the callback reads it.
  if (scope != scope_) {
    scope_ = scope;
    scopeSubscription_ = scope ? scope->listen([this] { session_.setVisible(scope_->visible()); }) : platform::Subscription();
  }
  // Runs even if the scope is the same, to take over its present value. Without a scope the page
  // counts as visible.
  session_.setVisible(!scope_ || scope_->visible());
  ui::MediaQuery* query = ui::MediaQuery::maybeOf(*this);
  if (query != mediaQuery_) {
    mediaQuery_ = query;
    mediaSubscription_ = query ? query->listen([this] { metricsChanged(); }) : platform::Subscription();
  }
}

}  // namespace diro::media
