// A stand-in for libshell_app: tells the test its entry-point arguments and shows two controls,
// the first of which reports its clicks.
#include <gtk/gtk.h>

#include "diro_engine/application_host.h"
#include "diro_engine/method_channel.h"

#include <memory>

using namespace diro::engine;

extern "C" __attribute__((visibility("default"))) void diro_application_main(ApplicationHost* host) {
  EncodableList arguments;
  for (const auto& argument : host->entrypointArguments()) arguments.emplace_back(argument);
  auto channel = std::make_shared<MethodChannel>(host->messenger(), "test/started");
  channel->invokeMethod("arguments", EncodableValue(arguments));
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), gtk_label_new("fake application"), FALSE, FALSE, 0);
  for (const char* name : {"fake-first", "fake-second"}) {
    GtkWidget* button = gtk_button_new_with_label(name);
    gtk_widget_set_name(button, name);
    gtk_box_pack_start(GTK_BOX(column), button, FALSE, FALSE, 0);
  }
  GList* children = gtk_container_get_children(GTK_CONTAINER(column));
  GtkWidget* first = GTK_WIDGET(g_list_nth_data(children, 1));
  g_list_free(children);
  auto* held = new std::shared_ptr<MethodChannel>(channel);
  g_signal_connect_data(first, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                          (*static_cast<std::shared_ptr<MethodChannel>*>(data))->invokeMethod("clicked", EncodableValue());
                        }),
                        held, [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<MethodChannel>*>(data); },
                        GConnectFlags(0));
  gtk_widget_show_all(column);
  host->mountRoot(column);
}
