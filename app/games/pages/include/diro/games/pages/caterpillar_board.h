#pragma once

// What the player touches and sees of the Caterpillar garden:
// - CaterpillarDirectionPad ("caterpillar-dpad"): four round arrow buttons on a 112 x 112 pad,
//   the pending direction highlighted; a press steers, and so does a drag over the pad, by the
//   side of the centre it is on (nothing within 14 points of the centre or outside the pad);
// - CaterpillarFlightAnimation: a picture drawn for the departure's progress, none while the
//   game goes on, 0 to 1 over 3.2 s once it is over (1 at once with animations disabled);
// - CaterpillarDominionGarden: the tablet garden with butterflies wandering its edges on an
//   18-second loop while the game is active, gathering at the head when it ends;
// - CaterpillarPlayfield ("caterpillar-playfield"): the touch area around a garden picture,
//   which takes every touch in its box: a press asks for the keyboard, a swipe of 120 points
//   per second or more steers by its larger component (ties vertical).
// The views read the rules through a function, since a start or a first layout replaces them.

#include <diro/games/caterpillar_rules.h>
#include <diro/games/pages/game_touch_surface.h>
#include <diro/ui/color.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/frame_ticker.h>
#include <diro/ui/hidden_from_accessibility.h>
#include <diro/ui/pointer_events.h>
#include <diro/ui/repeating_motion.h>

#include <cairomm/context.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/fixed.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/overlay.h>

#include <array>
#include <functional>
#include <optional>

namespace diro::games {

using CaterpillarRulesSource = std::function<const CaterpillarRules*()>;

// The direction of a swipe ending at (vx, vy) points per second; none below 120.
std::optional<CaterpillarDirection> caterpillarSwipeDirection(double vx, double vy);
// The direction a pad position (pad coordinates) points at; none near the centre or off the pad.
std::optional<CaterpillarDirection> caterpillarPadDirection(double x, double y);

class CaterpillarDirectionPad : public Gtk::EventBox {
 public:
  static constexpr int kSize = 112;
  static constexpr double kDeadZone = 14;

  struct State {
    CaterpillarDirection direction = CaterpillarDirection::right;
    bool enabled = false;
    ui::Argb base = 0xFF10254B;
    ui::Argb accent = 0xFFF4C95D;
  };

  // `onTurn` is called with each request (never buffered).
  explicit CaterpillarDirectionPad(std::function<void(CaterpillarDirection)> onTurn);
  ~CaterpillarDirectionPad() override;

  void update(State state);
  Gtk::Button& button(CaterpillarDirection direction) { return *buttons_[static_cast<int>(direction)]; }
  bool tracking() const { return tracked_.has_value(); }

 private:
  void follow(const ui::PointerEvent& event);
  void evaluate(double windowX, double windowY);

  std::function<void(CaterpillarDirection)> onTurn_;
  State state_;
  Gtk::Fixed fixed_;
  Gtk::DrawingArea ring_;
  std::array<Gtk::Button*, 4> buttons_{};
  std::optional<ui::PointerId> tracked_;
  platform::Subscription pointers_;
  Glib::RefPtr<Gtk::GestureDrag> touches_;
};

class CaterpillarFlightAnimation : public Gtk::DrawingArea {
 public:
  static constexpr std::chrono::milliseconds kDuration{3200};
  using Painter = std::function<void(const Cairo::RefPtr<Cairo::Context>&, double width, double height,
                                     std::optional<double> departure)>;

  CaterpillarFlightAnimation(Painter painter, ui::FrameSource& frames);
  ~CaterpillarFlightAnimation() override;

  // Flying: the game is over. A new `engine` (the rules object of a new game or a new garden)
  // starts a new departure.
  void update(bool flying, const void* engine);
  // What the painter gets now.
  std::optional<double> departure() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  Painter painter_;
  bool flying_ = false;
  const void* engine_ = nullptr;
  double progress_ = 0;
  ui::FrameTicker ticker_;
  platform::Subscription motionSetting_;
};

class CaterpillarDominionGarden : public Gtk::Overlay {
 public:
  static constexpr std::chrono::milliseconds kLoop{18000};

  CaterpillarDominionGarden(CaterpillarRulesSource rules, ui::FrameSource& frames);
  ~CaterpillarDominionGarden() override;

  // Active: the game runs; flying: it is over.
  void update(bool active, bool flying);
  bool looping() const { return flight_.isRunning(); }
  double loop() const { return flight_.value(); }
  CaterpillarFlightAnimation& garden() { return garden_; }
  CaterpillarFlightAnimation& butterflies() { return butterflies_; }

 private:
  void decideLoop();

  CaterpillarRulesSource rules_;
  CaterpillarFlightAnimation garden_;
  ui::HiddenFromAccessibility butterfliesLayer_;
  CaterpillarFlightAnimation butterflies_;
  ui::RepeatingMotion flight_;
  bool active_ = false;
  platform::Subscription motionSetting_;
};

class CaterpillarPlayfield : public GameTouchSurface {
 public:
  // `onPress` runs at every press in the area, `onSwipe` at the end of a quick enough pan.
  CaterpillarPlayfield(std::function<void()> onPress, std::function<void(CaterpillarDirection)> onSwipe);

  // The label assistive technology reads for the garden.
  void describe(const CaterpillarRules& rules);
  const std::string& description() const { return description_; }

 protected:
  void pressed() override { onPress_(); }
  void released(const DragVelocity& drag) override;

 private:
  std::function<void()> onPress_;
  std::function<void(CaterpillarDirection)> onSwipe_;
  std::string description_;
};

}  // namespace diro::games
