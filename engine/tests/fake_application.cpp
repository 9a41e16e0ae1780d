// A stand-in for libshell_app: tells the test its entry-point arguments and shows two controls,
// the first of which reports its clicks. Like the real library it has a relocation table of
// many pages (a table of pointers to a toolkit function, each bound when it is loaded).
#include <gtk/gtk.h>

#include "diro_engine/application_host.h"
#include "diro_engine/method_channel.h"

#include <array>
#include <memory>
#include <utility>

using namespace diro::engine;

namespace {

using Show = void (*)(GtkWidget*);
constexpr std::size_t kBoundEntries = 8192;

template <std::size_t... Index>
constexpr std::array<Show, sizeof...(Index)> showEntries(std::index_sequence<Index...>) {
  return {((void)Index, &gtk_widget_show)...};
}

const std::array<Show, kBoundEntries> boundEntries = showEntries(std::make_index_sequence<kBoundEntries>());

}  // namespace

// How many entries of the table hold the toolkit function's address; all of them once bound.
extern "C" __attribute__((visibility("default"))) std::size_t diro_fake_bound_entries() {
  // Read through a pointer the compiler cannot see through, so the entries are read as they are.
  const Show* volatile table = boundEntries.data();
  std::size_t bound = 0;
  for (std::size_t i = 0; i < kBoundEntries; ++i) bound += table[i] == &gtk_widget_show;
  return bound;
}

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
