#pragma once

#include <optional>
#include <string>

#include <glib.h>

#include "diro_engine/method_channel.h"

namespace diro::runner::wendril::testing {

// Sends one call from the application's side and pumps the main context until the reply
// arrives (or two seconds pass).
inline std::optional<engine::MethodResponse> CallAndWait(const engine::MethodChannel& channel,
                                                         const std::string& method,
                                                         const engine::EncodableValue& arguments) {
  std::optional<engine::MethodResponse> response;
  channel.invokeMethod(method, arguments, [&](engine::MethodResponse r) { response = std::move(r); });
  const gint64 deadline = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
  while (!response && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  return response;
}

}  // namespace diro::runner::wendril::testing
