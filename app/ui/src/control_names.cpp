#include <diro/ui/control_names.h>

#include <gtk/gtk.h>

#include <cstring>
#include <string>
#include <string_view>

namespace diro::ui {
namespace {

// The name the tooltip gave, kept to tell it from a name the page gives later.
constexpr const char* kNamedByTooltip = "diro-named-by-tooltip";
constexpr const char* kWatched = "diro-tooltip-name-watched";

// Whether `name` is only what GTK reads off the control's icon: the icon's file name
// ("go-previous-symbolic"), or the stock word GTK gives a few icons ("list-add" reads "Add",
// "go-up" "Up"), which says what the picture is and not what the control does.
bool isIconName(GtkWidget* widget, std::string_view name) {
  if (name.size() > 9 && name.substr(name.size() - 9) == "-symbolic") return true;
  if (GTK_IS_IMAGE(widget)) {
    const gchar* icon = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(widget), &icon, nullptr);
    if (icon && name == icon) return true;
    AtkObject* picture = gtk_widget_get_accessible(widget);
    const gchar* read = picture ? atk_object_get_name(picture) : nullptr;
    if (read && name == read) return true;
  }
  if (!GTK_IS_CONTAINER(widget)) return false;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  bool found = false;
  for (GList* child = children; child && !found; child = child->next) {
    found = isIconName(GTK_WIDGET(child->data), name);
  }
  g_list_free(children);
  return found;
}

// GTK's own word for a menu button that shows no words: nothing that tells it from another.
bool isGenericName(GtkWidget* widget, std::string_view name) { return GTK_IS_MENU_BUTTON(widget) && name == "Menu"; }

void nameByTooltip(GtkWidget* widget) {
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  if (!accessible || !(ATK_IS_ACTION(accessible) || ATK_IS_VALUE(accessible))) return;
  gchar* tooltip = gtk_widget_get_tooltip_text(widget);
  const auto* given = static_cast<const gchar*>(g_object_get_data(G_OBJECT(widget), kNamedByTooltip));
  // A copy: GTK's reading of an icon is rebuilt, and the old one freed, each time it is asked.
  const gchar* read = atk_object_get_name(accessible);
  const std::string name = read ? read : "";
  const bool ownName = !name.empty() && !(given && name == given) && !isIconName(widget, name) &&
                       !isGenericName(widget, name);
  if (tooltip && *tooltip && !ownName && name != tooltip) {
    atk_object_set_name(accessible, tooltip);
    g_object_set_data_full(G_OBJECT(widget), kNamedByTooltip, g_strdup(tooltip), g_free);
  }
  g_free(tooltip);
}

void tooltipChanged(GtkWidget* widget, GParamSpec*, gpointer) { nameByTooltip(widget); }

// A control given its content after it was shown (a button whose label comes with its look)
// may have words of its own now: the tooltip's name gives way to them.
void contentAdded(GtkContainer* container, GtkWidget*, gpointer) {
  GtkWidget* widget = GTK_WIDGET(container);
  const auto* given = static_cast<const gchar*>(g_object_get_data(G_OBJECT(widget), kNamedByTooltip));
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  if (!given || !accessible || !accessible->name || std::strcmp(accessible->name, given) != 0) return;
  // The name the tooltip gave is taken back, so that GTK's reading of the content shows again.
  g_free(accessible->name);
  accessible->name = nullptr;
  g_object_set_data(G_OBJECT(widget), kNamedByTooltip, nullptr);
  nameByTooltip(widget);
  g_object_notify(G_OBJECT(accessible), "accessible-name");
}

gboolean mapped(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  auto* widget = GTK_WIDGET(g_value_get_object(&values[0]));
  if (!gtk_widget_get_has_tooltip(widget) && !g_object_get_data(G_OBJECT(widget), kWatched)) return TRUE;
  if (!g_object_get_data(G_OBJECT(widget), kWatched)) {
    g_object_set_data(G_OBJECT(widget), kWatched, GINT_TO_POINTER(1));
    g_signal_connect(widget, "notify::tooltip-text", G_CALLBACK(tooltipChanged), nullptr);
    if (GTK_IS_CONTAINER(widget)) g_signal_connect_after(widget, "add", G_CALLBACK(contentAdded), nullptr);
  }
  nameByTooltip(widget);
  return TRUE;
}

}  // namespace

void nameControlsByTheirTooltips() {
  static const bool installed = [] {
    g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, mapped, nullptr, nullptr);
    return true;
  }();
  (void)installed;
}

}  // namespace diro::ui
