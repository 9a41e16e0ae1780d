#include "first_frame.h"

#include "diro_engine/engine_project.h"

#include <malloc.h>

#include <string>
#include <string_view>

namespace {

constexpr const char* kProbeProgram = "orvonix_os_gpu_probe";

// Long enough after the first frame for what the application builds once it is on screen (the
// selected chat pane, the icons, the linen weaves) to be done.
constexpr guint kSettleAfterFirstFrameMs = 1000;

void writeMarker() {
  const char* path = g_getenv("DIRO_FIRST_FRAME_FILE");
  if (!path || !*path) return;
  GError* error = nullptr;
  // Written whole through a temporary file and a rename, so a watcher never reads half.
  if (!g_file_set_contents(path, "ready\n", -1, &error)) {
    g_warning("DIRO_FIRST_FRAME marker unavailable: %s", error && error->message ? error->message : "unknown error");
    g_clear_error(&error);
  }
}

// The probe program sits beside the running program.
std::string probeProgramPath() { return (diro::engine::executableDirectory() / kProbeProgram).string(); }

// Logs the probe's reports as the runner's own lines. Only its "DIRO_GPU" lines are taken, at
// the level it gave them; anything else it printed is not the runner's to log.
bool logReports(const char* output) {
  bool reported = false;
  gchar** lines = g_strsplit(output ? output : "", "\n", -1);
  for (gchar** line = lines; *line; ++line) {
    const std::string_view text(*line);
    const auto tab = text.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::string_view level = text.substr(0, tab);
    const std::string report(text.substr(tab + 1));
    if (report.rfind("DIRO_GPU ", 0) != 0) continue;
    if (level == "message") {
      g_message("%s", report.c_str());
    } else if (level == "warning") {
      g_warning("%s", report.c_str());
    } else {
      continue;
    }
    reported = true;
  }
  g_strfreev(lines);
  return reported;
}

void probeFinished(GObject* source, GAsyncResult* result, gpointer) {
  GSubprocess* probe = G_SUBPROCESS(source);
  gchar* output = nullptr;
  GError* error = nullptr;
  if (!g_subprocess_communicate_utf8_finish(probe, result, &output, nullptr, &error)) {
    g_warning("DIRO_GPU probe unavailable: %s", error && error->message ? error->message : "unknown error");
    g_clear_error(&error);
  } else if (!logReports(output)) {
    g_warning("DIRO_GPU probe ended without a result");
  }
  g_free(output);
  g_object_unref(probe);
}

void probeRenderer(GtkWidget* view) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(view);
  if (!GTK_IS_WINDOW(toplevel)) {
    g_warning("DIRO_GPU no GTK window available for renderer verification");
    return;
  }
  if (!gtk_widget_get_window(toplevel)) {
    g_warning("DIRO_GPU no GDK window available for renderer verification");
    return;
  }
  // The context is made by a program of its own on the same display (see the probe's own
  // comment): the shell never loads the GL driver for it, and a context made on the window
  // itself would make GDK draw every later frame of that window through GL.
  const std::string program = probeProgramPath();
  GError* error = nullptr;
  GSubprocess* probe = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, program.c_str(), nullptr);
  if (!probe) {
    g_warning("DIRO_GPU probe unavailable: %s", error && error->message ? error->message : "unknown error");
    g_clear_error(&error);
    return;
  }
  g_subprocess_communicate_utf8_async(probe, nullptr, nullptr, probeFinished, nullptr);
}

// Start-up frees much of what it allocated on the way (placeholders replaced by what they stood
// for, working copies of texts and lists), and the allocator keeps those pages for later:
// a shell that then waits for the user would hold them for good. Once start-up has settled and
// the loop has nothing else to do, the free pages of every arena go back to the system; an
// allocation after that takes fresh pages as usual.
void giveBackStartupHeapWhenSettled() {
  g_timeout_add(kSettleAfterFirstFrameMs, +[](gpointer) -> gboolean {
    g_idle_add_full(G_PRIORITY_LOW, +[](gpointer) -> gboolean {
      malloc_trim(0);
      return G_SOURCE_REMOVE;
    }, nullptr, nullptr);
    return G_SOURCE_REMOVE;
  }, nullptr);
}

}  // namespace

void diro_first_frame(GtkWidget* view) {
  writeMarker();
  g_message("DIRO_FIRST_FRAME ready");
  probeRenderer(view);
  giveBackStartupHeapWhenSettled();
}
