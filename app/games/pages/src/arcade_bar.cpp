/*
 * Builds the arcade header once and then redraws it from a state value. The constructor lays out
 * the widgets and connects their clicks; colours, texts and handlers arrive with update(), which
 * has to run before the bar is usable. update() keeps the state in state_, and the click handlers
 * look up their action there at the moment of the click, so they need no reconnecting. Buttons for
 * a game's own controls are made when their key first appears, then hidden or shown again as later
 * states offer them.
 */
#include "arcade_bar.h"

#include <diro/games/pages/game_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>

#include <atkmm/object.h>

namespace diro::games::detail {
namespace {

// The accessible name follows the text on each update, also when it is empty and the label itself
// is hidden.
void announce(Gtk::Widget& widget, const std::string& text) {
  // Live regions: assistive technology reads them out when they change.
  if (auto accessible = widget.get_accessible()) {
    accessible->set_role(Atk::ROLE_NOTIFICATION);
    accessible->set_name(text);
  }
}

// A control of the bar: `fill` under it (none for an icon), a wash of the accent when pressed
// or hovered.
ui::ButtonFinish barFinish(ui::Argb fill, ui::Argb accent) {
  ui::ButtonFinish finish;
  finish.background = ui::StateValue<ui::Argb>::all(fill);
  // The washes are translucent accent, strongest when pressed, so they tint a filled control and a
  // bare one alike; disabled gets 0, which is fully transparent.
  finish.overlay = {{{{ui::WidgetState::disabled}, 0},
                     {{ui::WidgetState::pressed}, ui::withOpacity(accent, 0.3)},
                     {{ui::WidgetState::focused}, ui::withOpacity(accent, 0.2)},
                     {{ui::WidgetState::hovered}, ui::withOpacity(accent, 0.15)}},
                    0};
  finish.shape = ui::ShapeBorder{12, std::nullopt, std::nullopt};
  return finish;
}

Gdk::RGBA rgba(ui::Argb colour) {
  Gdk::RGBA value;
  // Gdk takes channels from 0 to 1, so 255 becomes 1.0 and 128 about 0.502.
  value.set_rgba(ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0, ui::blueOf(colour) / 255.0,
                 ui::alphaOf(colour) / 255.0);
  return value;
}

}  // namespace

ArcadeBar::ArcadeBar(const std::string& iconName) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  ui::setKey(*this, "seven-game-arcade-bar");
  panel_ = Gtk::make_managed<ui::ColoredBox>(kGameNavy);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  row->set_border_width(8);

  back_ = &iconButton("seven-game-arcade-back", "go-previous-symbolic", "Back");
  row->pack_start(*back_, Gtk::PACK_SHRINK);

  // Starts with an empty decoration; update() supplies the accent colours and the border.
  tile_ = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{});
  tile_->set_size_request(36, 36);
  tile_->set_valign(Gtk::ALIGN_CENTER);
  tileIcon_.set_from_icon_name(iconName, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  // An explicit pixel size takes precedence over the named icon size given above.
  tileIcon_.set_pixel_size(22);
  tile_->add(tileIcon_);
  row->pack_start(*tile_, Gtk::PACK_SHRINK);

  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  texts->set_margin_start(12);
  texts->set_valign(Gtk::ALIGN_CENTER);
  for (Gtk::Label* label : {&title_, &summary_, &highlight_, &message_}) {
    label->set_xalign(0);
    texts->pack_start(*label, Gtk::PACK_SHRINK);
  }
  ui::setKey(title_, "seven-game-arcade-title");
  ui::setKey(summary_, "seven-game-arcade-summary");
  ui::setKey(highlight_, "seven-game-arcade-highlight");
  ui::setKey(message_, "seven-game-arcade-message");
  title_.set_ellipsize(Pango::ELLIPSIZE_END);
  title_.set_lines(1);
  highlight_.set_ellipsize(Pango::ELLIPSIZE_END);
  // GTK applies the line limit only to a label that both wraps and ellipsizes, so these three
  // calls belong together: a long text fills two lines and then ends in an ellipsis.
  for (Gtk::Label* label : {&summary_, &message_}) {
    label->set_line_wrap(true);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_lines(2);
  }
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

  row->pack_start(gameControls_, Gtk::PACK_SHRINK);
  restart_ = &iconButton("seven-game-arcade-restart", "view-refresh-symbolic", "Restart game");
  row->pack_start(*restart_, Gtk::PACK_SHRINK);

  ui::setKey(action_, "seven-game-arcade-action");
  auto* actionContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  actionContent->set_halign(Gtk::ALIGN_CENTER);
  actionContent->pack_start(actionIcon_, Gtk::PACK_SHRINK);
  ui::setKey(actionLabel_, "seven-game-arcade-action-label");
  actionContent->pack_start(actionLabel_, Gtk::PACK_SHRINK);
  action_.add(*actionContent);
  action_.set_valign(Gtk::ALIGN_CENTER);
  action_.signal_clicked().connect([this] {
    // Calls a local copy, because the action may lead to update(), which replaces state_ and would
    // destroy the function while it runs. The other click handlers do the same.
    if (auto act = state_.onAction) act();
  });
  row->pack_start(action_, Gtk::PACK_SHRINK);

  information_ = &iconButton("seven-game-arcade-information", "dialog-information-symbolic", "Information");
  row->pack_start(*information_, Gtk::PACK_SHRINK);

  panel_->add(*row);
  pack_start(*panel_, Gtk::PACK_SHRINK);
  restart_->signal_clicked().connect([this] {
    if (auto restart = state_.restart) restart();
  });
  information_->signal_clicked().connect([this] {
    if (auto information = state_.information) information();
  });
  back_->signal_clicked().connect([this] {
    if (auto back = state_.back) back();
  });
  // Also shows the highlight and message labels, still empty here; update() hides them while they
  // have no text.
  show_all();
}

ArcadeBar::~ArcadeBar() = default;

// Makes a 48 x 48 button that shows only an icon, so the tooltip doubles as its accessible name.
// The button is managed and the caller must pack it; its finish and icon colour come from
// update(), its click from the constructor.
ui::FinishedButton& ArcadeBar::iconButton(const char* key, const char* icon, const char* tooltip) {
  auto* button = Gtk::make_managed<ui::FinishedButton>(ui::ButtonFinish{});
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  button->set_tooltip_text(tooltip);
  button->set_size_request(48, 48);
  button->set_valign(Gtk::ALIGN_CENTER);
  ui::setKey(*button, key);
  setAccessibleName(*button, tooltip);
  return *button;
}

void ArcadeBar::update(ArcadeBarState state) {
  // Stored first, since everything below and the click handlers read state_ and not the parameter.
  state_ = std::move(state);
  panel_->setColor(state_.panel);
  tile_->setDecoration(ui::BoxDecoration{.color = state_.softAccent,
                                         .borderRadius = 12,
                                         .borderColor = ui::withOpacity(state_.accent, 0.4),
                                         .borderWidth = 1});
  tileIcon_.override_color(rgba(state_.accent));

  title_.set_text(state_.title);
  styleGameLabel(title_, 24, 600, state_.ink, "Libre Caslon Display");
  summary_.set_text(state_.summary);
  styleGameLabel(summary_, 14, 400, state_.muted);
  highlight_.set_text(state_.highlight);
  styleGameLabel(highlight_, 14, 700, state_.accent);
  highlight_.set_visible(!state_.highlight.empty());
  announce(highlight_, state_.highlight);
  message_.set_text(state_.message);
  styleGameLabel(message_, 14, 400, state_.ink);
  message_.set_visible(!state_.message.empty());
  announce(message_, state_.message);

  // The game's own controls, made once per key and shown while offered.
  const ui::ButtonFinish bare = barFinish(0, state_.accent);
  const ui::ButtonFinish filled = barFinish(state_.softAccent, state_.accent);
  for (ui::FinishedButton* button : {back_, restart_, information_}) {
    button->setFinish(bare);
    if (Gtk::Widget* image = button->get_image()) image->override_color(rgba(state_.ink));
  }
  action_.setFinish(filled);
  actionIcon_.override_color(rgba(state_.ink));
  styleGameLabel(actionLabel_, 14, 700, state_.ink);

  // Hides every game button, then the loop shows the offered ones again. With keys a and b in one
  // state and only b in the next, a stays in the map, hidden, ready for reuse.
  for (auto& [key, button] : gameButtons_) button.first->hide();
  for (const SevenGameControl& control : state_.gameControls) {
    // Looking up a new key inserts a pair of null pointers, and the null button marks it as not
    // made yet. Keys must be unique within a state, since two controls with one key would share a
    // single button.
    auto& [button, label] = gameButtons_[control.key];
    if (!button) {
      button = Gtk::make_managed<ui::FinishedButton>(ui::ButtonFinish{});
      label = Gtk::make_managed<Gtk::Label>();
      label->set_margin_start(12);
      label->set_margin_end(12);
      button->add(*label);
      // The constructor's show_all() ran before this label existed, so it has to be shown here, as
      // the button is below.
      label->show();
      ui::setKey(*button, control.key);
      button->set_valign(Gtk::ALIGN_CENTER);
      button->set_size_request(48, 48);
      const std::string key = control.key;
      // Captures the key and not the control, whose label and handler may differ in a later state.
      // The click searches the current controls for that key and runs a copy of the handler, so an
      // update during the call cannot destroy it.
      button->signal_clicked().connect([this, key] {
        for (const SevenGameControl& offered : state_.gameControls) {
          if (offered.key == key && offered.onPressed) {
            std::function<void()> act = offered.onPressed;
            act();
            return;
          }
        }
      });
      // New buttons go to the end, so their order on screen is that in which keys first appeared,
      // not the order of the current list.
      gameControls_.pack_start(*button, Gtk::PACK_SHRINK);
    }
    label->set_text(control.label);
    styleGameLabel(*label, 14, 700, state_.ink);
    button->setFinish(filled);
    // A control without a handler stays visible but is greyed out.
    button->set_sensitive(static_cast<bool>(control.onPressed));
    button->show();
  }

  using Action = ArcadeBarState::Action;
  const char* label = state_.action == Action::replay ? "Replay" : state_.action == Action::resume ? "Resume" : "Pause";
  const char* icon = state_.action == Action::replay   ? "media-playlist-repeat-symbolic"
                     : state_.action == Action::resume ? "media-playback-start-symbolic"
                                                       : "media-playback-pause-symbolic";
  actionLabel_.set_text(label);
  actionIcon_.set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  // The minimum width grows with the text scale and is cut to whole pixels: 112 at 1.0, 145 at
  // 1.3. Sharing one minimum keeps the button from changing width between labels that fit in it.
  action_.set_size_request(static_cast<int>(112 * state_.textScale), 48);
}

}  // namespace diro::games::detail
