// The application's entry point; the engine calls it once the view exists.
#include <gtkmm.h>

#include "diro_engine/application_host.h"

namespace {

// Shown until the shell's root view takes this place.
Gtk::Widget* buildPlaceholderRoot() {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  box->set_name("diro-placeholder-root");
  auto* title = Gtk::make_managed<Gtk::Label>("Orvonix OS");
  box->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  box->show_all();
  return box;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void diro_application_main(diro::engine::ApplicationHost* host) {
  // The runner initialised GTK through its C interface; gtkmm needs its own wrappers set up.
  Gtk::Main::init_gtkmm_internals();
  host->mountRoot(buildPlaceholderRoot()->gobj());
}
