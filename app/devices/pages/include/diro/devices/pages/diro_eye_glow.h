#pragma once

// DiroEyeGlowTarget: one target of the gaze selection. While tracking is on and the controller's
// active target is this one's id, its child stands in a warm glow (0xB3FFD36A, blurred 18
// pixels, spread 3) inside a 2-pixel border of 0xFFFFD36A with corners of radius 18; otherwise
// there is neither. The change runs over 250 ms. The glow is painted around the child, outside
// the target's own area; it takes no room and no input.

#include <diro/devices/diro_eye_tracking.h>
#include <diro/platform/listener_list.h>
#include <diro/ui/animation_controller.h>
#include <diro/ui/frame_source.h>

#include <gtkmm/box.h>

#include <string>

namespace diro::devices {

class DiroEyeGlowTarget : public Gtk::Box {
 public:
  // `child` becomes the target's (managed) child. `frames`: the window's frame clock when null.
  DiroEyeGlowTarget(DiroEyeTrackingController& controller, std::string id, Gtk::Widget& child,
                    ui::FrameSource* frames = nullptr);
  ~DiroEyeGlowTarget() override;

  const std::string& id() const { return id_; }
  // Whether the target is the one looked at now (the glow goes towards full).
  bool lit() const { return lit_; }
  // How much of the glow is shown, 0 to 1.
  double glow() const { return glow_.value(); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void follow();

  DiroEyeTrackingController& controller_;
  std::string id_;
  bool lit_ = false;
  ui::AnimationController glow_;
  platform::Subscription changes_;
};

}  // namespace diro::devices
