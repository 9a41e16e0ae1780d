/*
 * Keeps this widget's theme in step with its surroundings: each anchoring looks up the appearance
 * controller and theme host above and subscribes to both, and a notice from either works the
 * variant out again.
 */
#include <diro/dashboard/appearance_variant_theme.h>

#include <diro/page_services/appearance.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/theme_host.h>

namespace diro::dashboard {

DiroAppearanceVariantTheme::DiroAppearanceVariantTheme() {
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { follow(); });
}

// Listens to the appearance and the theme host above, whichever they are now.
void DiroAppearanceVariantTheme::follow() {
  Gtk::Widget* parent = get_parent();
  page_services::DiroAppearanceController* appearance =
      parent ? page_services::DiroAppearanceScope::maybeOf(*parent) : nullptr;
  // Assigning here replaces the subscription held for the previous place; without a controller an
  // empty one takes its slot.
  appearance_ = appearance ? appearance->listen([this] { apply(); }) : platform::Subscription();
  ui::ThemeHost* above = parent ? ui::ThemeHost::maybeOf(*parent) : nullptr;
  themeAbove_ = above ? above->listen([this] { apply(); }) : platform::Subscription();
  apply();
}

void DiroAppearanceVariantTheme::apply() {
  Gtk::Widget* parent = get_parent();
  // With no parent or no variant the theme is cleared, so none lingers from an earlier place.
  std::shared_ptr<const ui::ThemeData> variant = parent ? variantAt(*parent) : nullptr;
  if (variant) {
    setTheme(std::move(variant));
  } else {
    clearTheme();
  }
}

}  // namespace diro::dashboard
