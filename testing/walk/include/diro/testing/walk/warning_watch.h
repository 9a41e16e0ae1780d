#pragma once

// Every GLib warning and critical of any log domain (GTK's "Drawing a gadget with negative
// dimensions", a page's own g_warning) logged while the watch lives, in order, as
// "<domain>-WARNING: <message>". They still reach the output as before. The walk's checks fail
// on what it catches, naming the destination that was on screen.
//
// GTK logs some of its warnings structured (g_log_structured), which never pass GLib's default
// handler: the watch reads every message where both ways meet, at the log writer. A process has
// one writer; the first watch installs it and it stays, recording only while a watch lives.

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
  static GLogWriterOutput write(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer unused);

  std::vector<std::string> lines_;
  WarningWatch* outer_ = nullptr;  // the watch that was recording before this one
};

}  // namespace diro::testing
