#pragma once

// DiroAppearanceVariantTheme: a subtree theme made from the theme above by what the appearance
// scope above says (the refined presentation, awake or dream). The variant is made again
// whenever the wrapper comes into a window and whenever the appearance or the theme above
// changes; a variant of none lets the child see the theme above as it is. The area themes and
// the calls page's theme are made this way.

#include <diro/platform/signal.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/theme_data.h>

#include <memory>

namespace diro::dashboard {

class DiroAppearanceVariantTheme : public ui::SubtreeTheme {
 protected:
  DiroAppearanceVariantTheme();

  // The theme below this wrapper, seen from its parent; none keeps the theme above.
  virtual std::shared_ptr<const ui::ThemeData> variantAt(Gtk::Widget& parent) const = 0;

 private:
  void follow();
  void apply();

  platform::Subscription anchoring_;
  platform::Subscription appearance_;
  platform::Subscription themeAbove_;
};

}  // namespace diro::dashboard
