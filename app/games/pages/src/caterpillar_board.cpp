/*
 * Turns touches, drags, clicks and swipes into caterpillar directions, and drives the animated
 * pictures of the garden. The pad and the playfield keep no game state of their own: they call the
 * callbacks they were given, and learn the outcome when the owner calls update or describe. Both
 * kinds of gesture end in directionOf, after a limit on speed or on distance from the centre has
 * dropped the unclear ones. The garden stacks a butterfly layer on a caterpillar layer and passes
 * both the same flight state, so their departures start together. Pictures fetch the rules at each
 * draw, since the engine behind them can be replaced.
 */
#include <diro/games/pages/caterpillar_board.h>

#include <diro/games/pages/caterpillar_painters.h>
#include <diro/games/pages/game_controls.h>
#include <diro/ui/accessible_announcement.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/painting.h>
#include <diro/ui/tinted_icon.h>

#include <cmath>
#include <numbers>

namespace diro::games {
namespace {

using Dir = CaterpillarDirection;

// Compared with the length of the whole velocity vector, not with one axis: (90, 60) has length
// 108 and is dropped, (100, -80) has 128 and counts as right.
constexpr double kMinSwipe = 120;
// The style text in update repeats this size as 44px, and half of it as the 22px radius that makes
// the buttons round, so the three change together.
constexpr int kButton = 44;
constexpr int kIcon = 25;

struct PadButton {
  Dir direction;
  int x, y;
  const char* icon;
};
// The buttons form a cross 112 wide (68 + 44), and 34 centres a button on its axis: (112 - 44) /
// 2. These offsets also serve as the hit areas for tooltips.
constexpr PadButton kPadButtons[] = {
    {Dir::up, 34, 0, "go-up-symbolic"},
    {Dir::down, 34, 68, "go-down-symbolic"},
    {Dir::left, 0, 34, "go-previous-symbolic"},
    {Dir::right, 68, 34, "go-next-symbolic"},
};

// By the larger component; equal components count as vertical.
Dir directionOf(double dx, double dy) {
  // Screen y grows downwards, so a positive dy means down. A zero vector would come out as up,
  // which is why callers first drop short vectors.
  if (std::abs(dx) > std::abs(dy)) return dx > 0 ? Dir::right : Dir::left;
  return dy > 0 ? Dir::down : Dir::up;
}

// Where `widget` lies in its toplevel window.
std::pair<int, int> originInWindow(Gtk::Widget& widget) {
  // Stays 0, 0 when there is no toplevel to measure against.
  int x = 0, y = 0;
  if (Gtk::Widget* top = widget.get_toplevel()) widget.translate_coordinates(*top, 0, 0, x, y);
  return {x, y};
}

}  // namespace

std::optional<CaterpillarDirection> caterpillarSwipeDirection(double vx, double vy) {
  if (std::hypot(vx, vy) < kMinSwipe) return std::nullopt;
  return directionOf(vx, vy);
}

// Takes coordinates relative to the pad's top left corner. The edges belong to the pad, and so do
// the corners outside the drawn ring: there, too, the larger offset from the centre decides.
std::optional<CaterpillarDirection> caterpillarPadDirection(double x, double y) {
  constexpr double size = CaterpillarDirectionPad::kSize, centre = size / 2;
  if (x < 0 || y < 0 || x > size || y > size) return std::nullopt;
  // Close to the centre a tiny movement would flip the direction, so nothing is reported there.
  if (std::hypot(x - centre, y - centre) < CaterpillarDirectionPad::kDeadZone) return std::nullopt;
  return directionOf(x - centre, y - centre);
}

// ---- The direction pad ----

CaterpillarDirectionPad::CaterpillarDirectionPad(std::function<void(CaterpillarDirection)> onTurn)
    : onTurn_(std::move(onTurn)) {
  ui::setKey(*this, "caterpillar-dpad");
  set_visible_window(true);
  // The pad's own window lies over its buttons and takes every press and touch on it: a touch
  // that begins on a button steers at once, as one between them does. The buttons keep their
  // keyboard and assistive activation.
  set_above_child(true);
  // Motion is asked for with a button held, so plain hovering does not arrive as motion through
  // this mask.
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON_MOTION_MASK | Gdk::TOUCH_MASK);
  set_size_request(kSize, kSize);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);

  ring_.set_size_request(kSize, kSize);
  ring_.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
    // Half a unit less than the full radius keeps the outer half of the 1 wide stroke inside the
    // pad.
    cr->arc(kSize / 2.0, kSize / 2.0, kSize / 2.0 - 0.5, 0, 2 * std::numbers::pi);
    ui::setSource(cr, ui::withOpacity(state_.accent, 0.06));
    cr->fill_preserve();
    ui::setSource(cr, ui::withOpacity(state_.accent, 0.18));
    cr->set_line_width(1);
    cr->stroke();
    return true;
  });
  // Put in before the buttons, so that it is drawn beneath them.
  fixed_.put(ring_, 0, 0);
  for (const PadButton& place : kPadButtons) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    const std::string name = std::string("Move ") + caterpillarDirectionName(place.direction);
    ui::setKey(*button, std::string("caterpillar-dpad-") + caterpillarDirectionName(place.direction));
    button->set_tooltip_text(name);
    setAccessibleName(*button, name);
    button->set_size_request(kButton, kButton);
    button->add(*Gtk::make_managed<ui::TintedIcon>(place.icon, kIcon, state_.accent));
    // Reached by activating the button itself, since pointer presses go to the pad's window.
    // Unlike evaluate, it reports a direction even if that is already the current one.
    button->signal_clicked().connect([this, direction = place.direction] {
      if (state_.enabled) onTurn_(direction);
    });
    // Indexed by the enum's value, so the directions must stay small consecutive numbers that fit
    // the array.
    buttons_[static_cast<int>(place.direction)] = button;
    fixed_.put(*button, place.x, place.y);
  }
  add(fixed_);
  // The pad's window covers its buttons, so it names the button under the pointer itself.
  set_has_tooltip(true);
  signal_query_tooltip().connect([this](int x, int y, bool, const Glib::RefPtr<Gtk::Tooltip>& tooltip) {
    // Neighbouring hit areas share a 10 by 10 corner, and the first table entry wins: (40, 40)
    // lies in both up and left and is named up.
    for (const PadButton& place : kPadButtons) {
      if (x >= place.x && x < place.x + kButton && y >= place.y && y < place.y + kButton) {
        tooltip->set_text(std::string("Move ") + caterpillarDirectionName(place.direction));
        return true;
      }
    }
    return false;
  });
  pointers_ = ui::listenToPointers(*this, [this](const ui::PointerEvent& event) { follow(event); });
  touches_ = keepTouches(*this);
  // Gives the buttons their first look. It has to follow the loop above, because update reaches
  // for the button of each direction.
  update(state_);
  show_all();
}

CaterpillarDirectionPad::~CaterpillarDirectionPad() = default;

void CaterpillarDirectionPad::update(State state) {
  state_ = state;
  // A drag under way when the pad is disabled is forgotten, so its later moves do not steer once
  // the pad is enabled again; that takes a new press.
  if (!state_.enabled) tracked_.reset();
  for (const PadButton& place : kPadButtons) {
    Gtk::Button& shown = button(place.direction);
    const ui::Argb fill = place.direction == state_.direction ? ui::withOpacity(state_.accent, 0.16) : state_.base;
    ui::setOwnLook(shown, "background-image: none; background-color: " + ui::cssColor(fill) +
                              "; border: none; border-radius: 22px; box-shadow: none; padding: 0;"
                              " min-width: 44px; min-height: 44px;");
    if (auto* icon = dynamic_cast<ui::TintedIcon*>(shown.get_child())) icon->setColour(state_.accent);
    shown.set_sensitive(state_.enabled);
  }
  ring_.queue_draw();
}

void CaterpillarDirectionPad::follow(const ui::PointerEvent& event) {
  switch (event.kind) {
    case ui::PointerKind::down:
      // The first pointer down owns the pad until it is lifted or cancelled. Further fingers and
      // other mouse buttons are ignored meanwhile.
      if (tracked_ || (event.buttons & ui::kPrimaryButton) == 0) return;
      tracked_ = event.pointer;
      evaluate(event.x, event.y);
      break;
    case ui::PointerKind::move:
      // An empty tracked_ equals no pointer, so moves without an accepted press fall through here.
      if (tracked_ == event.pointer) evaluate(event.x, event.y);
      break;
    case ui::PointerKind::up:
    case ui::PointerKind::cancel:
      if (tracked_ == event.pointer) tracked_.reset();
      break;
    default: break;
  }
}

void CaterpillarDirectionPad::evaluate(double windowX, double windowY) {
  if (!state_.enabled) return;
  // Event positions are relative to the toplevel window. The pad's origin is looked up each time
  // because a new layout can move the pad.
  const auto [originX, originY] = originInWindow(*this);
  const std::optional<Dir> direction = caterpillarPadDirection(windowX - originX, windowY - originY);
  // While the finger stays in one sector this reports nothing new. The comparison relies on the
  // owner calling update with the new direction after a turn.
  if (direction && *direction != state_.direction) onTurn_(*direction);
}

// ---- The departure ----

CaterpillarFlightAnimation::CaterpillarFlightAnimation(Painter painter, ui::FrameSource& frames)
    : painter_(std::move(painter)),
      ticker_(
          *this,
          [this](ui::FrameTime elapsed) {
            // Both counts are in FrameTime's unit, so their quotient is the share of the flight
            // done. A late frame can overshoot, hence the cap at 1.
            progress_ = std::min(1.0, static_cast<double>(elapsed.count()) /
                                          std::chrono::duration_cast<ui::FrameTime>(kDuration).count());
            if (progress_ >= 1) ticker_.stop();
            queue_draw();
          },
          frames) {
  // The setting changes what departure returns, even when no tick is due.
  motionSetting_ = ui::listenToAnimationsDisabled([this](bool) { queue_draw(); });
}

CaterpillarFlightAnimation::~CaterpillarFlightAnimation() = default;

void CaterpillarFlightAnimation::update(bool flying, const void* engine) {
  // Repeated updates during one flight must not rewind it. The engine pointer is compared as an
  // identity and not read through; a different one while flying starts a new flight.
  const bool restart = flying && (!flying_ || engine != engine_);
  if (!flying) ticker_.stop();
  flying_ = flying;
  engine_ = engine;
  if (restart) {
    progress_ = 0;
    ticker_.start();
  }
  queue_draw();
}

// No value means the caterpillar is still alive. With animations disabled a flight counts as
// finished at once, and at 1 the painters leave out caterpillar and butterflies.
std::optional<double> CaterpillarFlightAnimation::departure() const {
  if (!flying_) return std::nullopt;
  if (ui::animationsDisabled()) return 1.0;
  return progress_;
}

bool CaterpillarFlightAnimation::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  painter_(cr, get_allocated_width(), get_allocated_height(), departure());
  return true;
}

// ---- The tablet garden ----

CaterpillarDominionGarden::CaterpillarDominionGarden(CaterpillarRulesSource rules, ui::FrameSource& frames)
    : rules_(std::move(rules)),
      garden_(
          [this](const Cairo::RefPtr<Cairo::Context>& cr, double width, double height, std::optional<double> departure) {
            // The rules are fetched inside the draw, so no pointer to a replaced engine is kept; a
            // null result paints nothing.
            if (const CaterpillarRules* rules = rules_()) CaterpillarDominionPainter(*rules, departure).paint(cr, width, height);
          },
          frames),
      butterflies_(
          [this](const Cairo::RefPtr<Cairo::Context>& cr, double width, double height, std::optional<double> departure) {
            if (const CaterpillarRules* rules = rules_()) {
              CaterpillarButterflyPainter(*rules, flight_.value(), departure).paint(cr, width, height);
            }
          },
          frames),
      flight_(butterflies_, kLoop, [this] { butterflies_.queue_draw(); }, frames) {
  ui::setKey(garden_, "caterpillar-garden-paint");
  ui::setKey(butterflies_, "caterpillar-butterflies");
  garden_.set_hexpand(true);
  garden_.set_vexpand(true);
  add(garden_);
  // Decoration only: assistive technology reads the garden from its playfield.
  butterfliesLayer_.add(butterflies_);
  add_overlay(butterfliesLayer_);
  // The layer covers the whole garden and would otherwise take the presses meant for the playfield
  // beneath.
  ui::letPointersThrough(butterfliesLayer_);
  motionSetting_ = ui::listenToAnimationsDisabled([this](bool) { decideLoop(); });
  show_all();
}

CaterpillarDominionGarden::~CaterpillarDominionGarden() = default;

void CaterpillarDominionGarden::update(bool active, bool flying) {
  const CaterpillarRules* rules = rules_();
  garden_.update(flying, rules);
  butterflies_.update(flying, rules);
  active_ = active;
  decideLoop();
}

// May be called at any time: a running loop is left alone, so frequent updates do not throw the
// butterflies back to their start.
void CaterpillarDominionGarden::decideLoop() {
  const bool run = active_ && !ui::animationsDisabled();
  if (run && !flight_.isRunning()) flight_.repeat();
  if (!run && flight_.isRunning()) flight_.stop();
  butterflies_.queue_draw();
}

// ---- The touch area ----

CaterpillarPlayfield::CaterpillarPlayfield(std::function<void()> onPress,
                                           std::function<void(CaterpillarDirection)> onSwipe)
    : onPress_(std::move(onPress)), onSwipe_(std::move(onSwipe)) {
  ui::setKey(*this, "caterpillar-playfield");
}

void CaterpillarPlayfield::describe(const CaterpillarRules& rules) {
  const std::string stage = std::to_string(rules.growthStage());
  std::string text = "Caterpillar stage " + stage + " of " + std::to_string(CaterpillarRules::kStages) + ", " + stage +
                     " boxes thick, ";
  if (rules.food()) {
    text += "food at row " + std::to_string(rules.food()->y + 1) + ", column " + std::to_string(rules.food()->x + 1);
  } else {
    text += "garden complete";
  }
  // Needs a body with at least one cell. Cells count from 0 and the text from 1, so a head at x 4,
  // y 2 reads as row 3, column 5.
  const CaterpillarCell& head = rules.body().front();
  text += ", garden " + std::to_string(rules.columns()) + " columns by " + std::to_string(rules.rows()) +
          " rows, moving " + caterpillarDirectionName(rules.nextHeading()) + ", head at row " +
          std::to_string(head.y + 1) + ", column " + std::to_string(head.x + 1);
  // Refreshes that change nothing must not make a reader repeat itself.
  if (text == description_) return;
  description_ = text;
  // A live region: a reader hears each new position as it comes.
  ui::setLiveRegionName(*this, text);
}

void CaterpillarPlayfield::released(const DragVelocity& drag) {
  // A press that never became a drag is no swipe.
  if (!drag.panned()) return;
  if (const std::optional<Dir> direction = caterpillarSwipeDirection(drag.vx(), drag.vy())) onSwipe_(*direction);
}

}  // namespace diro::games
