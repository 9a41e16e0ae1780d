#pragma once

// DiroDashThemeData: the dashboard's extension of the application theme, the palette source
// of pages shown outside every presentation. While the theme animates, it steps from the old
// value to the new one halfway through; it never blends.

#include <diro/dashboard/dash_palette.h>
#include <diro/ui/theme_data.h>

namespace diro::dashboard {

class DiroDashThemeData final : public ui::ThemeExtension {
 public:
  constexpr DiroDashThemeData(DiroDashVisualStyle visualStyle = DiroDashVisualStyle::royalLinen,
                              bool night = false)
      : visualStyle(visualStyle), night(night) {}

  DiroDashVisualStyle visualStyle;
  bool night;

  const DiroDashPalette& palette() const { return diroDashPaletteOf(visualStyle, night); }

  std::type_index type() const override { return typeid(DiroDashThemeData); }
  bool equals(const ui::ThemeExtension& other) const override;
  std::shared_ptr<const ui::ThemeExtension> lerp(const std::shared_ptr<const ui::ThemeExtension>& self,
                                                 const ui::ThemeExtension* other, double t) const override;
  bool operator==(const DiroDashThemeData& other) const {
    return visualStyle == other.visualStyle && night == other.night;
  }
};

}  // namespace diro::dashboard
