#include <diro/ui/own_look.h>

#include "kept_shadow_detail.h"
#include "own_look_detail.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <string>
#include <unordered_map>

namespace diro::ui {

namespace {

constexpr const char* kOwnLookKey = "diro-own-look";

// Above the theme host's screen provider (application priority), so that the widget's own
// declarations win over the theme's rules for its class.
constexpr guint kOwnLookPriority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1;

// The providers of the looks some widget shows now, by their declarations. Many widgets show the
// same look (a palette's ink on every label of a row, a row rebuilt with the looks it had), and
// parsing a style sheet per widget was a good part of a screen's first styling. A provider
// leaves this table when the last widget holding it lets it go. Touched on the main loop only.
std::unordered_map<std::string, GtkCssProvider*>& liveLooks() {
  static auto* looks = new std::unordered_map<std::string, GtkCssProvider*>();
  return *looks;
}

void forgetLook(gpointer declarations, GObject*) {
  auto* key = static_cast<std::string*>(declarations);
  liveLooks().erase(*key);
  delete key;
}

Glib::RefPtr<Gtk::CssProvider> providerOf(const std::string& declarations) {
  auto& looks = liveLooks();
  if (auto found = looks.find(declarations); found != looks.end()) return Glib::wrap(found->second, true);
  // The kit's own parse of a widget's look: this is what ui::setOwnLook stands on, the one place
  // where pages' own declarations become a provider (pages never make one of their own).
  Glib::RefPtr<Gtk::CssProvider> provider = Gtk::CssProvider::create();
  provider->load_from_data("* { " + declarations + " }");
  looks.emplace(declarations, provider->gobj());
  g_object_weak_ref(G_OBJECT(provider->gobj()), &forgetLook, new std::string(declarations));
  return provider;
}

}  // namespace

namespace detail {

GtkCssProvider* ownLookOf(GtkStyleContext* style) {
  return static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(style), kOwnLookKey));
}

guint ownLookPriority() { return kOwnLookPriority; }

}  // namespace detail

void setOwnLook(Gtk::Widget& widget, const std::string& declarations) { setOwnLook(widget.get_style_context(), declarations); }

void setOwnLook(const Glib::RefPtr<Gtk::StyleContext>& style, const std::string& declarations) {
  Glib::RefPtr<Gtk::CssProvider> provider = providerOf(declarations);
  auto* previous = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(style->gobj()), kOwnLookKey));
  // The same look again changes nothing, and would only have the widget styled anew.
  if (previous == provider->gobj()) return;
  if (previous) gtk_style_context_remove_provider(style->gobj(), GTK_STYLE_PROVIDER(previous));
  // This is the one provider a widget's own look has (pages call setOwnLook, never a provider
  // of their own); it replaces the widget's previous one, so repeated calls do not pile up.
  style->add_provider(provider, kOwnLookPriority);
  // The style context (a widget's lives as long as the widget) holds its provider, and lets it
  // go with itself.
  g_object_set_data_full(G_OBJECT(style->gobj()), kOwnLookKey, provider->gobj_copy(), g_object_unref);
  // A kept box is drawn from its own look, which the box's rule hides from its style.
  detail::keptOwnLookChanged(style->gobj());
}

}  // namespace diro::ui
