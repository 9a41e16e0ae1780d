#include <diro/ui/own_look.h>

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace diro::ui {

namespace {

constexpr const char* kOwnLookKey = "diro-own-look";

// Above the theme host's screen provider (application priority), so that the widget's own
// declarations win over the theme's rules for its class.
constexpr guint kOwnLookPriority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1;

}  // namespace

void setOwnLook(Gtk::Widget& widget, const std::string& declarations) {
  Glib::RefPtr<Gtk::StyleContext> style = widget.get_style_context();
  if (auto* previous = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(widget.gobj()), kOwnLookKey))) {
    gtk_style_context_remove_provider(style->gobj(), GTK_STYLE_PROVIDER(previous));
  }
  // This is the one provider a widget's own look has (pages call setOwnLook, never a provider
  // of their own); it replaces the widget's previous one, so repeated calls do not pile up.
  Glib::RefPtr<Gtk::CssProvider> provider = Gtk::CssProvider::create();
  provider->load_from_data("* { " + declarations + " }");
  style->add_provider(provider, kOwnLookPriority);
  // The widget holds its provider, and lets it go with itself.
  g_object_set_data_full(G_OBJECT(widget.gobj()), kOwnLookKey, provider->gobj_copy(), g_object_unref);
}

}  // namespace diro::ui
