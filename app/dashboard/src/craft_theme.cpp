/*
 * Wraps one child and gives it the theme of a fixed lane, based on the theme that applies at the
 * parent. A move in the widget tree looks up the appearance and theme host above again, and a
 * change reported by either leads to the same refresh, which sets a theme or clears it.
 */
#include <diro/dashboard/craft_theme.h>

#include <diro/dashboard/awake_themes.h>
#include <diro/dashboard/craft_lanes.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>

namespace diro::dashboard {

DiroItalianCraftTheme::DiroItalianCraftTheme(std::string laneId, Gtk::Widget& child) : laneId_(std::move(laneId)) {
  add(child);
  placed_ = signal_hierarchy_changed().connect([this](Gtk::Widget*) { follow(); });
  follow();
}

// The callbacks capture this object, so all three are cut off before its members go away.
DiroItalianCraftTheme::~DiroItalianCraftTheme() {
  placed_.disconnect();
  appearanceChanges_.cancel();
  themeChanges_.cancel();
}

// Listens to the appearance and the theme host above this view, whichever they are now.
void DiroItalianCraftTheme::follow() {
  Gtk::Widget* parent = get_parent();
  auto* appearance = parent ? page_services::DiroAppearanceScope::maybeOf(*parent) : nullptr;
  auto* host = parent ? ui::ThemeHost::maybeOf(*parent) : nullptr;
  // Subscribes again only when a different ancestor is found; having none leaves an empty
  // subscription.
  if (appearance != followedAppearance_) {
    followedAppearance_ = appearance;
    appearanceChanges_ = appearance ? appearance->listen([this] { refresh(); }) : platform::Subscription();
  }
  if (host != followedTheme_) {
    followedTheme_ = host;
    themeChanges_ = host ? host->listen([this] { refresh(); }) : platform::Subscription();
  }
  refresh();
}

void DiroItalianCraftTheme::refresh() {
  Gtk::Widget* parent = get_parent();
  // The null test must come first, because the other two checks dereference the parent.
  if (!parent || DiroDashPresentation::maybeOf(*parent) ||
      !page_services::DiroAppearanceScope::usesRefinedPresentation(*parent)) {
    clearTheme();
    return;
  }
  // Read from the parent so that this view's own theme never becomes its base and repeated
  // refreshes do not stack.
  const auto inherited = ui::Theme::sharedOf(*parent);
  setTheme(page_services::DiroAppearanceScope::isAwake(*parent) ? DiroAwakeThemes::craftTheme(laneId_, inherited)
                                                                 : DiroItalianKiss1850::themeFor(laneId_, inherited));
}

}  // namespace diro::dashboard
