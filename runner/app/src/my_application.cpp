/*
 * Turns a command line into the runner's one window with an engine view inside. The command-line
 * handler stores the arguments, registers the application and activates it; activation then builds
 * window, project, view, plug-ins, overlay and bridges in that order and shows the window last.
 * The stored arguments are the state shared between these two steps, and dispose frees them.
 * Environment variables choose the window size and the engine project, and build macros choose
 * which bridges are registered.
 */
#include "my_application.h"

#include <string>
#include <vector>

#include "diro_engine/engine_project.h"
#include "diro_engine/engine_view.h"
#include "first_frame.h"
#include "plugin_registrant.h"

#ifdef DIRO_HAVE_ZUDO_PORTAL_BRIDGE
#include "zudo_portal_bridge.h"
#endif
#ifdef DIRO_HAVE_NATIVE_APPS_BRIDGE
#include "native_apps_bridge.h"
#endif
#ifdef DIRO_HAVE_WENDRIL_BRIDGE
#include "wendril_bridge.h"
#endif
#ifdef DIRO_HAVE_NATIVE_MODEL_BRIDGE
#include "native_model_bridge.h"
#endif
#ifdef DIRO_HAVE_TERMINAL_BRIDGE
#include "terminal_bridge.h"
#endif

#ifndef DIRO_APPLICATION_ID
#error "DIRO_APPLICATION_ID must be set by the build"
#endif

struct _MyApplication {
  GtkApplication parent_instance;
  // Owned, null-ended copy of the arguments without the program name. GObject zeroes new
  // instances, so it is null until a command line has been handled.
  char** dart_entrypoint_arguments;
};

G_DEFINE_TYPE(MyApplication, my_application, GTK_TYPE_APPLICATION)

namespace {

using diro::engine::EngineProject;
using diro::engine::EngineView;

constexpr char kIsolatedRoot[] = "/opt/phone";

// The match is exact and case-sensitive: unset, empty or "Kaelo-Dash" all give the phone's window.
bool desktopPresentation() {
  const char* presentation = g_getenv("DIRO_PRESENTATION");
  return presentation && std::string(presentation) == "kaelo-dash";
}

// Only the value "1" asks for the isolated bundle; "true" or "01" gets the default project. Once
// it is asked for, a bundle that cannot be had ends the process, so the default project never
// takes its place unnoticed.
EngineProject createProject() {
  const char* isolated = g_getenv("DIRO_ISOLATED_NATIVE");
  if (isolated && std::string(isolated) == "1") {
    auto bundle = EngineProject::isolatedBundle(kIsolatedRoot);
    if (!bundle) {
      g_warning("DIRO isolated native bundle is unavailable");
      g_error("DIRO isolated native project creation refused");  // aborts
    }
    return *bundle;
  }
  return EngineProject::defaultProject();
}

void registerBridges(GtkWindow* window, GtkOverlay* overlay, EngineView* view) {
#ifdef DIRO_HAVE_ZUDO_PORTAL_BRIDGE
  diro_zudo_portal_register(window, overlay, view);
#endif
#ifdef DIRO_HAVE_NATIVE_APPS_BRIDGE
  diro_native_apps_register(window, overlay, view);
#endif
#ifdef DIRO_HAVE_WENDRIL_BRIDGE
  diro_wendril_register(window, view);
#endif
#ifdef DIRO_HAVE_NATIVE_MODEL_BRIDGE
  diro_native_model_register(window, overlay, view);
#endif
#ifdef DIRO_HAVE_TERMINAL_BRIDGE
  diro_terminal_register(window, view);
#endif
  (void)window;
  (void)overlay;
  (void)view;
}

void first_frame_cb(MyApplication* self, GtkWidget* view) { diro_first_frame(view); }

}  // namespace

static void my_application_activate(GApplication* application) {
  MyApplication* self = MY_APPLICATION(application);
  // A window made for the application holds it, which keeps g_application_run in its main loop
  // until the window is gone.
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(GTK_APPLICATION(application)));
  gtk_window_set_title(window, "Orvonix OS");
  const bool desktop = desktopPresentation();
  // The size the window takes whenever it is not full-screen, for instance where nothing honours
  // the full-screen request below.
  gtk_window_set_default_size(window, desktop ? 1440 : 360, desktop ? 900 : 720);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_resizable(window, TRUE);
  gtk_window_fullscreen(window);

  EngineProject project = createProject();
  // The first test covers a null vector, the second its null end.
  for (char** argument = self->dart_entrypoint_arguments; argument && *argument; ++argument) {
    project.entrypointArguments.emplace_back(*argument);
  }
  // The project is moved away here, so the arguments have to be in it before this line.
  EngineView* view = EngineView::create(std::move(project));
  GtkWidget* viewWidget = view->widget();
  if (desktop) {
    gtk_widget_set_hexpand(viewWidget, TRUE);
    gtk_widget_set_vexpand(viewWidget, TRUE);
    gtk_widget_set_halign(viewWidget, GTK_ALIGN_FILL);
    gtk_widget_set_valign(viewWidget, GTK_ALIGN_FILL);
  }
  diro_register_plugins(*view);
  view->setBackgroundColor("#05070A");
  gtk_widget_show(viewWidget);

  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), viewWidget);
  gtk_container_add(GTK_CONTAINER(window), overlay);

  registerBridges(window, GTK_OVERLAY(overlay), view);

  gtk_widget_show(overlay);
  // Set before the window is shown, so the first frame cannot be drawn without a listener.
  view->onFirstFrame([self, viewWidget] { first_frame_cb(self, viewWidget); });
  gtk_widget_show(GTK_WIDGET(window));
}

static gboolean my_application_local_command_line(GApplication* application, gchar*** arguments, int* exit_status) {
  MyApplication* self = MY_APPLICATION(application);
  // Everything after the program name becomes the application's entry-point arguments.
  g_strfreev(self->dart_entrypoint_arguments);
  // Skips the program name: "orvonix_os a b" stores "a" and "b". The copy is this object's own,
  // whatever becomes of the caller's vector.
  self->dart_entrypoint_arguments = g_strdupv(*arguments + 1);

  g_autoptr(GError) error = nullptr;
  // Registering runs the startup handler, which must come before activation.
  if (!g_application_register(application, nullptr, &error)) {
    g_warning("Failed to register: %s", error->message);
    *exit_status = 1;
    return TRUE;
  }
  g_application_activate(application);
  *exit_status = 0;
  // TRUE means the command line is dealt with, so GApplication does not parse it or activate a
  // second time.
  return TRUE;
}

static void my_application_startup(GApplication* application) {
  // GTK is initialised in the parent's startup, so no widget may be made before this call.
  G_APPLICATION_CLASS(my_application_parent_class)->startup(application);
}

static void my_application_shutdown(GApplication* application) {
  G_APPLICATION_CLASS(my_application_parent_class)->shutdown(application);
}

static void my_application_dispose(GObject* object) {
  MyApplication* self = MY_APPLICATION(object);
  // Dispose may run more than once; the pointer is null after the first run and nothing is freed
  // twice.
  g_clear_pointer(&self->dart_entrypoint_arguments, g_strfreev);
  G_OBJECT_CLASS(my_application_parent_class)->dispose(object);
}

static void my_application_class_init(MyApplicationClass* klass) {
  G_APPLICATION_CLASS(klass)->activate = my_application_activate;
  G_APPLICATION_CLASS(klass)->local_command_line = my_application_local_command_line;
  G_APPLICATION_CLASS(klass)->startup = my_application_startup;
  G_APPLICATION_CLASS(klass)->shutdown = my_application_shutdown;
  G_OBJECT_CLASS(klass)->dispose = my_application_dispose;
}

static void my_application_init(MyApplication* self) {}

MyApplication* my_application_new() {
  // g_application_run takes the name from argv[0] only when none is set, so this one stays.
  g_set_prgname(DIRO_APPLICATION_ID);
  // Non-unique: each process is its own primary instance, and a second start opens its own window
  // instead of activating the first.
  return MY_APPLICATION(g_object_new(my_application_get_type(), "application-id", DIRO_APPLICATION_ID, "flags",
                                     G_APPLICATION_NON_UNIQUE, nullptr));
}
