/*
 * Runs a program to its end through GLib and collects its exit code, standard output and standard
 * error.
 */
#include <diro/testing/tool_run.h>

#include <gio/gio.h>

#include <stdexcept>

namespace diro::testing {
namespace {

// Consumes the caller's reference; null, as after a failed communicate, gives an empty string.
std::string takeBytes(GBytes* bytes) {
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", size);
  g_bytes_unref(bytes);
  return text;
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& argv) {
  std::vector<const char*> args;
  for (const std::string& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  GError* error = nullptr;
  // argv needs at least the program's name, which the failure message below also reads.
  GSubprocess* process = g_subprocess_newv(args.data(),
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE), &error);
  if (!process) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start " + argv.front() + ": " + message);
  }
  GBytes* out = nullptr;
  GBytes* err = nullptr;
  ToolRun run;
  // Drains both pipes together, so a child that fills one cannot block while the other is being
  // read.
  if (!g_subprocess_communicate(process, nullptr, nullptr, &out, &err, &error)) {
    run.errors = error->message;
    g_error_free(error);
  }
  // The exit queries below are valid only once the process has ended, which a failed communicate
  // does not ensure.
  g_subprocess_wait(process, nullptr, nullptr);
  // A child ended by a signal has no exit status and reports -1.
  run.exitCode = g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process) : -1;
  run.output = takeBytes(out);
  run.errors += takeBytes(err);
  g_object_unref(process);
  return run;
}

}  // namespace diro::testing
