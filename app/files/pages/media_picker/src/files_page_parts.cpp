/*
 * Builds the small GTK pieces that the file pages have in common: labels, centred messages, app
 * bars, loading emblems and list tiles. Most are managed widgets returned by reference, so the
 * caller has to pack them into a container that then owns them. makeLabel() is the base for the
 * text helpers, which adjust its result afterwards.
 */
#include <diro/files/pages/files_page_parts.h>

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/ui/keys.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

namespace diro::files::pages {

// A maxLines of 0 leaves the height unlimited; a positive value cuts the text with an ellipsis at
// the end.
Gtk::Label& makeLabel(const std::string& text, LabelStyle style) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class(style.styleClass);
  label->set_xalign(style.centred ? 0.5f : 0.0f);
  label->set_justify(style.centred ? Gtk::JUSTIFY_CENTER : Gtk::JUSTIFY_LEFT);
  label->set_line_wrap(true);
  // Breaking inside a word is allowed when it does not fit, which long file names and paths
  // without spaces need.
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  if (style.maxLines > 0) {
    // GTK honours the line limit only on a label that both wraps and ellipsizes, so these settings
    // belong together.
    label->set_lines(style.maxLines);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  return *label;
}

Gtk::Widget& centredSentence(const std::string& text, const std::string& key) {
  Gtk::Label& label = makeLabel(text, {.centred = true});
  label.set_halign(Gtk::ALIGN_CENTER);
  label.set_valign(Gtk::ALIGN_CENTER);
  label.set_vexpand(true);
  label.set_margin_start(24);
  label.set_margin_end(24);
  ui::setKey(label, key);
  return label;
}

dashboard::DiroAppBar& titledAppBar(const std::string& title, const std::string& titleKey, bool tooltip) {
  Gtk::Label& label = makeLabel(title, {.styleClass = "diro-app-bar-title", .maxLines = 1});
  // Without wrapping the ellipsis set by makeLabel() keeps the title on one line; the optional
  // tooltip still shows it in full.
  label.set_line_wrap(false);
  ui::setKey(label, titleKey);
  if (tooltip) label.set_tooltip_text(title);
  return *Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = &label});
}

dashboard::DiroDashModuleFrame& moduleFrame(std::unique_ptr<Gtk::Widget> body) {
  return dashboard::diroDashPageFrame(std::move(body));
}

dashboard::DiroAlephLoader& pageLoadingEmblem() {
  auto* loader = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
      .size = 88, .turnPeriod = std::chrono::milliseconds(5000), .color = 0xFFD8B560, .label = "Loading"});
  loader->set_halign(Gtk::ALIGN_CENTER);
  loader->set_valign(Gtk::ALIGN_CENTER);
  return *loader;
}

// The caller owns the button through the unique_ptr, while the row belongs to the button. The row
// pointer is there for adding content after the icon and is valid only as long as the button
// lives.
ListTile listTile(const char* icon, int iconSize, int minimumHeight) {
  ListTile tile{std::make_unique<Gtk::Button>(), Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14)};
  tile.button->get_style_context()->add_class("diro-list-tile");
  tile.button->set_relief(Gtk::RELIEF_NONE);
  // A minimumHeight of 0 keeps the natural height; the -1 leaves the width unconstrained.
  if (minimumHeight > 0) tile.button->set_size_request(-1, minimumHeight);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  image->set_pixel_size(iconSize);
  tile.row->pack_start(*image, Gtk::PACK_SHRINK);
  tile.button->add(*tile.row);
  return tile;
}

void clearBox(Gtk::Box& box) { ui::removeAndDestroyChildren(box); }

}  // namespace diro::files::pages
