#pragma once

// Every message logged at the given levels (any domain) while it lives, in order. For tests
// that check what is logged, or that nothing is.

#include <glib.h>

#include <string>
#include <vector>

namespace diro::testing {

class CapturedLog {
 public:
  explicit CapturedLog(GLogLevelFlags levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL))
      : handler_(g_log_set_handler(nullptr, levels, &CapturedLog::record, this)) {}
  ~CapturedLog() { g_log_remove_handler(nullptr, handler_); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  std::vector<std::string> lines;

 private:
  static void record(const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
    static_cast<CapturedLog*>(self)->lines.emplace_back(message);
  }
  guint handler_;
};

}  // namespace diro::testing
