#pragma once

// DiroDashNightShortcuts: F9 switches the presentation to day, F10 to night, wherever the
// keyboard focus is inside `target`'s window. Plain keys only (no modifier held); a held key's
// repeats switch again, to the same value.

#include <gtkmm/widget.h>

#include <functional>

namespace diro::dashboard {

class DiroDashNightShortcuts {
 public:
  DiroDashNightShortcuts(Gtk::Widget& target, std::function<void(bool night)> onNight);
  ~DiroDashNightShortcuts();
  DiroDashNightShortcuts(const DiroDashNightShortcuts&) = delete;
  DiroDashNightShortcuts& operator=(const DiroDashNightShortcuts&) = delete;

  // Whether a plain key press with `keyval` is one of the shortcuts (and runs it).
  bool handleKey(unsigned keyval);

 private:
  sigc::connection connection_;
  std::function<void(bool)> onNight_;
};

}  // namespace diro::dashboard
