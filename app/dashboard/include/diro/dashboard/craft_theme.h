#pragma once

// DiroItalianCraftTheme: gives its child the theme variant of one craft lane. Inside the
// dashboard (a presentation in scope) the child keeps the dashboard's look; otherwise, under an
// appearance scope, it gets the awake or the dream variant of the inherited theme; with neither
// it keeps the inherited theme. It follows the appearance and the inherited theme as they
// change.

#include <diro/platform/listener_list.h>
#include <diro/ui/subtree_theme.h>

#include <string>

namespace diro::dashboard {

class DiroItalianCraftTheme : public ui::SubtreeTheme {
 public:
  DiroItalianCraftTheme(std::string laneId, Gtk::Widget& child);
  ~DiroItalianCraftTheme() override;

  const std::string& laneId() const { return laneId_; }

 private:
  void follow();
  void refresh();

  std::string laneId_;
  const void* followedAppearance_ = nullptr;
  const void* followedTheme_ = nullptr;
  platform::Subscription appearanceChanges_;
  platform::Subscription themeChanges_;
  sigc::connection placed_;
};

}  // namespace diro::dashboard
