#pragma once

// The presentations a page that follows the presentation is shown in: Blue Linen and Royal
// Glass, each by day and at night. A screen test runs once in each, so the readable-text check
// of every screenshot (readable_text.h) sees every style:
//
//   for (const testing::PresentationCase& look : testing::allPresentations()) {
//     SCOPED_TRACE(look.name);
//     testing::TestWindow window;
//     Gtk::Box root;
//     testing::Presented presented(root, look);   // as the root installs it
//     ...
//     testing::saveScreenshot(window.window(), look.screenshotName("news-360x720"));
//   }

#include <diro/dashboard/dash_presentation.h>
#include <diro/ui/scope.h>
#include <diro/ui/theme_host.h>

#include <memory>
#include <string>
#include <vector>

namespace diro::testing {

struct PresentationCase {
  dashboard::DiroDashVisualStyle style;
  bool night;
  std::string name;  // "linen-day", "linen-night", "glass-day", "glass-night"

  // The screenshot's name in this presentation: `base` itself for Blue Linen by day (the one
  // docs/ keeps), else `base` with the presentation's name put in before its size, if it ends
  // in one ("news-glass-night-360x720").
  std::string screenshotName(const std::string& base) const;
};

// Blue Linen by day first.
const std::vector<PresentationCase>& allPresentations();

// The theme the root installs for a presentation: the style's theme by day or at night,
// lifted.
std::shared_ptr<const ui::ThemeData> presentedTheme(dashboard::DiroDashVisualStyle style, bool night);

// A presentation above `root` for as long as it lives, as the root gives it to every page: the
// presentation's scope and its theme, in force for the application.
class Presented {
 public:
  Presented(Gtk::Widget& root, const PresentationCase& look);
  Presented(const Presented&) = delete;
  Presented& operator=(const Presented&) = delete;

  dashboard::DiroDashPresentation& presentation() { return presentation_; }
  ui::ThemeHost& theme() { return theme_; }

 private:
  dashboard::DiroDashPresentation presentation_;
  ui::ThemeHost theme_;
  ui::ScopeAttachment presentationScope_;
  ui::ScopeAttachment themeScope_;
};

}  // namespace diro::testing
