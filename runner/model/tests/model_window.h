#pragma once

#include <gtk/gtk.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "diro_engine/engine_view.h"
#include "diro_engine/method_channel.h"
#include "native_model.h"

namespace diro::model::testing {

// A window like the runner's: an overlay holding an engine view (whose application library
// does not exist, so it only shows its start error), with the model viewer registered, and
// the application's side of "diro/native_model" to talk to it.
class ModelWindow {
 public:
  explicit ModelWindow(int width = 800, int height = 600);
  ~ModelWindow();
  ModelWindow(const ModelWindow&) = delete;
  ModelWindow& operator=(const ModelWindow&) = delete;

  // Sends one call and waits for its reply.
  engine::MethodResponse call(const std::string& method, const engine::EncodableValue& arguments);
  // "open" of `path` at the given rectangle.
  engine::MethodResponse open(int64_t owner, const std::filesystem::path& path, double x = 100, double y = 50,
                              double width = 400, double height = 300);

  // The "modelState" events received so far, as "owner:state".
  const std::vector<std::string>& events() const { return events_; }
  // Waits until an event `owner:state` arrives.
  bool waitForEvent(const std::string& event);

  NativeModel& state();
  GtkWindow* window() const { return GTK_WINDOW(window_); }
  GtkWidget* engineViewWidget() const { return view_->widget(); }

  // Where the GL surface sits in the window: x, y, width, height.
  std::array<int, 4> placement();
  // The window's pixels in the given rectangle, read back from the display.
  GdkPixbuf* capture(int x, int y, int width, int height);
  // Lets the viewer draw: runs the loop until the window has painted a few more frames.
  void settle();

 private:
  GtkWidget* window_ = nullptr;
  engine::EngineView* view_ = nullptr;
  std::unique_ptr<engine::MethodChannel> app_;
  std::vector<std::string> events_;
};

// Runs the main loop until `done` holds, at most five seconds.
bool pump_until(const std::function<bool()>& done);

// A directory removed with its content at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace diro::model::testing
