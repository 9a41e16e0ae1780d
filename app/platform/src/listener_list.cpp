/*
 * Logs an exception from a listener as a GLib warning, rethrowing it to learn its type and letting
 * nothing escape to the caller.
 */
#include <diro/platform/listener_list.h>

#include <glib.h>

#include <exception>
#include <stdexcept>

namespace diro::platform::detail {

void reportListenerError(std::exception_ptr error) noexcept {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    g_warning("A listener failed: %s", e.what());
  } catch (...) {
    g_warning("A listener failed with an unknown exception.");
  }
}

}  // namespace diro::platform::detail
