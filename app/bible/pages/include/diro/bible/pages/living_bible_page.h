#pragma once

// LivingBiblePage: the screen of the Raruro Zovid story game, built without arguments (the home
// opens it for "games/living-bible", the games catalogue for its entry "The Raruro Zovid").
// This first form shows its top bar and the welcome of the journey menu.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>

namespace diro::dashboard {
class DiroAppBar;
}
namespace diro::ui {
class ColoredBox;
}

namespace diro::bible {

class LivingBiblePage : public Gtk::Box {
 public:
  static constexpr const char* kTitle = "The Raruro Zovid";

  LivingBiblePage();
  ~LivingBiblePage() override;

 private:
  void refresh();

  std::unique_ptr<ui::ColoredBox> background_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box* barSlot_ = nullptr;
  std::unique_ptr<dashboard::DiroAppBar> bar_;
  Gtk::Label headline_;
  Gtk::Label welcome_;
};

}  // namespace diro::bible
