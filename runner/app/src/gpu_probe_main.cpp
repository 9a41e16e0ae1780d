// orvonix_os_gpu_probe: realizes an OpenGL ES 2.0 context on the display the runner uses and
// reports the GL vendor, renderer and version. The runner starts it after its first frame.
// It is a program of its own because a GL driver, once loaded, stays in the process for good:
// Mesa's software renderer alone maps LLVM and starts a thread per core, which the shell would
// otherwise carry for its whole life to learn three strings. A driver that crashes here also
// ends only this program.
//
// Output, one line per report on standard output: "message\t<text>" or "warning\t<text>".
#include <cstdio>

#include <epoxy/gl.h>
#include <gdk/gdk.h>

namespace {

void report(const char* level, const char* text) {
  std::printf("%s\t%s\n", level, text);
  std::fflush(stdout);
}

void reportError(const char* prefix, GError* error) {
  gchar* text = g_strdup_printf("%s%s", prefix, error && error->message ? error->message : "unknown error");
  report("warning", text);
  g_free(text);
}

const char* glText(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "unknown";
}

void probeContextOn(GdkWindow* window) {
  GError* error = nullptr;
  GdkGLContext* context = gdk_window_create_gl_context(window, &error);
  if (!context) {
    reportError("DIRO_GPU context unavailable: ", error);
    g_clear_error(&error);
    return;
  }
  gdk_gl_context_set_use_es(context, TRUE);
  gdk_gl_context_set_required_version(context, 2, 0);
  if (!gdk_gl_context_realize(context, &error)) {
    reportError("DIRO_GPU context realization failed: ", error);
    g_clear_error(&error);
    g_object_unref(context);
    return;
  }
  gdk_gl_context_make_current(context);
  gchar* text = g_strdup_printf("DIRO_GPU GL_VENDOR=%s; GL_RENDERER=%s; GL_VERSION=%s", glText(GL_VENDOR),
                                glText(GL_RENDERER), glText(GL_VERSION));
  report("message", text);
  g_free(text);
  gdk_gl_context_clear_current();
  g_object_unref(context);
}

}  // namespace

int main(int argc, char** argv) {
  if (!gdk_init_check(&argc, &argv)) {
    report("warning", "DIRO_GPU no display available for renderer verification");
    return 1;
  }
  // A hidden window of the screen's own visual, never shown: the context needs a window, and
  // the renderer it reports is the screen's, whichever window asks.
  GdkScreen* screen = gdk_screen_get_default();
  GdkWindowAttr attributes{};
  attributes.window_type = GDK_WINDOW_TOPLEVEL;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.width = 1;
  attributes.height = 1;
  attributes.visual = gdk_screen_get_system_visual(screen);
  GdkWindow* window = gdk_window_new(gdk_screen_get_root_window(screen), &attributes, GDK_WA_VISUAL);
  probeContextOn(window);
  gdk_window_destroy(window);
  return 0;
}
