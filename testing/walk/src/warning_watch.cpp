/*
 * Collects the GLib warnings and criticals logged while a WarningWatch lives, as lines of text.
 * Living watches form a stack through outer_, and one process-wide writer appends to the top watch
 * until take() empties it. A single mutex guards both the stack and the recorded lines.
 */
#include <diro/testing/walk/warning_watch.h>

#include <cstring>
#include <mutex>

namespace diro::testing {
namespace {

// The innermost living watch (the only one that records); touched on the main loop's thread,
// read by the writer on whichever thread logs.
WarningWatch* current = nullptr;
std::mutex currentGuard;

std::string fieldText(const GLogField& field) {
  if (!field.value) return {};
  // GLib gives a negative length for null-terminated text; otherwise the bytes need no terminator,
  // so the length bounds the copy.
  return field.length < 0 ? std::string(static_cast<const char*>(field.value))
                          : std::string(static_cast<const char*>(field.value), static_cast<size_t>(field.length));
}

}  // namespace

WarningWatch::WarningWatch() {
  static std::once_flag installed;
  // GLib lets the writer be set only once per process, so it stays installed after the last watch
  // is gone.
  std::call_once(installed, [] { g_log_set_writer_func(&WarningWatch::write, nullptr, nullptr); });
  std::lock_guard<std::mutex> lock(currentGuard);
  outer_ = current;
  current = this;
}

WarningWatch::~WarningWatch() {
  std::lock_guard<std::mutex> lock(currentGuard);
  if (current == this) current = outer_;
}

std::vector<std::string> WarningWatch::take() {
  std::lock_guard<std::mutex> lock(currentGuard);
  std::vector<std::string> taken;
  taken.swap(lines_);
  return taken;
}

GLogWriterOutput WarningWatch::write(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer unused) {
  if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) {
    std::string domain = "GLib";
    std::string message;
    for (gsize i = 0; i < count; ++i) {
      if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = fieldText(fields[i]);
      if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = fieldText(fields[i]);
    }
    std::lock_guard<std::mutex> lock(currentGuard);
    if (current) {
      // Domain "Gtk" with message "x" at warning level becomes "Gtk-WARNING: x".
      current->lines_.push_back(domain + ((level & G_LOG_LEVEL_CRITICAL) ? "-CRITICAL: " : "-WARNING: ") + message);
    }
  }
  // Messages of every level still reach the default writer, after the lock is released.
  return g_log_writer_default(level, fields, count, unused);
}

}  // namespace diro::testing
