#pragma once

// The two camera apps on the rear camera's session: DiroOstrelSnapPage ("Ostrel Snap": the
// live preview and a shutter that saves the newest frame as a photo) and DiroVideoPage
// ("Video": the same preview and a record button that starts and ends a recording). Each
// page makes its own session when it opens and starts its dispose when it closes (a running
// recording is then ended and saved). Under the shared app bar: the preview (black; the
// loading emblem until the first frame, then the frame fitted, key "camera-preview"), the
// status line (key "camera-status"), a 12-pixel gap and one round button: "ostrel-snap-shutter"
// ("Take photo") or "video-record" ("Start recording" / "Stop recording", red while
// recording), drawn in the palette's panel with a muted icon while it cannot be pressed (no
// frame yet, no camera, a stop under way). Every failure is one sentence in the status line. The video page ends and saves
// a recording when the application leaves the resumed state.

#include <diro/devices/diro_camera.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/listener_list.h>
#include <diro/platform/periodic_timer.h>
#include <diro/platform/timer.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Gtk {
class Image;
class Label;
}  // namespace Gtk

namespace diro::ui {
class FinishedButton;
}

namespace diro::devices {

class DiroCameraPreview;

struct DiroCameraPageDependencies {
  // Makes the page's session; none: a DiroLinuxCameraSession.
  std::function<std::shared_ptr<DiroCameraSession>()> session;
  // The recording counter's clock; none: the system clock.
  platform::Clock* clock = nullptr;
};

// What both pages are made of: the bar, the preview, the status line and the one button.
class DiroCameraPageBase : public Gtk::Box {
 public:
  ~DiroCameraPageBase() override;

  const std::optional<DiroCameraFrame>& frame() const { return frame_; }
  std::string statusText() const;
  DiroCameraSession& session() { return *session_; }

 protected:
  DiroCameraPageBase(const std::string& title, const std::string& buttonKey, DiroCameraPageDependencies dependencies);
  // Starts the preview once the page's first frame is painted; `unavailable` is shown when it
  // cannot start. A page never shown starts no camera.
  void open(std::string unavailable);
  virtual void onFrame() = 0;
  virtual void showError(const std::string& message) = 0;
  // Sets the button's look, tooltip and state and the status line from the page's fields.
  virtual void refresh() = 0;
  void setButton(bool enabled, const char* icon, const std::string& tooltip, bool alarm);
  void setStatusLine(const std::string& text);
  platform::Task<void> startPreview(std::string unavailable);

  std::shared_ptr<DiroCameraSession> session_;
  std::optional<DiroCameraFrame> frame_;
  std::string status_ = "Starting the rear camera\u2026";
  platform::Clock& clock_;
  ui::FinishedButton* button_ = nullptr;
  platform::Lifetime lifetime_;

 private:
  DiroCameraPreview* preview_ = nullptr;
  Gtk::Label* statusLine_ = nullptr;
  Gtk::Image* icon_ = nullptr;
  platform::Subscription frames_;
  platform::Subscription errors_;
  void startAfterFrame();
  std::string unavailable_;
  bool startRequested_ = false;
  sigc::connection firstMap_;
  ui::ScheduledStep start_;
};

class DiroOstrelSnapPage : public DiroCameraPageBase {
 public:
  explicit DiroOstrelSnapPage(DiroCameraPageDependencies dependencies = {});
  bool busy() const { return busy_; }

 private:
  void onFrame() override;
  void showError(const std::string& message) override;
  void refresh() override;
  platform::Task<void> capture();

  bool busy_ = false;
};

class DiroVideoPage : public DiroCameraPageBase {
 public:
  explicit DiroVideoPage(DiroCameraPageDependencies dependencies = {});
  ~DiroVideoPage() override;

  // Whole minutes (two digits at least), ":", the remaining seconds in two digits.
  static std::string duration(int seconds);
  bool recording() const { return recording_; }
  bool busy() const { return busy_; }
  int seconds() const { return seconds_; }

 private:
  void onFrame() override;
  void showError(const std::string& message) override;
  void refresh() override;
  platform::Task<void> toggleRecording();
  void onLifecycle(ui::AppLifecycleState state);

  platform::PeriodicTimer timer_;
  bool recording_ = false;
  bool busy_ = false;
  bool failed_ = false;
  int seconds_ = 0;
  ui::AppLifecycle lifecycle_{*this};
  platform::Subscription lifecycleChanges_;
};

}  // namespace diro::devices
