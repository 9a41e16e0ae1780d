#pragma once

// showModalBottomSheet: pushes a bottom sheet on the nearest navigator above `context` (the
// outermost one with useRootNavigator) and returns its result.

#include <diro/ui/modal_route.h>
#include <diro/ui/route_result.h>
#include <diro/ui/theme_data.h>

#include <gdkmm/rgba.h>
#include <gtkmm/widget.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::ui {

struct BottomSheetOptions {
  std::string key;
  bool isDismissible = true;
  bool showDragHandle = false;
  // The sheet may take the whole height instead of at most 9/16 of it.
  bool isScrollControlled = false;
  std::optional<Gdk::RGBA> barrierColor;
  bool useRootNavigator = false;
  // The sheet's outline (its top corners) in place of the theme's; bevelled ones too.
  std::optional<ShapeBorder> shape;
  RouteSettings settings;
};

RouteResult showModalBottomSheet(const Gtk::Widget& context, std::unique_ptr<Gtk::Widget> content,
                                 BottomSheetOptions options = {});

}  // namespace diro::ui
