#pragma once

// Scopes: an object attached to a widget and found from any widget below it.
//
//   ScopeAttachment attachment = Scope<Presentation>::attach(rootBox, presentation);
//   Presentation* p = Scope<Presentation>::maybeOf(someDeepWidget);
//
// The attachment detaches when it goes away, so keep it as long as the object lives (usually
// as a member of the widget that owns the object).

#include <diro/ui/widget_tree.h>

#include <diro_engine/errors.h>
#include <glib.h>
#include <gtkmm/widget.h>

#include <string>
#include <typeinfo>

namespace diro::ui {

namespace detail {
std::string readableTypeName(const std::type_info& type);
GQuark scopeKey(const void* tag);
}

class [[nodiscard]] ScopeAttachment {
 public:
  ScopeAttachment() = default;
  ScopeAttachment(Gtk::Widget& host, GQuark key, void* value);
  ScopeAttachment(ScopeAttachment&& other) noexcept;
  ScopeAttachment& operator=(ScopeAttachment&& other) noexcept;
  ScopeAttachment(const ScopeAttachment&) = delete;
  ScopeAttachment& operator=(const ScopeAttachment&) = delete;
  ~ScopeAttachment();

  void detach();

 private:
  GWeakRef* host_ = nullptr;
  GQuark key_ = 0;
  void* value_ = nullptr;
};

template <class T>
class Scope {
 public:
  // Attaches `value` to `host`. Throws StateError when `host` already carries a T.
  static ScopeAttachment attach(Gtk::Widget& host, T& value) {
    if (g_object_get_qdata(G_OBJECT(host.gobj()), key())) {
      throw StateError("This widget already carries a " + name() + " scope.");
    }
    return ScopeAttachment(host, key(), &value);
  }

  // The nearest T attached to `widget` or one of its ancestors; null when none.
  static T* maybeOf(const Gtk::Widget& widget) {
    T* found = nullptr;
    findAncestor(widget, [&found](Gtk::Widget& at) {
      found = static_cast<T*>(g_object_get_qdata(G_OBJECT(at.gobj()), key()));
      return found != nullptr;
    });
    return found;
  }

  // As maybeOf; throws StateError when no ancestor carries a T.
  static T& of(const Gtk::Widget& widget) {
    if (T* found = maybeOf(widget)) return *found;
    throw StateError("No " + name() + " scope is above this widget.");
  }

 private:
  // Named after a variable of this instantiation, not the type's name: two types of the same
  // name in anonymous namespaces of different files must not find each other.
  static GQuark key() {
    static const char tag = 0;
    static const GQuark quark = detail::scopeKey(&tag);
    return quark;
  }
  static std::string name() { return detail::readableTypeName(typeid(T)); }
};

}  // namespace diro::ui
