#pragma once

// DiroApplicationTheme: the application's theme (its style sheet on the screen and the theme
// scope above every page) while it lives. The first theme is put in place at once; a later
// change animates over 200 ms, and showing the theme in force again changes nothing. The theme
// object shown is the one pages find (themes derived from it are cached by its identity).

#include <diro/platform/timer.h>
#include <diro/ui/theme_host.h>

namespace diro::shell {

class DiroApplicationTheme {
 public:
  static constexpr std::chrono::milliseconds kChangeDuration{200};

  DiroApplicationTheme(platform::Clock& clock, Gtk::Widget& scopeHost);
  ~DiroApplicationTheme();
  DiroApplicationTheme(const DiroApplicationTheme&) = delete;
  DiroApplicationTheme& operator=(const DiroApplicationTheme&) = delete;

  void show(std::shared_ptr<const ui::ThemeData> theme);
  const std::shared_ptr<const ui::ThemeData>& theme() const { return host_.sharedTheme(); }

 private:
  ui::ThemeHost host_;
  ui::ScopeAttachment scope_;
  bool shown_ = false;
};

}  // namespace diro::shell
