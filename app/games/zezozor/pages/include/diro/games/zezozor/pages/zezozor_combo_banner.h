#pragma once

// The combo banner of the Zezozor screen: the chain's hit count (or the snow countdown) in a
// rounded box over the top of the arena. Its text is always the newest; its look (type size and
// spacing, ink, box and outline) and its coming and going move over 180 ms on the frame clock,
// or change at once while animations are disabled. Nothing ticks once the look has arrived.

#include <diro/games/zezozor/zezozor_screen_texts.h>
#include <diro/ui/animation_controller.h>
#include <diro/ui/decorated_box.h>

#include <gtkmm/label.h>

#include <chrono>

namespace diro::games {

class ZezozorComboBannerView : public ui::DecoratedBox {
 public:
  static constexpr std::chrono::milliseconds kChange{180};

  explicit ZezozorComboBannerView(ui::FrameSource& frames = ui::frameClockSource());

  // Shows `banner` (its text at once, its look on its way) at `textScale`.
  void show(const ZezozorComboBanner& banner, double textScale);

  // What the banner looks like now.
  struct Look {
    double fontSize = 10;       // points, before the text scale
    double letterSpacing = 0.5;  // points
    ui::Argb ink = 0;
    double groundOpacity = 0.7;
    double outlineOpacity = 0.4;
    double outlineWidth = 1;
    double opacity = 0;
    bool operator==(const Look&) const = default;
  };
  const Look& look() const { return shown_; }
  // Moving towards its look now.
  bool changing() const { return change_.isAnimating(); }
  Gtk::Label& text() { return text_; }

 private:
  // The look `banner` asks for.
  static Look lookOf(const ZezozorComboBanner& banner);
  void apply(const Look& look);

  Gtk::Label text_;
  double textScale_ = 1;
  Look from_;
  Look goal_;
  Look shown_;
  ui::AnimationController change_;
};

}  // namespace diro::games
