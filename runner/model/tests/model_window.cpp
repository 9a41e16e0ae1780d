/*
 * Drives a native model viewer inside a real GTK window and plays the application's end of its
 * method channel. Requests go out through call, while state events coming the other way gather in
 * events_ for waitForEvent. Waits for mapping, replies, events and frames all go through
 * pump_until, so the main loop keeps running while a test waits.
 */
#include "model_window.h"

#include <glib/gstdio.h>

#include <optional>
#include <stdexcept>

#include "native_model_bridge.h"

namespace diro::model::testing {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResponse;

bool pump_until(const std::function<bool()>& done) {
  // Monotonic time is in microseconds. The iterations do not block, so the deadline is noticed
  // even when the loop has nothing to do. The condition is evaluated once more on return, so it
  // must be repeatable.
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done();
}

ModelWindow::ModelWindow(int width, int height) {
  engine::EngineProject project;
  project.applicationLibraryPath = "/nonexistent/libshell_app.so";
  view_ = engine::EngineView::create(project);
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
  gtk_window_move(GTK_WINDOW(window_), 0, 0);
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), view_->widget());
  gtk_container_add(GTK_CONTAINER(window_), overlay);
  diro_native_model_register(GTK_WINDOW(window_), GTK_OVERLAY(overlay), view_);
  view_->setBackgroundColor("#203040");

  app_ = std::make_unique<engine::MethodChannel>(
      engine::MessengerEndpoint(view_->messenger(), engine::MessengerSide::application), kNativeModelChannel);
  // Owner 1 with state "ready" is recorded as "1:ready". Any other shape becomes a "malformed"
  // entry, which a test comparing events can notice, and the sender still gets a success reply.
  app_->setMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    const EncodableMap* map = call.arguments.getIf<EncodableMap>();
    const EncodableValue* owner = map ? map->find(std::string("owner")) : nullptr;
    const EncodableValue* word = map ? map->find(std::string("state")) : nullptr;
    if (call.method == "modelState" && owner && owner->isInteger() && word && word->is<std::string>()) {
      events_.push_back(std::to_string(owner->integer()) + ":" + word->get<std::string>());
    } else {
      events_.push_back("malformed " + call.method);
    }
    result->success();
  });
  gtk_widget_show_all(window_);
  // Because the application library cannot load, a non-empty start error marks the point where the
  // engine view has finished trying.
  if (!pump_until([this] { return gtk_widget_get_mapped(window_) && !view_->startError().empty(); })) {
    throw std::runtime_error("the test window did not appear");
  }
}

ModelWindow::~ModelWindow() {
  // The channel is built on the messenger of view_ and its handler captures this, so it goes while
  // both still stand.
  app_.reset();
  gtk_widget_destroy(window_);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

NativeModel& ModelWindow::state() {
  NativeModel* model = native_model_of(GTK_WINDOW(window_));
  if (!model) throw std::runtime_error("no model viewer is registered on the window");
  return *model;
}

MethodResponse ModelWindow::call(const std::string& method, const EncodableValue& arguments) {
  std::optional<MethodResponse> response;
  // The empty optional means "no reply yet", which keeps an error reply distinct from a timeout.
  app_->invokeMethod(method, arguments, [&](MethodResponse reply) { response = std::move(reply); });
  if (!pump_until([&] { return response.has_value(); })) throw std::runtime_error("no reply to " + method);
  return *response;
}

MethodResponse ModelWindow::open(int64_t owner, const std::filesystem::path& path, double x, double y, double width,
                                 double height) {
  return call("open", EncodableMap{{"owner", EncodableValue(owner)},
                                   {"path", path.string()},
                                   {"x", x},
                                   {"y", y},
                                   {"width", width},
                                   {"height", height}});
}

bool ModelWindow::waitForEvent(const std::string& event) {
  // Events are never removed, so one that arrived before the call satisfies the wait at once.
  return pump_until([&] {
    for (const std::string& seen : events_) {
      if (seen == event) return true;
    }
    return false;
  });
}

void ModelWindow::settle() {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window_);
  const gint64 start = clock ? gdk_frame_clock_get_frame_counter(clock) : 0;
  gtk_widget_queue_draw(window_);
  // Without a frame clock there is no frame to wait for, and the condition holds immediately.
  pump_until([&] { return !clock || gdk_frame_clock_get_frame_counter(clock) > start; });
  gdk_display_sync(gdk_display_get_default());
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

std::array<int, 4> ModelWindow::placement() {
  GtkWidget* area = state().area;
  int x = -1, y = -1;
  // Four times -1 stands for no area, or one that cannot be mapped to window coordinates.
  if (!area || !gtk_widget_translate_coordinates(area, window_, 0, 0, &x, &y)) return {-1, -1, -1, -1};
  return {x, y, gtk_widget_get_allocated_width(area), gtk_widget_get_allocated_height(area)};
}

// The caller owns the returned pixbuf and must unref it; GDK gives null when the pixels cannot be
// read.
GdkPixbuf* ModelWindow::capture(int x, int y, int width, int height) {
  return gdk_pixbuf_get_from_window(gtk_widget_get_window(window_), x, y, width, height);
}

TempDir::TempDir() {
  // g_mkdtemp replaces the X characters in place, so the string has to be a writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "native-model-XXXXXX").string();
  if (!g_mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace diro::model::testing
