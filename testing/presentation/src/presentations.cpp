/*
 * Supplies the looks a screen test runs in and puts one above a widget tree. Each case names its
 * screenshots and picks a theme. That theme is built once, lifted, then installed for the
 * application and attached to the root.
 */
#include <diro/testing/presentations.h>

#include <diro/dashboard/ui_lift.h>

#include <map>
#include <regex>

namespace diro::testing {

using dashboard::DiroDashVisualStyle;

std::string PresentationCase::screenshotName(const std::string& base) const {
  if (style == DiroDashVisualStyle::royalLinen && !night) return base;
  static const std::regex size("[-_](\\d+x\\d+)$");
  std::smatch found;
  // With "map_360x720" in linen-night, the match is "_360x720" and the prefix "map", giving
  // "map-linen-night_360x720".
  if (std::regex_search(base, found, size)) return found.prefix().str() + "-" + name + found[0].str();
  return base + "-" + name;
}

const std::vector<PresentationCase>& allPresentations() {
  static const std::vector<PresentationCase> cases = {
      {DiroDashVisualStyle::royalLinen, false, "linen-day"},
      {DiroDashVisualStyle::royalLinen, true, "linen-night"},
      {DiroDashVisualStyle::cloudWhite, false, "glass-day"},
      {DiroDashVisualStyle::cloudWhite, true, "glass-night"},
  };
  return cases;
}

std::shared_ptr<const ui::ThemeData> presentedTheme(DiroDashVisualStyle style, bool night) {
  // One theme object per style and night, as the root keeps them (the lift is cached by object).
  static std::map<std::pair<DiroDashVisualStyle, bool>, std::shared_ptr<const ui::ThemeData>> themes;
  // The first lookup inserts a null pointer, so the theme is built once and later calls share that
  // object.
  auto& theme = themes[{style, night}];
  if (!theme) theme = std::make_shared<const ui::ThemeData>(dashboard::DiroDashPresentation::themeFor(style, night));
  return dashboard::DiroUiLift100::apply(theme);
}

Presented::Presented(Gtk::Widget& root, const PresentationCase& look)
    : presentation_(dashboard::DiroDashPresentation::Settings{look.style, {}, look.night, {}, false, {}}) {
  theme_.setTheme(presentedTheme(look.style, look.night));
  theme_.makeApplicationTheme();
  // Both attachments are declared after the objects they come from, so they are destroyed before
  // them.
  presentationScope_ = presentation_.attachTo(root);
  themeScope_ = theme_.attachTo(root);
}

}  // namespace diro::testing
