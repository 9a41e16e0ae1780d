/*
 * Builds the Science Center screen, an app bar over a framed column with a heading and one card,
 * and opens the Dorod 3O page when that card is pressed. The constructor keeps raw pointers to the
 * column and the heading so that restyle() can switch both between a wide and a narrow form. Each
 * allocation compares the form now wanted with wide_ and asks restyleSoon_ when they differ.
 * Pressing the card runs openDorod3o(), which joins a session to a new page and pushes it on the
 * navigator.
 */
#include <diro/university/dorod3o/diro_science_center_page.h>

#include "../../../pages/src/university_parts.h"

#include <diro/accounts/pages/account_palettes.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtkmm/button.h>

namespace diro::university {

DiroScienceCenterPage::DiroScienceCenterPage(std::shared_ptr<accounts::DiroAuthController> auth)
    : DiroScienceCenterPage(std::move(auth), Options{}) {}

DiroScienceCenterPage::DiroScienceCenterPage(std::shared_ptr<accounts::DiroAuthController> auth, Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), auth_(std::move(auth)), options_(std::move(options)) {
  ui::setKey(*this, "science-center");
  get_style_context()->add_class("diro-scaffold");
  auto* title = Gtk::make_managed<Gtk::Label>("Science Center");
  title->set_xalign(0);
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = title}), Gtk::PACK_SHRINK);

  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column_ = column.get();
  heading_ = &detail::universityText(*this, "Explore and ask questions");
  ui::setKey(*heading_, "science-center-heading");
  column->pack_start(*heading_, Gtk::PACK_SHRINK);
  column->pack_start(detail::universityText(*this, "Interactive experiences connected to the growing Dorod 3O Brain."),
                     Gtk::PACK_SHRINK);
  Gtk::Box& entry = detail::universityCardRow(*this, "applications-science-symbolic", "Dorod 3O",
                                              "Enter a microscopic environment, explore a report, and recall earlier "
                                              "experiences.");
  // release() gives up the unique_ptr and Gtk::manage() leaves the card to the container it is
  // packed into, so the column destroys it. The raw pointer stays usable for the key and the click
  // handler.
  Gtk::Button* card = detail::universityCard(entry).release();
  Gtk::manage(card);
  ui::setKey(*card, "science-center-dorod3o");
  card->signal_clicked().connect(sound::DiroOsSoundControls::press(*card, [this] { openDorod3o(); }));
  column->pack_start(*card, Gtk::PACK_SHRINK);

  dashboard::DiroDashModuleFrame::Options frame;
  frame.maxWidth = 1120;
  auto* module = Gtk::make_managed<dashboard::DiroDashModuleFrame>(std::move(column), frame);
  module->set_vexpand(true);
  pack_start(*module, Gtk::PACK_EXPAND_WIDGET);

  // Runs at every allocation but asks only when the form differs from wide_, so plain resizing
  // costs one comparison. Calling restyle() directly here would change borders and spacing in the
  // middle of a layout pass.
  signal_size_allocate().connect([this](Gtk::Allocation&) {
    if ((accounts::accountTabletPalette(*this) != nullptr) != wide_) restyleSoon_.ask();
  });
  show_all_children();
  restyle();
}

// The wide form: 28 pixels around the content and the larger headline; else 16 and the small one.
void DiroScienceCenterPage::restyle() {
  wide_ = accounts::accountTabletPalette(*this) != nullptr;
  column_->set_border_width(wide_ ? 28 : 16);
  column_->set_spacing(wide_ ? 16 : 12);
  auto style = heading_->get_style_context();
  style->remove_class(wide_ ? "diro-headline-small" : "diro-headline-medium");
  style->add_class(wide_ ? "diro-headline-medium" : "diro-headline-small");
}

// The session goes to the new page, whose destructor disposes it, so each press asks
// openDorod3oSession() again instead of keeping a session here.
void DiroScienceCenterPage::openDorod3o() {
  std::shared_ptr<Dorod3oSession> session = openDorod3oSession(auth_, options_.clientDependencies, options_.origin);
  auto page = std::make_unique<Dorod3oPage>(std::move(session), options_.page);
  (void)ui::Navigator::of(*this).push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"dorod3o"}));
}

}  // namespace diro::university
