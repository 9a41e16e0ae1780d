/*
 * Passes spoken messages to screen readers through a widget's ATK object, either once or as its
 * accessible name.
 */
#include <diro/ui/accessible_announcement.h>

#include <atk/atk.h>

namespace diro::ui {

void announce(Gtk::Widget& widget, const std::string& words) {
  AtkObject* accessible = gtk_widget_get_accessible(widget.gobj());
  if (!accessible || words.empty()) return;
  // Readers hear the accessible's "announcement"; an older accessibility toolkit has none.
  if (g_signal_lookup("announcement", ATK_TYPE_OBJECT) == 0) return;
  g_signal_emit_by_name(accessible, "announcement", words.c_str());
}

void setLiveRegionName(Gtk::Widget& widget, const std::string& words) {
  AtkObject* accessible = gtk_widget_get_accessible(widget.gobj());
  if (!accessible) return;
  const char* before = atk_object_get_name(accessible);
  // Repeating the current words is silent, so frequent refreshes do not make a reader say them
  // again.
  if (before && words == before) return;
  atk_object_set_name(accessible, words.c_str());
  announce(widget, words);
}

}  // namespace diro::ui
