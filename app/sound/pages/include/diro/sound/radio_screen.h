#pragma once

// DiroRadioScreen: the radio app: the station's name, an icon and a sentence for what the radio
// is doing, and one Play/Pause button. It does not own the radio (the home's one controller):
// its first opening starts it, later openings leave it as it is, and it keeps playing after
// the screen is closed.

#include <diro/platform/signal.h>
#include <diro/sound/radio_controller.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

namespace diro::dashboard {
class DiroDashResponsiveChrome;
}

namespace diro::sound {

class DiroRadioScreen : public Gtk::Box {
 public:
  explicit DiroRadioScreen(DiroRadioController& controller);
  ~DiroRadioScreen() override;

 private:
  void build();
  void refresh();

  DiroRadioController& controller_;
  dashboard::DiroDashResponsiveChrome* chrome_ = nullptr;
  Gtk::Box* iconSlot_ = nullptr;
  Gtk::Label* status_ = nullptr;
  Gtk::Label* note_ = nullptr;
  Gtk::Button* button_ = nullptr;
  std::string shownIcon_;
  platform::Subscription changes_;
  platform::Subscription anchoring_;
  sigc::connection sized_;
};

}  // namespace diro::sound
