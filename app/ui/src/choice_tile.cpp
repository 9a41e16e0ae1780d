/*
 * Builds a clickable list row: an icon on the left, then a title with an optional subtitle below
 * it. The parts are managed widgets, each owned by the container it is packed into.
 */
#include <diro/ui/choice_tile.h>

#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>

#include <gtkmm/box.h>
#include <gtkmm/image.h>

namespace diro::ui {

// The returned button is managed too, so the caller has to add it to a container. An empty
// subtitle adds no label and so no spacing.
Gtk::Button& choiceTile(const char* icon, const std::string& title, const std::string& subtitle,
                        const std::string& key) {
  auto* tile = Gtk::make_managed<Gtk::Button>();
  tile->set_relief(Gtk::RELIEF_NONE);
  tile->get_style_context()->add_class("diro-list-tile");
  setKey(*tile, key);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  auto* glyph = Gtk::make_managed<Gtk::Image>();
  glyph->set_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  line->pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  words->set_valign(Gtk::ALIGN_CENTER);
  words->pack_start(wrappingLabel(title, "diro-body-large"), Gtk::PACK_SHRINK);
  if (!subtitle.empty()) words->pack_start(wrappingLabel(subtitle, "diro-body-medium"), Gtk::PACK_SHRINK);
  line->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  tile->add(*line);
  tile->show_all();
  return *tile;
}

}  // namespace diro::ui
