#pragma once

// The correction host's motion: the overlay keyed "wendril-milky-silver" that lies over the
// app without taking any input, the breeze that fades a replacement's old glyphs out while the
// field fades its new text in (320 ms), and the ambient light along the screen edges every
// 10 s (1,800 ms). Nothing moves while motion is reduced.

#include <diro/correction/wendril_editing_controller.h>
#include <diro/platform/timer.h>
#include <diro/ui/animation_controller.h>
#include <diro/ui/editable_text.h>
#include <diro/ui/frame_ticker.h>

#include <gtkmm/drawingarea.h>
#include <pangomm/layout.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace diro::correction {

// The old glyphs of one replacement: the field's old text laid out as the field laid it out,
// the replaced boxes (field coordinates) with the shift from the layout to the field, and
// where the field lies in the host.
struct WendrilOldGlyphs {
  struct Box {
    Gdk::Rectangle rect;
    double shiftX = 0;
    double shiftY = 0;
  };
  Glib::RefPtr<Pango::Layout> layout;
  Gdk::RGBA ink;
  std::vector<Box> boxes;
  double originX = 0;
  double originY = 0;
};

// What one frame of the ambient light shows, in steps that change a pixel by one level: the
// edge bands' strength, and the glow's strength and place.
struct WendrilLightFrame {
  int bandLevel = 0;
  int glowLevel = 0;
  int glowStep = 0;
  bool operator==(const WendrilLightFrame&) const = default;
};

// The ambient light at one moment: its strength (the bands' alpha, 0 when it is not shown),
// the strength at its peak, and its glow's circle.
struct WendrilLightShape {
  double g = 0;
  double peak = 0;
  double cx = 0;
  double cy = 0;
  double radius = 0;
  WendrilLightFrame frame() const;
};

// The standard ease-in-out sine curve, cubic Bézier (0.445, 0.05), (0.55, 0.95).
double easeInOutSine(double t);

class WendrilMotion {
 public:
  struct Hooks {
    // Mounted, in the foreground and motion allowed.
    std::function<bool()> mayShine;
    std::function<bool()> noMotion;
    bool* awake = nullptr;
  };
  WendrilMotion(Gtk::Widget& host, platform::Clock& clock, ui::FrameSource& frames, Hooks hooks);
  ~WendrilMotion();

  Gtk::DrawingArea& overlay() { return overlay_; }

  // The motion policy changed to `noMotion`: everything running stops, the light starts over.
  void applyPolicy(bool noMotion, DiroWendrilEditingController* focused);
  void scheduleAmbient();
  void cancelAmbient() { ambientTimer_.cancel(); }
  void stopLight();
  // Ends the breeze at once with the new text fully shown (`spare` keeps its transition).
  void stopBreeze(DiroWendrilEditingController* spare = nullptr);
  // The focused field's controller announced `transition` (its old text still shown).
  void startBreeze(ui::EditableText& field, DiroWendrilEditingController& controller,
                   const DiroWendrilTextTransition& transition);

  bool breezeRunning() const { return breath_.isAnimating(); }
  bool lightRunning() const { return light_.isAnimating(); }
  bool hasOldGlyphs() const { return glyphs_.has_value(); }
  double breath() const { return breath_.value(); }
  double light() const { return light_.value(); }

 private:
  static ui::FrameSource& lightFrames(ui::FrameSource& frames);
  bool draw(const Cairo::RefPtr<Cairo::Context>& cr);
  WendrilLightShape lightShape(double width, double height) const;
  void lightTick();
  void paintLight(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height);
  void paintOldGlyphs(const Cairo::RefPtr<Cairo::Context>& cr);
  std::optional<WendrilOldGlyphs> capture(ui::EditableText& field, const DiroWendrilTextTransition& transition);
  void breezeTick();
  void breezeDone();

  Gtk::Widget& host_;
  platform::Clock& clock_;
  Hooks hooks_;
  Gtk::DrawingArea overlay_;
  // Each runs once from 0 to 1 on the overlay's frames.
  ui::AnimationController light_;
  ui::AnimationController breath_;
  // The controller whose transition the breeze shows, while it exists.
  DiroWendrilEditingController* breathing() const;
  void setBreathing(DiroWendrilEditingController* controller);

  DiroWendrilEditingController* breathingController_ = nullptr;
  std::optional<platform::LifetimeTicket> breathingTicket_;
  std::optional<WendrilOldGlyphs> glyphs_;
  // The light's frame on screen and its shape, so that a frame that shows nothing new is not
  // drawn and one that does is drawn only where the light was or is.
  std::optional<WendrilLightFrame> shownLight_;
  std::optional<WendrilLightShape> shownShape_;
  platform::TimerHandle ambientTimer_;
};

}  // namespace diro::correction
