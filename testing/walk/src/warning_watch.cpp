#include <diro/testing/walk/warning_watch.h>

namespace diro::testing {

WarningWatch::WarningWatch() { previous_ = g_log_set_default_handler(&WarningWatch::record, this); }

WarningWatch::~WarningWatch() { g_log_set_default_handler(previous_, previousData_); }

std::vector<std::string> WarningWatch::take() {
  std::vector<std::string> taken;
  taken.swap(lines_);
  return taken;
}

void WarningWatch::record(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
  auto* self = static_cast<WarningWatch*>(data);
  if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) {
    self->lines_.push_back(std::string(domain ? domain : "GLib") +
                           ((level & G_LOG_LEVEL_CRITICAL) ? "-CRITICAL: " : "-WARNING: ") + (message ? message : ""));
  }
  if (self->previous_) {
    self->previous_(domain, level, message, self->previousData_);
  } else {
    g_log_default_handler(domain, level, message, nullptr);
  }
}

}  // namespace diro::testing
