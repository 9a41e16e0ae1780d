/*
 * Decides whether a page takes its wide form and frames it there: the community palette is handed
 * out only from tablet width upward, and the frame centres its child at no more than 1120 wide.
 */
#include <diro/boost/pages/native_tablet_frame.h>

#include <diro/dashboard/community_colors.h>
#include <diro/ui/media_query.h>

namespace diro::boost {

const dashboard::DiroDashPalette* diroNativeDash(const Gtk::Widget& context) {
  // A width equal to kDiroNativeTabletWidth already gets the palette; below it the result is null,
  // which callers must check.
  if (ui::MediaQuery::of(context).width < kDiroNativeTabletWidth) return nullptr;
  return dashboard::diroCommunityPalette(context);
}

std::unique_ptr<dashboard::DiroDashModuleFrame> diroNativeTabletFrame(std::unique_ptr<Gtk::Widget> child) {
  dashboard::DiroDashModuleFrame::Options options;
  options.maxWidth = 1120;
  options.insets = {.left = 28, .top = 20, .right = 28, .bottom = 24};
  options.halign = Gtk::ALIGN_CENTER;
  options.valign = Gtk::ALIGN_FILL;  // the page is a list: it takes the card's whole height
  options.transparentOnTablet = true;
  return std::make_unique<dashboard::DiroDashModuleFrame>(std::move(child), options);
}

}  // namespace diro::boost
