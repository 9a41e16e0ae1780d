/*
 * Builds the small widgets that the store page and its views are put together from. The functions
 * that create a widget make it managed and return it unattached, so the caller must add it to a
 * container, which then owns it. The two widget classes take their colours from the theme in
 * restyle(), which runs on construction and again from their watch. clearChildren() empties a box
 * so that it can be filled anew.
 */
#include "rings_page_parts.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/ui/color.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/theme_host.h>

#include <glibmm/markup.h>
#include <gtkmm/box.h>

namespace diro::rings::pages {

Gtk::Label& ringsLabel(const std::string& text, const char* styleClass, const std::string& key, bool centred) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class(styleClass);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_xalign(centred ? 0.5f : 0.0f);
  label->set_justify(centred ? Gtk::JUSTIFY_CENTER : Gtk::JUSTIFY_LEFT);
  if (!key.empty()) ui::setKey(*label, key);
  return *label;
}

void setTabularText(Gtk::Label& label, const std::string& text, int weight) {
  // The text is escaped because set_markup() parses it: a bare "<" or "&" would make the markup
  // invalid.
  label.set_markup("<span font_features=\"tnum\" weight=\"" + std::to_string(weight) + "\">" +
                   Glib::Markup::escape_text(text) + "</span>");
}

MutedLabel::MutedLabel(const std::string& text, const char* styleClass) : Gtk::Label(text) {
  get_style_context()->add_class(styleClass);
  set_line_wrap(true);
  set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  set_xalign(0);
  restyle();
}

void MutedLabel::restyle() {
  ui::setOwnLook(*this, "color: " + ui::cssColor(ui::Theme::of(*this).colorScheme.onSurfaceVariant) + ";");
}

TonalButton::TonalButton() { restyle(); }

void TonalButton::restyle() {
  const ui::ColorScheme& scheme = ui::Theme::of(*this).colorScheme;
  // GTK paints a background image over the background colour, so an image set by the theme would
  // hide the container colour if it were not turned off here.
  ui::setOwnLook(*this, "background-image: none; background-color: " + ui::cssColor(scheme.secondaryContainer) +
                            "; color: " + ui::cssColor(scheme.onSecondaryContainer) + "; border-radius: 20px;");
}

dashboard::DiroAppBar& ringsAppBar(const std::string& title, Gtk::Widget* leading, std::vector<Gtk::Widget*> actions) {
  auto* label = Gtk::make_managed<Gtk::Label>(title);
  label->get_style_context()->add_class("diro-app-bar-title");
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  dashboard::DiroAppBar::Options options;
  options.leading = leading;
  options.title = label;
  options.actions = std::move(actions);
  return *Gtk::make_managed<dashboard::DiroAppBar>(std::move(options));
}

dashboard::DiroAlephLoader& ringsLoadingEmblem(double size) {
  // The store asks for 88 in the page body, which gets the word, and for 20 inside buttons, which
  // is below 48 and gets the emblem alone.
  auto* loader = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
      .size = size, .color = 0xFFD8B560, .label = size >= 48 ? "Loading" : ""});
  loader->set_halign(Gtk::ALIGN_CENTER);
  loader->set_valign(Gtk::ALIGN_CENTER);
  return *loader;
}

RingsCard ringsCard(Gtk::Orientation orientation, int spacing, int padding) {
  RingsCard made{Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL), Gtk::make_managed<Gtk::Box>(orientation, spacing)};
  made.card->get_style_context()->add_class("diro-card");
  made.content->set_margin_start(padding);
  made.content->set_margin_end(padding);
  made.content->set_margin_top(padding);
  made.content->set_margin_bottom(padding);
  made.card->pack_start(*made.content, Gtk::PACK_EXPAND_WIDGET);
  return made;
}

void clearChildren(Gtk::Box& box) {
  // get_children() returns a separate list, so the box can lose children while the loop runs.
  for (Gtk::Widget* child : box.get_children()) {
    if (child->is_managed_()) {
      delete child;  // which takes it out of the box
    } else {
      // A widget that is not managed belongs to another owner, such as the class it is a member
      // of, so it is detached and left alive.
      box.remove(*child);
    }
  }
}

}  // namespace diro::rings::pages
