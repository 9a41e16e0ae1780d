/*
 * Collects announcement events for as long as a watch lives: the constructor subscribes to the
 * signal and registers a listener, the callback appends each string under a mutex, and the
 * destructor undoes both steps. It uses the shared connection of accessibilityBus(), and without
 * one the watch stays empty and not listening.
 */
#include <diro/testing/atspi/accessible_element.h>
#include <diro/testing/atspi/announcements.h>

namespace diro::testing::atspi {

AnnouncementWatch::AnnouncementWatch() {
  GDBusConnection* bus = accessibilityBus();
  if (!bus) return;
  // The null sender and path match any program and element. Subscribing comes before registering,
  // so an event sent as soon as the listener is known is not missed.
  subscription_ = g_dbus_connection_signal_subscribe(bus, nullptr, "org.a11y.atspi.Event.Object", "Announcement",
                                                     nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, received, this,
                                                     nullptr);
  // Programs send an event only while the registry lists a listener for it.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "RegisterEvent",
      g_variant_new("(s@ass)", "object:announcement", g_variant_new_strv(nullptr, 0), ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
  // A failed registration leaves the subscription in place, so the destructor tests the two
  // separately.
  registered_ = reply != nullptr;
  if (reply) g_variant_unref(reply);
}

AnnouncementWatch::~AnnouncementWatch() {
  GDBusConnection* bus = accessibilityBus();
  if (!bus) return;
  if (registered_) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                                  "org.a11y.atspi.Registry", "DeregisterEvent",
                                                  g_variant_new("(s)", "object:announcement"), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
  }
  // The callback holds a bare pointer to this watch, so the subscription must not outlive it.
  if (subscription_) g_dbus_connection_signal_unsubscribe(bus, subscription_);
}

std::vector<std::string> AnnouncementWatch::heard() const {
  // The copy is made under the lock, so a caller on another thread gets a list that later events
  // do not change.
  std::lock_guard lock(mutex_);
  return heard_;
}

void AnnouncementWatch::received(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                 GVariant* parameters, gpointer self) {
  // (detail, detail1, detail2, any_data, properties): the words are the data, a string.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE_TUPLE) || g_variant_n_children(parameters) < 4) return;
  GVariant* data = g_variant_get_child_value(parameters, 3);
  // Both branches yield a reference of their own, so the two unrefs below balance whether or not
  // the data was boxed.
  GVariant* words = g_variant_is_of_type(data, G_VARIANT_TYPE_VARIANT) ? g_variant_get_variant(data) : g_variant_ref(data);
  auto* watch = static_cast<AnnouncementWatch*>(self);
  // Data of another type is dropped without an entry.
  if (g_variant_is_of_type(words, G_VARIANT_TYPE_STRING)) {
    std::lock_guard lock(watch->mutex_);
    watch->heard_.emplace_back(g_variant_get_string(words, nullptr));
  }
  g_variant_unref(words);
  g_variant_unref(data);
}

}  // namespace diro::testing::atspi
