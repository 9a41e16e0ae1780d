#include <diro/ui/unseen_spinners.h>

#include <gtk/gtk.h>

namespace diro::ui {
namespace {

// Set on a spinner whose turning is held back while it is not mapped.
constexpr const char* kHeld = "diro-spinner-held";
// The hooks' own changes of a spinner's state are not theirs to answer.
bool changing = false;

bool spins(GtkWidget* spinner) {
  gboolean active = FALSE;
  g_object_get(spinner, "active", &active, nullptr);
  return active;
}

void hold(GtkWidget* spinner) {
  if (!(gtk_widget_get_state_flags(spinner) & GTK_STATE_FLAG_CHECKED)) return;
  g_object_set_data(G_OBJECT(spinner), kHeld, GINT_TO_POINTER(1));
  changing = true;
  gtk_widget_unset_state_flags(spinner, GTK_STATE_FLAG_CHECKED);
  changing = false;
}

void release(GtkWidget* spinner) {
  if (!g_object_get_data(G_OBJECT(spinner), kHeld)) return;
  g_object_set_data(G_OBJECT(spinner), kHeld, nullptr);
  if (!spins(spinner)) return;
  changing = true;
  gtk_widget_set_state_flags(spinner, GTK_STATE_FLAG_CHECKED, FALSE);
  changing = false;
}

GtkWidget* spinnerOf(const GValue* values) {
  GObject* object = G_OBJECT(g_value_get_object(&values[0]));
  return GTK_IS_SPINNER(object) ? GTK_WIDGET(object) : nullptr;
}

// A spinner started (or restyled) while it is not on screen.
gboolean stateChanged(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  GtkWidget* spinner = spinnerOf(values);
  if (spinner && !changing && !gtk_widget_get_mapped(spinner)) hold(spinner);
  return TRUE;
}

// Hooks run before the widget's own handler: the spinner is still mapped here, about to go.
gboolean unmapping(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  if (GtkWidget* spinner = spinnerOf(values)) hold(spinner);
  return TRUE;
}

gboolean mapping(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  if (GtkWidget* spinner = spinnerOf(values)) release(spinner);
  return TRUE;
}

}  // namespace

void holdSpinnersWhileUnseen() {
  static const bool installed = [] {
    g_type_class_unref(g_type_class_ref(GTK_TYPE_SPINNER));
    g_signal_add_emission_hook(g_signal_lookup("state-flags-changed", GTK_TYPE_WIDGET), 0, stateChanged, nullptr,
                               nullptr);
    g_signal_add_emission_hook(g_signal_lookup("unmap", GTK_TYPE_WIDGET), 0, unmapping, nullptr, nullptr);
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, mapping, nullptr, nullptr);
    return true;
  }();
  (void)installed;
}

}  // namespace diro::ui
