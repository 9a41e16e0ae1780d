#pragma once

// What the paint page's sheets share: the heading in the paint heading style (the small
// headline of the dashboard's theme in its presentation, else the default text style), the
// close button "Return to canvas", a line of text, and the host a sheet acts through.

#include "paint_page_controller.h"

#include <diro/ui/decorated_box.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>

namespace diro::paint {

// What a sheet reaches of the page while it is open. Every action checks `page` first: the
// page may have gone while the sheet was still shown.
struct PaintSheetHost {
  PaintPageController& controller;
  platform::LifetimeTicket page;
  // The page shows the state again.
  std::function<void()> refreshPage;
  std::function<void()> onHome;
  // The widget the page's scopes (appearance, presentation) are read from.
  const Gtk::Widget& context;
};

// The heading `text`, one line cut with an ellipsis, in the paint heading style.
Gtk::Label& paintHeading(const std::string& text, const Gtk::Widget& context);
// An icon button with the tooltip "Return to canvas" that closes the sheet it is in; with
// `dreamFinish`, in the dream appearance without a dashboard presentation, it wears the dream
// action finish.
Gtk::Button& returnToCanvasButton(const Gtk::Widget& context, bool dreamFinish);
// A square of `color` with the theme's outline colour as its border.
ui::DecoratedBox& paintSwatch(PaintColor color, int side, double radius, const Gtk::Widget& context);
// Closes the sheet `inside` belongs to.
void closeSheet(Gtk::Widget& inside);

}  // namespace diro::paint
