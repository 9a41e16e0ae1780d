#pragma once

// What programs announce to assistive technology (a live region's new words, a status that
// changed), heard as a screen reader hears it: the registry is told that someone listens, and
// every "Announcement" event on the accessibility bus is kept, in order. Events reach the watch
// on the main loop of the thread that made it.

#include <mutex>
#include <string>
#include <vector>

#include <gio/gio.h>

namespace diro::testing::atspi {

class AnnouncementWatch {
 public:
  AnnouncementWatch();
  ~AnnouncementWatch();
  AnnouncementWatch(const AnnouncementWatch&) = delete;
  AnnouncementWatch& operator=(const AnnouncementWatch&) = delete;

  // Whether the registry took the listener (programs announce only while someone listens).
  bool listening() const { return registered_; }
  // What was announced since the watch began.
  std::vector<std::string> heard() const;

 private:
  static void received(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                       const gchar* signal, GVariant* parameters, gpointer self);

  guint subscription_ = 0;
  bool registered_ = false;
  mutable std::mutex mutex_;
  std::vector<std::string> heard_;
};

}  // namespace diro::testing::atspi
