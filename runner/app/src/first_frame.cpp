#include "first_frame.h"

#include <epoxy/gl.h>

namespace {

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

const char* glText(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "unknown";
}

// Realizes an OpenGL ES 2.0 context on `window` and logs its vendor, renderer and version.
void probeContextOn(GdkWindow* window) {
  GError* error = nullptr;
  GdkGLContext* context = gdk_window_create_gl_context(window, &error);
  if (!context) {
    g_warning("DIRO_GPU context unavailable: %s", error && error->message ? error->message : "unknown error");
    g_clear_error(&error);
    return;
  }
  gdk_gl_context_set_use_es(context, TRUE);
  gdk_gl_context_set_required_version(context, 2, 0);
  if (!gdk_gl_context_realize(context, &error)) {
    g_warning("DIRO_GPU context realization failed: %s", error && error->message ? error->message : "unknown error");
    g_clear_error(&error);
    g_object_unref(context);
    return;
  }
  GdkGLContext* previous = gdk_gl_context_get_current();
  if (previous) g_object_ref(previous);
  gdk_gl_context_make_current(context);
  g_message("DIRO_GPU GL_VENDOR=%s; GL_RENDERER=%s; GL_VERSION=%s", glText(GL_VENDOR), glText(GL_RENDERER),
            glText(GL_VERSION));
  if (previous) {
    gdk_gl_context_make_current(previous);
    g_object_unref(previous);
  } else {
    gdk_gl_context_clear_current();
  }
  g_object_unref(context);
}

void probeRenderer(GtkWidget* view) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(view);
  if (!GTK_IS_WINDOW(toplevel)) {
    g_warning("DIRO_GPU no GTK window available for renderer verification");
    return;
  }
  GdkWindow* window = gtk_widget_get_window(toplevel);
  if (!window) {
    g_warning("DIRO_GPU no GDK window available for renderer verification");
    return;
  }
  // The context is made on a hidden window of the same screen and visual, never shown, not
  // on the window itself: GDK keeps the first GL context made on a window as that window's
  // paint context and from then on draws every frame of it through GL, which with a software
  // renderer costs memory and time for nothing the shell shows.
  GdkWindowAttr attributes{};
  attributes.window_type = GDK_WINDOW_TOPLEVEL;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.width = 1;
  attributes.height = 1;
  attributes.visual = gdk_window_get_visual(window);
  GdkWindow* probeWindow =
      gdk_window_new(gdk_screen_get_root_window(gdk_window_get_screen(window)), &attributes, GDK_WA_VISUAL);
  probeContextOn(probeWindow);
  gdk_window_destroy(probeWindow);
}

}  // namespace

void diro_first_frame(GtkWidget* view) {
  writeMarker();
  g_message("DIRO_FIRST_FRAME ready");
  probeRenderer(view);
}
