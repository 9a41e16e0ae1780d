#pragma once

// The calls page's own theme: under the refined presentation (an appearance scope above it) the
// page takes the call-centre variant of the theme above, the awake or the dream one as the
// appearance says, and follows both as they change. Without an appearance scope the page keeps
// the theme above as it is.

#include <diro/dashboard/appearance_variant_theme.h>

namespace diro::desktop::lite {

class CallCenterTheme : public dashboard::DiroAppearanceVariantTheme {
 public:
  CallCenterTheme();

 protected:
  std::shared_ptr<const ui::ThemeData> variantAt(Gtk::Widget& parent) const override;
};

}  // namespace diro::desktop::lite
