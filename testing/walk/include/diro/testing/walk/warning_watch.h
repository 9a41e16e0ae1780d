#pragma once

// Every GLib warning and critical of any log domain (GTK's "Drawing a gadget with negative
// dimensions", a page's own g_warning) logged while the watch lives, in order, as
// "<domain>-WARNING: <message>". They still reach the output as before. The walk's checks fail
// on what it catches, naming the destination that was on screen.

#include <glib.h>

#include <string>
#include <vector>

namespace diro::testing {

class WarningWatch {
 public:
  WarningWatch();
  ~WarningWatch();
  WarningWatch(const WarningWatch&) = delete;
  WarningWatch& operator=(const WarningWatch&) = delete;

  // What was caught since the last take(), and forgets it.
  std::vector<std::string> take();

 private:
  static void record(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer self);

  std::vector<std::string> lines_;
  GLogFunc previous_ = nullptr;
  gpointer previousData_ = nullptr;
};

}  // namespace diro::testing
