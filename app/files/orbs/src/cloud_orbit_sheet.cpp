/*
 * Wraps a caller's screen in a fixed-height box with its own overlay host and shows it as a modal
 * bottom sheet. Ownership of the screen passes from the caller to the box, and the box goes to the
 * sheet call.
 */
#include "cloud_orbit_sheet.h"

#include <diro/page_services/appearance.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/keys.h>
#include <diro/ui/overlay_host.h>

#include <gtkmm/box.h>

namespace diro::files::orbs {
namespace {

constexpr double kSheetHeightShare = 0.88;

class CloudOrbitSheet : public Gtk::Box {
 public:
  CloudOrbitSheet(std::unique_ptr<Gtk::Widget> screen, int height, platform::Clock& clock)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), screen_(std::move(screen)), host_(clock) {
    set_size_request(-1, height);
    ui::setKey(host_, "cloud-orbit-sheet-host");
    // Uses the member, since the constructor parameter was emptied by the move.
    host_.add(*screen_);
    pack_start(host_, Gtk::PACK_EXPAND_WIDGET);
    show_all_children();
  }

 private:
  // Declared before host_ so it is destroyed after it; the host holds this widget only by
  // reference.
  std::unique_ptr<Gtk::Widget> screen_;
  ui::OverlayHost host_;
};

}  // namespace

ui::RouteResult showCloudOrbitSheet(const Gtk::Widget& context, std::unique_ptr<Gtk::Widget> screen) {
  const Gtk::Widget* top = context.get_toplevel();
  // The cast drops the fraction: without a top-level widget, 720 * 0.88 = 633.6 gives 633.
  const int height = static_cast<int>((top ? top->get_allocated_height() : 720) * kSheetHeightShare);
  ui::OverlayHost* outer = ui::OverlayHost::maybeOf(context);
  // An enclosing host's clock is reused, so both hosts run on the same time source.
  auto sheet = std::make_unique<CloudOrbitSheet>(std::move(screen), height,
                                                 outer ? outer->clock() : platform::systemClock());
  ui::BottomSheetOptions options{.key = "cloud-orbit-sheet", .isScrollControlled = true};
  ui::ShapeBorder corners;
  if (page_services::DiroAppearanceScope::isAwake(context)) {
    corners = {.radius = 10, .bottomRadius = 0, .form = ui::CornerForm::bevelled};
  } else {
    corners = {.radius = 28, .bottomRadius = 0};
  }
  options.shape = corners;
  return ui::showModalBottomSheet(context, std::move(sheet), std::move(options));
}

}  // namespace diro::files::orbs
