#pragma once

// ProgramChrome: what every personal and profile program page sits in. On a phone the page's
// own ground (the look's background); over everything in it the controls' theme of the look
// (programControlsTheme); from 760 pixels under a palette the input programs' tablet frame,
// which leaves the ground off on its card; and around it all the phone scaffold with the
// "Diro Home" bar. The scaffold never pops its route: the system back gesture (or key) runs
// the back action while the page is the one shown.

#include "program_look.h"

#include <diro/dashboard/phone_scaffold.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::ui {
class DecoratedBox;
class SubtreeTheme;
}  // namespace diro::ui

namespace diro::programs {

struct ProgramChromeOptions {
  std::function<void()> onBack;
  std::function<void()> onHome;
  // The scaffold's key; none when empty.
  std::string key;
};

class ProgramChrome {
 public:
  // Builds the chrome around `page` and packs it into `owner`, which it stays part of.
  ProgramChrome(Gtk::Box& owner, ProgramChromeOptions options, std::unique_ptr<Gtk::Widget> page);
  ProgramChrome(const ProgramChrome&) = delete;
  ProgramChrome& operator=(const ProgramChrome&) = delete;

  // The ground of `look`, and once the owner is in a window the controls' theme of `look`.
  void applyLook(const ProgramLook& look);
  dashboard::DiroPhoneScaffold& scaffold() const { return *scaffold_; }

 private:
  Gtk::Box& owner_;
  dashboard::DiroPhoneScaffold* scaffold_ = nullptr;
  ui::SubtreeTheme* themed_ = nullptr;
  ui::DecoratedBox* ground_ = nullptr;
};

}  // namespace diro::programs
