/*
 * Makes the small widgets the paint sheets share and closes the sheet a widget sits in. The
 * builders return managed widgets by reference, so the caller has to put them in a container,
 * which then owns them. The context argument is an existing widget used to look up the theme or
 * presentation around it.
 */
#include "paint_sheet_parts.h"

#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/image.h>

namespace diro::paint {

Gtk::Label& paintHeading(const std::string& text, const Gtk::Widget& context) {
  auto* heading = Gtk::make_managed<Gtk::Label>(text);
  heading->set_xalign(0);
  heading->set_ellipsize(Pango::ELLIPSIZE_END);
  heading->set_lines(1);
  if (dashboard::DiroDashPresentation::maybeOf(context)) heading->get_style_context()->add_class("diro-headline-small");
  // Gives assistive tools a heading instead of a plain label.
  if (auto accessible = heading->get_accessible()) accessible->set_role(Atk::ROLE_HEADING);
  return *heading;
}

Gtk::Button& returnToCanvasButton(const Gtk::Widget& context, bool dreamFinish) {
  // The special finish needs all three: the caller asks for it, the appearance is not awake and no
  // dashboard presentation surrounds the context. Otherwise a plain button is made.
  const bool dream = dreamFinish && !page_services::DiroAppearanceScope::isAwake(context) &&
                     !dashboard::DiroDashPresentation::maybeOf(context);
  Gtk::Button* button = dream ? Gtk::make_managed<ui::FinishedButton>(dashboard::diroItalianActionFinish())
                              : Gtk::make_managed<Gtk::Button>();
  auto* icon = Gtk::make_managed<Gtk::Image>("window-close-symbolic", Gtk::ICON_SIZE_BUTTON);
  if (dream) {
    // Readable on the finish's dark fill, whatever the sheet's own text colour.
    const ui::Argb ink = dashboard::diroAccentInk(dashboard::diroItalianActionFinish().background.resolve({}));
    icon->override_color(Gdk::RGBA(ui::cssColor(ink)));
  }
  button->set_image(*icon);
  button->set_tooltip_text("Return to canvas");
  button->get_style_context()->add_class("diro-icon");
  button->set_size_request(48, 48);
  button->set_valign(Gtk::ALIGN_CENTER);
  ui::setKey(*button, "paint-sheet-close");
  // The button itself is the starting point of the search for the navigator, so no sheet has to be
  // passed in.
  button->signal_clicked().connect([button] { closeSheet(*button); });
  return *button;
}

ui::DecoratedBox& paintSwatch(PaintColor color, int side, double radius, const Gtk::Widget& context) {
  auto* swatch = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{
      .color = color, .borderRadius = radius, .borderColor = ui::Theme::of(context).colorScheme.outline,
      .borderWidth = 1});
  swatch->set_size_request(side, side);
  ui::letPointersThrough(*swatch);
  return *swatch;
}

// Does nothing when no navigator is found around the widget.
void closeSheet(Gtk::Widget& inside) {
  if (auto* navigator = ui::Navigator::maybeOf(inside)) navigator->maybePop();
}

}  // namespace diro::paint
