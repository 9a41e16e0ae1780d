/*
 * Builds rows that answer a question with a value, and a bottom sheet that shows such rows under a
 * heading for a caller that awaits the answer. The value travels through the route: a pressed row
 * closes the route it stands on with its value, and the sheet reads that result back as a string.
 */
#include "orb_choice_row.h"

#include <diro/ui/bottom_sheet.h>
#include <diro/ui/choice_tile.h>
#include <diro/ui/route.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace diro::files::orbs {

Gtk::Button& orbChoiceRow(const char* icon, const std::string& title, const std::string& subtitle,
                          const std::string& key, std::any value) {
  Gtk::Button& row = ui::choiceTile(icon, title, subtitle, key);
  row.signal_clicked().connect([&row, value = std::move(value)] {
    // Looked up at the press, because a row is built before it is put into a sheet and has no
    // route until then.
    if (ui::Route* route = ui::Route::maybeOf(row)) route->close(value);
  });
  return row;
}

platform::Task<std::optional<std::string>> chooseOrbInSheet(const Gtk::Widget& context, std::string heading,
                                                            std::string subheading, std::vector<Gtk::Button*> rows,
                                                            std::string key) {
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  content->set_margin_start(16);
  content->set_margin_end(16);
  content->set_margin_bottom(16);
  auto line = [&content](const std::string& text, const char* styleClass) {
    auto* made = Gtk::make_managed<Gtk::Label>(text);
    made->get_style_context()->add_class(styleClass);
    made->set_xalign(0);
    made->set_ellipsize(Pango::ELLIPSIZE_END);
    content->pack_start(*made, Gtk::PACK_SHRINK);
  };
  line(heading, "diro-title-medium");
  if (!subheading.empty()) line(subheading, "diro-body-medium");
  for (Gtk::Button* row : rows) content->pack_start(*row, Gtk::PACK_SHRINK);
  content->show_all();
  ui::BottomSheetOptions options{.key = key, .showDragHandle = true};
  ui::RouteResult closed = ui::showModalBottomSheet(context, std::move(content), options);
  // Rows must carry a std::string; a bare literal would leave a const char* in the std::any
  // instead.
  std::optional<std::string> chosen = co_await closed.as<std::string>();
  co_return chosen;
}

}  // namespace diro::files::orbs
