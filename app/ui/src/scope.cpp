/*
 * Ties a plain pointer to a widget as GObject data, under a key made from a tag's address, until
 * the attachment is detached, assigned over or destroyed. The widget is held weakly, so an
 * attachment may outlive it; the value is not owned.
 */
#include <diro/ui/scope.h>

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

namespace diro::ui {

namespace detail {

std::string readableTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

// One tag address gives the same quark throughout the run; GLib copies the temporary string.
GQuark scopeKey(const void* tag) {
  return g_quark_from_string(("diro-ui-scope:" + std::to_string(reinterpret_cast<std::uintptr_t>(tag))).c_str());
}

}  // namespace detail

ScopeAttachment::ScopeAttachment(Gtk::Widget& host, GQuark key, void* value)
    : host_(new GWeakRef), key_(key), value_(value) {
  // GLib tracks a weak reference by its address, so it lives on the heap and a move passes on only
  // the pointer.
  g_weak_ref_init(host_, host.gobj());
  g_object_set_qdata(G_OBJECT(host.gobj()), key_, value_);
}

ScopeAttachment::ScopeAttachment(ScopeAttachment&& other) noexcept
    : host_(std::exchange(other.host_, nullptr)),
      key_(std::exchange(other.key_, 0)),
      value_(std::exchange(other.value_, nullptr)) {}

ScopeAttachment& ScopeAttachment::operator=(ScopeAttachment&& other) noexcept {
  if (this != &other) {
    detach();
    host_ = std::exchange(other.host_, nullptr);
    key_ = std::exchange(other.key_, 0);
    value_ = std::exchange(other.value_, nullptr);
  }
  return *this;
}

ScopeAttachment::~ScopeAttachment() { detach(); }

void ScopeAttachment::detach() {
  if (!host_) return;
  // Gives a strong reference, released below, or null once the widget is gone.
  if (gpointer host = g_weak_ref_get(host_)) {
    // Only our own value is taken away; a later attachment of the same kind stays.
    if (g_object_get_qdata(G_OBJECT(host), key_) == value_) {
      g_object_set_qdata(G_OBJECT(host), key_, nullptr);
    }
    g_object_unref(host);
  }
  g_weak_ref_clear(host_);
  delete host_;
  host_ = nullptr;
}

}  // namespace diro::ui
