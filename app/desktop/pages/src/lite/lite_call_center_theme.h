#pragma once

// The calls page's own theme: under the refined presentation (an appearance scope above it) the
// page takes the call-centre variant of the theme above, the awake or the dream one as the
// appearance says, and follows both as they change. Without an appearance scope the page keeps
// the theme above as it is.

#include <diro/platform/signal.h>
#include <diro/ui/subtree_theme.h>

namespace diro::desktop::lite {

class CallCenterTheme : public ui::SubtreeTheme {
 public:
  CallCenterTheme();

 private:
  void follow();
  void apply();

  platform::Subscription anchoring_;
  platform::Subscription appearance_;
  platform::Subscription themeAbove_;
};

}  // namespace diro::desktop::lite
