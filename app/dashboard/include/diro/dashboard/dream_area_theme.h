#pragma once

// DiroDreamAreaTheme: wraps a page in the theme variant of a named area of the shell (one of
// kDiroAreaIds, "files" for the plain file manager), so that each area has its own colour
// steps. The variant is made from the theme above, by the dream or the awake family as the
// appearance scope says, whenever the wrapper comes into a window and when the appearance or
// the theme above changes. Without an appearance scope above (outside the refined
// presentation) the page keeps the theme above as it is.

#include <diro/dashboard/appearance_variant_theme.h>

#include <string>

namespace diro::dashboard {

class DiroDreamAreaTheme : public DiroAppearanceVariantTheme {
 public:
  // Throws ArgumentError for an area outside kDiroAreaIds.
  explicit DiroDreamAreaTheme(std::string areaId);

  const std::string& areaId() const { return areaId_; }

 protected:
  std::shared_ptr<const ui::ThemeData> variantAt(Gtk::Widget& parent) const override;

 private:
  std::string areaId_;
};

}  // namespace diro::dashboard
