/*
 * Opens a bottom sheet as a modal route. The options are translated into the modal's own, the
 * content moves into the route, and the navigator's push yields the result handed to the caller.
 */
#include <diro/ui/bottom_sheet.h>

#include <diro/ui/navigator.h>
#include <diro/ui/theme_host.h>

namespace diro::ui {

RouteResult showModalBottomSheet(const Gtk::Widget& context, std::unique_ptr<Gtk::Widget> content,
                                 BottomSheetOptions options) {
  Navigator& navigator =
      options.useRootNavigator ? Navigator::rootOf(context) : Navigator::of(context);
  ModalOptions modal;
  modal.placement = ModalPlacement::bottomSheet;
  modal.key = std::move(options.key);
  modal.barrierDismissible = options.isDismissible;
  // The caller's colour wins over the theme's; with neither, the ModalOptions default stays.
  if (options.barrierColor) {
    modal.barrierColor = *options.barrierColor;
  } else if (const auto themed = Theme::of(context).bottomSheet.modalBarrierColor) {
    modal.barrierColor = Gdk::RGBA(cssColor(*themed));  // the theme's barrier, when it has one
  }
  modal.showDragHandle = options.showDragHandle;
  modal.fullHeight = options.isScrollControlled;
  modal.sheetShape = options.shape;
  // Content, settings and key are moved, so the options are spent after this.
  auto route = std::make_shared<ModalRoute>(std::move(content), std::move(modal),
                                            std::move(options.settings));
  return navigator.push(route);
}

}  // namespace diro::ui
