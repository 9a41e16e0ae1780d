/*
 * Compares the width first, so a screen below the limit gets null even with a palette above it;
 * the limit itself counts as wide.
 */
#include <diro/accounts/pages/account_palettes.h>

#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/ui/media_query.h>

namespace diro::accounts {

const dashboard::DiroDashPalette* accountTabletPalette(const Gtk::Widget& context) {
  if (ui::MediaQuery::of(context).width < dashboard::DiroDashModuleFrame::kTabletWidth) return nullptr;
  return dashboard::diroCommunityPalette(context);
}

}  // namespace diro::accounts
