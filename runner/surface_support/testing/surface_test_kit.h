#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "diro_engine/engine_view.h"
#include "diro_engine/method_channel.h"

namespace diro::runner::testing {

// Runs the main loop until `done` holds or `limit` passes; true when it held.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
// Runs the main loop for about `span` (lets queued work settle).
void pumpFor(std::chrono::milliseconds span);

// A shown window holding an overlay whose main child is an engine view that never starts an
// application: the native bridges see the same tree as in the program.
class SurfaceWindow {
 public:
  SurfaceWindow();
  ~SurfaceWindow();
  SurfaceWindow(const SurfaceWindow&) = delete;
  SurfaceWindow& operator=(const SurfaceWindow&) = delete;

  GtkWindow* window() const { return window_; }
  GtkOverlay* overlay() const { return overlay_; }
  engine::EngineView* view() const { return view_; }
  // Destroys the window now (the bridges' release functions run).
  void destroy();

 private:
  GtkWindow* window_ = nullptr;
  GtkOverlay* overlay_ = nullptr;
  engine::EngineView* view_ = nullptr;
};

// The application's end of one channel: sends calls and records the calls the runner makes.
class ApplicationChannel {
 public:
  ApplicationChannel(engine::EngineView* view, const std::string& name);
  ~ApplicationChannel();

  // Sends the call and waits (pumping the loop) for the reply.
  engine::MethodResponse call(const std::string& method, const engine::EncodableValue& arguments = {});

  // Every call the runner made on this channel, in order.
  const std::vector<engine::MethodCall>& received() const { return received_; }
  void clearReceived() { received_.clear(); }
  // Waits until a received call satisfies `match`.
  bool waitFor(const std::function<bool(const engine::MethodCall&)>& match,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

 private:
  engine::MethodChannel channel_;
  // The view's widget while it lives: the channel's handler is removed only then.
  GtkWidget* viewWidget_ = nullptr;
  std::vector<engine::MethodCall> received_;
};

// A map argument from text keys.
engine::EncodableValue argumentsOf(std::initializer_list<std::pair<const char*, engine::EncodableValue>> entries);

// A fresh directory under the test's temporary directory, removed with its contents on
// destruction.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void writeTextFile(const std::string& path, const std::string& content, int mode = 0644);

// Records the messages of `level` (by default "message") logged while it lives; every other
// level goes on to the handler that was in place before.
class MessageLog {
 public:
  explicit MessageLog(GLogLevelFlags level = G_LOG_LEVEL_MESSAGE);
  ~MessageLog();
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  std::vector<std::string> messages() const;
  // How many recorded messages equal `text`.
  int count(const std::string& text) const;
  void clear();

 private:
  static void record(const gchar* domain, GLogLevelFlags level, const gchar* text, gpointer self);
  GLogLevelFlags level_;
  GLogFunc previous_ = nullptr;
  gpointer previousData_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
};

}  // namespace diro::runner::testing

namespace diro::runner::testing {

// Whether the terminal output holds `word` ending a line where it is not the echo of the
// command "echo <word>" that printed it.
bool printedLine(const std::string& output, const std::string& word);

}  // namespace diro::runner::testing
