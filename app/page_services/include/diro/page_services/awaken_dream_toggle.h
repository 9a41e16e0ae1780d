#pragma once

// DiroAwakenDreamHeaderToggle: the header control that switches the shell between its awake
// and dream appearance, through the nearest appearance scope. It shows a sun while the shell is
// awake and a moon while it dreams; with `labelled` the appearance's name stands beside the
// icon. Outside every appearance scope it has nothing to switch and is disabled.

#include <diro/page_services/appearance.h>
#include <diro/platform/listener_list.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>

namespace diro::page_services {

class DiroAwakenDreamHeaderToggle : public Gtk::Button {
 public:
  explicit DiroAwakenDreamHeaderToggle(bool labelled = false);
  ~DiroAwakenDreamHeaderToggle() override;

 protected:
  void on_clicked() override;

 private:
  void follow();
  void showAppearance();

  bool labelled_;
  Gtk::Image icon_;
  DiroAppearanceController* controller_ = nullptr;
  platform::Subscription listening_;
  sigc::connection hierarchy_;
};

}  // namespace diro::page_services
