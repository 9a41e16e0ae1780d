#include <diro/boost/pages/native_tablet_frame.h>

#include <diro/dashboard/dash_module_frame.h>

namespace diro::boost {

std::unique_ptr<Gtk::Widget> nativeTabletFrame(std::unique_ptr<Gtk::Widget> child) {
  dashboard::DiroDashModuleFrame::Options options;
  options.maxWidth = 1120;
  options.insets = {28, 20, 28, 24};
  options.halign = Gtk::ALIGN_CENTER;
  options.valign = Gtk::ALIGN_FILL;
  options.transparentOnTablet = true;
  return std::make_unique<dashboard::DiroDashModuleFrame>(std::move(child), options);
}

}  // namespace diro::boost
