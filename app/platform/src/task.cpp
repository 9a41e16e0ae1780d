/*
 * Starts a task that nobody awaits; runDetached keeps the task and its label in its own coroutine
 * frame, and an exception that escapes the task ends as a logged warning.
 */
#include <diro/platform/task.h>

#include <glib.h>

namespace diro::platform {
namespace detail {

void logEscapedException(const std::string& label, std::exception_ptr error) noexcept {
  try {
    // Rethrowing is how the stored exception's type, and so its message, is recovered.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    g_warning("%s failed: %s", label.c_str(), e.what());
  } catch (...) {
    g_warning("%s failed with an unknown exception.", label.c_str());
  }
}

namespace {

Detached runDetached(Task<void> task, std::string label) {
  try {
    co_await std::move(task);
  } catch (...) {
    logEscapedException(label, std::current_exception());
  }
}

}  // namespace
}  // namespace detail

void spawn(Task<void> task, std::string label) {
  detail::runDetached(std::move(task), std::move(label));
}

}  // namespace diro::platform
