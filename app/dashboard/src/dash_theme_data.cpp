/*
 * Lets a theme carry the dashboard's style data, compared by type and value.
 */
#include <diro/dashboard/dash_theme_data.h>

namespace diro::dashboard {

bool DiroDashThemeData::equals(const ui::ThemeExtension& other) const {
  const auto* same = dynamic_cast<const DiroDashThemeData*>(&other);
  return same && *same == *this;
}

std::shared_ptr<const ui::ThemeExtension> DiroDashThemeData::lerp(
    const std::shared_ptr<const ui::ThemeExtension>& self, const ui::ThemeExtension* other, double t) const {
  const auto* next = dynamic_cast<const DiroDashThemeData*>(other);
  // Style data can't be blended, so it switches halfway: 0.49 keeps self, 0.5 takes the other.
  if (!next || t < 0.5) return self;
  return std::make_shared<const DiroDashThemeData>(*next);
}

}  // namespace diro::dashboard
