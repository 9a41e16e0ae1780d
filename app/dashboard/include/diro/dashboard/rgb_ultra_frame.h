#pragma once

// DiroRgbUltraFrame: wraps a page while the light show may send its colours to the screen.
// While the show runs with the ultra output the frame dims the page ("rgb-ultra-dim"), puts a
// stop button in its top-right corner ("rgb-ultra-stop") and draws the light circle
// ("rgb-ultra-circle") wherever a descendant placed the frame's target (DiroRgbUltraTarget);
// without a target only the dim layer and the button appear. Descendants find the frame's
// anchor with DiroRgbUltraFrame::of.

#include <diro/dashboard/rgb_ultra_painter.h>
#include <diro/platform/change_notifier.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/repeating_motion.h>
#include <diro/ui/scope.h>
#include <diro/wellbeing/glow_controller.h>

#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>

#include <memory>
#include <optional>

namespace diro::dashboard {

class DiroRgbUltraTarget;

// The frame's link: which target (if any) the circle follows.
class DiroRgbUltraLink : public platform::ChangeNotifier {
 public:
  DiroRgbUltraTarget* target() const { return target_; }

 private:
  friend class DiroRgbUltraTarget;
  void attach(DiroRgbUltraTarget* target);
  void detach(DiroRgbUltraTarget* target);
  void moved() { notifyListeners(); }
  DiroRgbUltraTarget* target_ = nullptr;
};

// What descendants read: the link, and whether the show runs with the ultra output. Listeners
// are told only when the active flag changes.
class DiroRgbUltraAnchor : public platform::ChangeNotifier {
 public:
  explicit DiroRgbUltraAnchor(DiroRgbUltraLink& link) : link_(link) {}
  DiroRgbUltraLink& link() const { return link_; }
  bool active() const { return active_; }
  void setActive(bool active);

 private:
  DiroRgbUltraLink& link_;
  bool active_ = false;
};

// A box of the circle's size that fixes where the circle is drawn: its top-left corner.
class DiroRgbUltraTarget : public Gtk::EventBox {
 public:
  DiroRgbUltraTarget(DiroRgbUltraLink& link, double size);
  ~DiroRgbUltraTarget() override;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_map() override;
  void on_unmap() override;

 private:
  DiroRgbUltraLink& link_;
};

class DiroRgbUltraCircle : public Gtk::DrawingArea {
 public:
  struct Options {
    double size = 56;
    DiroUltraLook look;
    ui::FrameSource* frames = nullptr;  // the window's frame clock when null
  };
  explicit DiroRgbUltraCircle(Options options);

  // New colour, mode or level; the awake flag is read from the appearance above.
  void setLook(DiroUltraLook look);
  const DiroUltraLook& look() const { return painter_->look(); }
  double turn() const { return motion_.value(); }
  std::chrono::milliseconds period() const { return motion_.period(); }
  bool moving() const { return motion_.isRunning(); }
  DiroUltraPainter& painter() { return *painter_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_hierarchy_changed(Gtk::Widget* previous) override;

 private:
  void sync();

  double size_;
  std::unique_ptr<DiroUltraPainter> painter_;
  ui::RepeatingMotion motion_;
};

class DiroRgbUltraFrame : public Gtk::Overlay {
 public:
  struct Options {
    wellbeing::DiroGlowController* controller = nullptr;  // required
    double circleSize = 56;
    ui::FrameSource* frames = nullptr;
  };
  // The child becomes the frame's (managed) content.
  DiroRgbUltraFrame(Options options, Gtk::Widget& child);
  ~DiroRgbUltraFrame() override;

  // The nearest frame's anchor above `widget`, or null.
  static DiroRgbUltraAnchor* of(const Gtk::Widget& widget) { return ui::Scope<DiroRgbUltraAnchor>::maybeOf(widget); }

  DiroRgbUltraLink& link() { return link_; }
  DiroRgbUltraAnchor& anchor() { return anchor_; }
  // The circle while it is shown, else null.
  DiroRgbUltraCircle* circle() { return circle_.get(); }

 private:
  void rebuild();
  bool placeOverlay(Gtk::Widget* widget, Gdk::Rectangle& allocation);

  Options options_;
  DiroRgbUltraLink link_;
  DiroRgbUltraAnchor anchor_{link_};
  ui::ScopeAttachment anchorScope_;
  std::unique_ptr<Gtk::DrawingArea> dim_;
  std::unique_ptr<DiroRgbUltraCircle> circle_;
  std::unique_ptr<Gtk::Button> stop_;
  platform::Subscription controllerChanged_;
  platform::Subscription linkChanged_;
};

}  // namespace diro::dashboard
