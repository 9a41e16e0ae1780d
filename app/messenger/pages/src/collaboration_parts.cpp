/*
 * Reads single members out of JSON maps without throwing on a missing key or another type, and
 * makes the small managed widgets that the collaboration views share.
 */
#include "collaboration_parts.h"

#include <diro/ui/color.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/progressbar.h>

namespace diro::messenger {

// Strict about the type: a member holding the number 3 gives nothing here, while memberShown gives
// "3".
std::optional<std::string> memberText(const platform::Json& map, const char* key) {
  if (!map.is_object()) return std::nullopt;
  auto found = map.find(key);
  if (found == map.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::string memberShown(const platform::Json& map, const char* key) {
  // The test comes first in these readers because the value may be a list, a text or null, where
  // looking up a key makes no sense.
  if (!map.is_object()) return {};
  auto found = map.find(key);
  if (found == map.end() || found->is_null()) return {};
  // A text is returned directly because dump would put it in quotes; the value true comes out as
  // "true".
  return found->is_string() ? found->get<std::string>() : found->dump();
}

bool hasMember(const platform::Json& map, const char* key) {
  if (!map.is_object()) return false;
  auto found = map.find(key);
  return found != map.end() && !found->is_null();
}

Gtk::Label& collaborationText(const std::string& text, const char* styleClass, const std::string& key) {
  Gtk::Label& label = ui::wrappingLabel(text, styleClass);
  if (!key.empty()) ui::setKey(label, key);
  return label;
}

Gtk::Label& collaborationError(const std::string& text, const std::string& key) {
  Gtk::Label& label = collaborationText(text, "diro-body-medium", key);
  // The theme is known once the line is in a window.
  label.signal_realize().connect([&label] {
    ui::setOwnLook(label, "color: " + ui::cssColor(ui::Theme::of(label).colorScheme.error) + ";");
  });
  return label;
}

Gtk::Button& collaborationTextButton(const std::string& label, const std::string& key, const char* icon) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  button->get_style_context()->add_class("diro-text");
  if (icon) {
    button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    // GTK may hide the images of buttons that also have a label, depending on its settings; this
    // shows the icon regardless.
    button->set_always_show_image(true);
  }
  button->set_halign(Gtk::ALIGN_START);
  ui::setKey(*button, key);
  return *button;
}

Gtk::Box& themedCard(Gtk::Widget& content) {
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  card->get_style_context()->add_class("diro-card");
  content.set_margin_start(16);
  content.set_margin_end(16);
  content.set_margin_top(14);
  content.set_margin_bottom(14);
  card->pack_start(content, Gtk::PACK_EXPAND_WIDGET);
  return *card;
}

Gtk::Widget& collaborationProgress(const std::string& key) {
  auto* progress = Gtk::make_managed<Gtk::ProgressBar>();
  progress->pulse();
  ui::setKey(*progress, key);
  return *progress;
}

}  // namespace diro::messenger
