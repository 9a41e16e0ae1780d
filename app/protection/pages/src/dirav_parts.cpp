#include "dirav_parts.h"

#include <diro/protection/pages/dirav_verify_dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/image.h>

#include <memory>

namespace diro::protection::pages::parts {

Gtk::Button& button(const std::string& text, const std::string& key, const char* styleClass, const char* icon) {
  auto* made = Gtk::make_managed<Gtk::Button>(text);
  made->get_style_context()->add_class(styleClass);
  if (icon) {
    made->set_image(*Gtk::make_managed<Gtk::Image>(icon, Gtk::ICON_SIZE_BUTTON));
    made->set_always_show_image(true);
  }
  ui::setKey(*made, key);
  return *made;
}

Gtk::FlowBox& wrappingRow(int spacing) {
  auto* flow = Gtk::make_managed<Gtk::FlowBox>();
  flow->set_selection_mode(Gtk::SELECTION_NONE);
  flow->set_column_spacing(spacing);
  flow->set_row_spacing(spacing);
  flow->set_homogeneous(false);
  flow->set_max_children_per_line(64);
  return *flow;
}

void addToRow(Gtk::FlowBox& row, Gtk::Widget& child) {
  row.add(child);
  if (Gtk::Widget* holder = child.get_parent()) holder->set_can_focus(false);
}

void clear(Gtk::Container& box) {
  // The old children go at the next turn: a press on one of them (a chip, a step's action) is
  // what builds the box again. A child its owner keeps is only taken out.
  for (Gtk::Widget* child : box.get_children()) {
    if (child->is_managed_()) {
      ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
    } else {
      box.remove(*child);
    }
  }
}

ui::TextFieldOptions hiddenField(const std::string& key, const std::string& label) {
  return {.key = key, .label = label, .obscureText = true, .autocorrect = false, .enableSuggestions = false};
}

DiroDiravVerifier verifierOver(std::shared_ptr<WidgetWatch> page, DiroDiravServices services) {
  return [page, services](std::shared_ptr<DiroDiravClient> client, DiroDiravTarget target,
                          platform::Json status) -> platform::Task<std::optional<platform::Json>> {
    Gtk::Widget* shown = page->mounted();
    if (!shown) co_return std::nullopt;
    std::optional<platform::Json> unlocked = co_await diroVerifyDirav(*shown, client, target, status, services);
    co_return unlocked;
  };
}

}  // namespace diro::protection::pages::parts
