#pragma once

#include <gtk/gtk.h>

G_DECLARE_FINAL_TYPE(MyApplication, my_application, MY, APPLICATION, GtkApplication)

// The runner's GTK application: one full-screen window with the engine view, its plug-ins
// and the native channel bridges.
MyApplication* my_application_new();
