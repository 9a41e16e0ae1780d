/*
 * Lets tests drive a GTK window, talk over its engine channels and capture what is logged or
 * written. Waiting is done by running the default main context, so replies and handlers run inside
 * the wait, on the waiting thread. Window teardown, channel calls and waits for received calls all
 * rest on that one pump. A channel end is built from a live view but may outlast it.
 */
#include "surface_test_kit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "diro_engine/engine_project.h"

namespace diro::runner::testing {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodCall;
using engine::MethodResponse;

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // limit of zero.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // The iteration does not block, since a blocking one could sleep past the deadline when no
    // event comes. The 2 ms pause applies only when nothing was dispatched.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

void pumpFor(std::chrono::milliseconds span) {
  pumpUntil([] { return false; }, span);
}

SurfaceWindow::SurfaceWindow() {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_default_size(window_, 800, 700);
  view_ = engine::EngineView::create(engine::EngineProject::besideDirectory("/nonexistent"));
  GtkWidget* overlay = gtk_overlay_new();
  overlay_ = GTK_OVERLAY(overlay);
  gtk_container_add(GTK_CONTAINER(overlay), view_->widget());
  gtk_container_add(GTK_CONTAINER(window_), overlay);
  gtk_widget_show_all(GTK_WIDGET(window_));
}

SurfaceWindow::~SurfaceWindow() { destroy(); }

void SurfaceWindow::destroy() {
  // Makes a second call harmless, as when the destructor follows an explicit destroy.
  if (!window_) return;
  gtk_widget_destroy(GTK_WIDGET(window_));
  window_ = nullptr;
  overlay_ = nullptr;
  view_ = nullptr;
  // Runs after the pointers are cleared, so work queued by the teardown finds no window here.
  pumpFor(std::chrono::milliseconds(20));
}

ApplicationChannel::ApplicationChannel(engine::EngineView* view, const std::string& name)
    : channel_(engine::MessengerEndpoint(view->messenger(), engine::MessengerSide::application), name),
      viewWidget_(view->widget()) {
  // GLib sets the field to null when the widget goes away, which is how the destructor learns of
  // it. It keeps the field's address, so this object must stay where it is.
  g_object_add_weak_pointer(G_OBJECT(viewWidget_), reinterpret_cast<gpointer*>(&viewWidget_));
  channel_.setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    // Recorded before the answer; every call gets an empty success.
    received_.push_back(call);
    result->success();
  });
}

ApplicationChannel::~ApplicationChannel() {
  if (!viewWidget_) return;
  // The handler holds `this`, so it is replaced while the view lives. The weak pointer is then
  // withdrawn, or GLib would later write into a destroyed object.
  channel_.setMethodCallHandler({});
  g_object_remove_weak_pointer(G_OBJECT(viewWidget_), reinterpret_cast<gpointer*>(&viewWidget_));
}

MethodResponse ApplicationChannel::call(const std::string& method, const EncodableValue& arguments) {
  bool replied = false;
  MethodResponse response;
  channel_.invokeMethod(method, arguments, [&](MethodResponse reply) {
    response = std::move(reply);
    replied = true;
  });
  if (!pumpUntil([&] { return replied; }, std::chrono::seconds(30))) {
    throw std::runtime_error("no reply to " + method);
  }
  return response;
}

bool ApplicationChannel::waitFor(const std::function<bool(const MethodCall&)>& match,
                                 std::chrono::milliseconds limit) {
  // Kept across pumps so that each call is matched once. It starts at zero, so calls recorded
  // before the wait count too; clear them first to wait for a new one.
  std::size_t seen = 0;
  return pumpUntil(
      [&] {
        for (; seen < received_.size(); ++seen) {
          if (match(received_[seen])) return true;
        }
        return false;
      },
      limit);
}

EncodableValue argumentsOf(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
  EncodableMap map;
  for (const auto& [key, value] : entries) map.set(EncodableValue(key), value);
  return EncodableValue(map);
}

TemporaryDirectory::TemporaryDirectory() {
  std::string base = g_get_tmp_dir();
  std::string pattern = base + "/diro-surface-XXXXXX";
  // The six X's are replaced in place, hence the writable string.
  if (!g_mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory");
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void writeTextFile(const std::string& path, const std::string& content, int mode) {
  // The umask reduces this mode and an existing file ignores it, so fchmod sets it again: 0666
  // under umask 022 would otherwise give 0644.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) throw std::runtime_error("cannot write " + path);
  const bool whole = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  ::fchmod(fd, mode);
  ::close(fd);
  if (!whole) throw std::runtime_error("short write to " + path);
}

// GLib keeps the data of the handler it replaces to itself; the standard handler needs none.
MessageLog::MessageLog(GLogLevelFlags level) : level_(level) {
  previous_ = g_log_set_default_handler(&MessageLog::record, this);
}

MessageLog::~MessageLog() { g_log_set_default_handler(previous_, previousData_); }

void MessageLog::record(const gchar* domain, GLogLevelFlags level, const gchar* text, gpointer data) {
  auto* self = static_cast<MessageLog*>(data);
  // The level can carry flag bits such as the fatal one; the mask leaves the bare level to
  // compare.
  if ((level & G_LOG_LEVEL_MASK) == self->level_) {
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->messages_.emplace_back(text ? text : "");
    return;
  }
  (self->previous_ ? self->previous_ : g_log_default_handler)(domain, level, text, self->previousData_);
}

std::vector<std::string> MessageLog::messages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_;
}

int MessageLog::count(const std::string& text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int found = 0;
  for (const std::string& message : messages_) found += message == text ? 1 : 0;
  return found;
}

void MessageLog::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.clear();
}

}  // namespace diro::runner::testing

namespace diro::runner::testing {

bool printedLine(const std::string& output, const std::string& word) {
  const std::string line = word + "\r\n";
  const std::string command = "echo " + word;
  for (std::size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) {
    const std::size_t end = at + word.size();
    // With the word "hi", output "echo hi\r\nhi\r\n" matches first at 5: the 7 characters ending
    // at 7 are the command, so it is skipped. The match at 9 is preceded by other text and counts.
    // The size test comes first to keep the subtraction from wrapping below zero.
    if (end < command.size() || output.compare(end - command.size(), command.size(), command) != 0) return true;
  }
  return false;
}

}  // namespace diro::runner::testing
