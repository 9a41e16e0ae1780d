// The yardstick of the start-up benchmark: the least a gtkmm program can show. One window of
// 360 x 720 with one label; after its first draw it writes the first-frame marker named by
// DIRO_FIRST_FRAME_FILE, exactly as the runner does, so both are timed to the same event.
#include <gtkmm.h>

namespace {

void writeMarker() {
  const char* path = g_getenv("DIRO_FIRST_FRAME_FILE");
  if (!path || !*path) return;
  GError* error = nullptr;
  if (!g_file_set_contents(path, "ready\n", -1, &error)) {
    g_warning("marker unavailable: %s", error && error->message ? error->message : "unknown error");
    g_clear_error(&error);
  }
}

class BareWindow : public Gtk::Window {
 public:
  BareWindow() : label_("Orvonix OS") {
    set_title("Bare window");
    set_default_size(360, 720);
    add(label_);
    label_.show();
    signal_draw().connect(
        [this](const Cairo::RefPtr<Cairo::Context>&) {
          if (!drawn_) {
            drawn_ = true;
            // After the frame is out, as the runner's engine view reports its first frame.
            Glib::signal_idle().connect_once(&writeMarker, Glib::PRIORITY_HIGH_IDLE);
          }
          return false;
        },
        true);
  }

 private:
  Gtk::Label label_;
  bool drawn_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  auto application = Gtk::Application::create(argc, argv, "org.orvonix.bench.bare", Gio::APPLICATION_NON_UNIQUE);
  BareWindow window;
  return application->run(window);
}
