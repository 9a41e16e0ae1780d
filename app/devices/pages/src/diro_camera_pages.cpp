#include <diro/devices/pages/diro_camera_pages.h>

#include "diro_camera_preview.h"

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_palette.h>
#include <diro/platform/errors.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/color.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <cstdio>

namespace diro::devices {
namespace {

using platform::Task;

constexpr int kIconSize = 54;
constexpr int kButtonPadding = 16;
constexpr int kStatusToButton = 12;
constexpr ui::Argb kRecordingRed = 0xFFD32F2F;
constexpr ui::Argb kOnRed = 0xFFFFFFFF;

// `disabledFill`: what the button shows while it cannot be pressed (no camera to take from),
// so that it does not look ready.
ui::ButtonFinish roundFinish(ui::Argb fill, ui::Argb ink, ui::Argb disabledFill) {
  ui::ButtonFinish finish;
  finish.background = {{{{ui::WidgetState::disabled}, disabledFill}}, fill};
  finish.overlay = {{{{ui::WidgetState::disabled}, 0x00000000},
                     {{ui::WidgetState::pressed}, ui::withOpacity(ink, 0.16)},
                     {{ui::WidgetState::hovered}, ui::withOpacity(ink, 0.08)}},
                    0x00000000};
  finish.shape = ui::ShapeBorder{kIconSize / 2.0 + kButtonPadding, std::nullopt, std::nullopt};
  return finish;
}

// Keeps the session alive until its own end has run.
Task<void> disposeSession(std::shared_ptr<DiroCameraSession> session) { co_await session->dispose(); }

}  // namespace

// ---- The frame of both pages

DiroCameraPageBase::DiroCameraPageBase(const std::string& title, const std::string& buttonKey,
                                       DiroCameraPageDependencies dependencies)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      session_(dependencies.session ? dependencies.session() : DiroLinuxCameraSession::create()),
      clock_(dependencies.clock ? *dependencies.clock : platform::systemClock()) {
  auto* titleLabel = Gtk::make_managed<Gtk::Label>(title);
  titleLabel->set_xalign(0);
  auto* bar = Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = titleLabel});
  pack_start(*bar, Gtk::PACK_SHRINK);

  preview_ = Gtk::make_managed<DiroCameraPreview>();
  pack_start(*preview_, Gtk::PACK_EXPAND_WIDGET);

  auto* controls = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kStatusToButton);
  controls->set_margin_top(16);
  controls->set_margin_bottom(24);
  statusLine_ = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*statusLine_, "camera-status");
  statusLine_->set_justify(Gtk::JUSTIFY_CENTER);
  statusLine_->set_line_wrap(true);
  statusLine_->set_margin_start(16);
  statusLine_->set_margin_end(16);
  controls->pack_start(*statusLine_, Gtk::PACK_SHRINK);

  button_ = Gtk::make_managed<ui::FinishedButton>(roundFinish(0xFF000000, 0xFFFFFFFF, 0xFF000000));
  ui::setKey(*button_, buttonKey);
  button_->set_halign(Gtk::ALIGN_CENTER);
  icon_ = Gtk::make_managed<Gtk::Image>();
  icon_->set_pixel_size(kIconSize);
  icon_->set_margin_start(kButtonPadding);
  icon_->set_margin_end(kButtonPadding);
  icon_->set_margin_top(kButtonPadding);
  icon_->set_margin_bottom(kButtonPadding);
  button_->add(*icon_);
  controls->pack_start(*button_, Gtk::PACK_SHRINK);
  pack_start(*controls, Gtk::PACK_SHRINK);
  show_all_children();

  frames_ = session_->frames().subscribe([this](const DiroCameraFrame& frame) {
    frame_ = frame;
    preview_->show(frame_);
    onFrame();
  });
  errors_ = session_->errors().subscribe([this](const std::string& message) {
    preview_->stopWaiting();
    showError(message);
  });
}

DiroCameraPageBase::~DiroCameraPageBase() {
  start_.cancel();
  firstMap_.disconnect();
  frames_ = {};
  errors_ = {};
  platform::spawn(disposeSession(session_), "Closing the camera");
}

void DiroCameraPageBase::open(std::string unavailable) {
  // The camera's set-up starts its tools as child processes, and each start holds the main
  // loop while the application is copied into the child: the page's first frame, which says
  // the camera is starting either way, is painted first.
  unavailable_ = std::move(unavailable);
  if (get_mapped()) {
    startAfterFrame();
    return;
  }
  firstMap_ = signal_map().connect([this] {
    if (!startRequested_) startAfterFrame();
  });
}

void DiroCameraPageBase::startAfterFrame() {
  startRequested_ = true;
  start_ = ui::addIdleAfterFrameCallback(*this, [this, ticket = lifetime_.ticket()] {
    if (!ticket.holds()) return;
    firstMap_.disconnect();
    lifetime_.spawn(startPreview(unavailable_), "Starting the camera");
  });
}

Task<void> DiroCameraPageBase::startPreview(std::string unavailable) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  bool failed = false;
  try {
    co_await session_->startPreview();
  } catch (const std::exception&) {
    failed = true;
  }
  ticket.check();
  if (failed) {
    preview_->stopWaiting();
    showError(unavailable);
  }
}

std::string DiroCameraPageBase::statusText() const { return statusLine_->get_text(); }

void DiroCameraPageBase::setStatusLine(const std::string& text) { statusLine_->set_text(text); }

void DiroCameraPageBase::setButton(bool enabled, const char* icon, const std::string& tooltip, bool alarm) {
  const dashboard::DiroDashPalette& palette = dashboard::diroDashMaterialTheme(*this).palette();
  const ui::Argb fill = alarm ? kRecordingRed : palette.primary;
  const ui::Argb ink = alarm ? kOnRed : palette.onPrimary;
  // A control that cannot be pressed shows the palette's panel and a muted icon, as the
  // pages' other disabled actions do.
  button_->setFinish(roundFinish(fill, ink, palette.panel));
  ui::setOwnLook(*icon_, "color: " + ui::cssColor(enabled ? ink : palette.muted) + ";");
  icon_->set_from_icon_name(icon, Gtk::ICON_SIZE_DIALOG);
  icon_->set_pixel_size(kIconSize);
  button_->set_tooltip_text(tooltip);
  button_->get_accessible()->set_name(tooltip);
  button_->set_sensitive(enabled);
}

// ---- Photo page

DiroOstrelSnapPage::DiroOstrelSnapPage(DiroCameraPageDependencies dependencies)
    : DiroCameraPageBase("Ostrel Snap", "ostrel-snap-shutter", std::move(dependencies)) {
  ui::setKey(*this, "ostrel-snap-page");
  button_->signal_clicked().connect(sound::DiroOsSoundControls::press(*button_, [this] {
    lifetime_.spawn(capture(), "Taking a photo");
  }));
  refresh();
  open("Camera is unavailable. Close other camera apps and try again.");
}

void DiroOstrelSnapPage::refresh() {
  setStatusLine(status_);
  setButton(frame_.has_value() && !busy_, "camera-photo-symbolic", "Take photo", false);
}

void DiroOstrelSnapPage::onFrame() {
  if (!busy_) status_ = "Ready \u00B7 480 \u00D7 640";
  refresh();
}

void DiroOstrelSnapPage::showError(const std::string& message) {
  status_ = message;
  refresh();
}

Task<void> DiroOstrelSnapPage::capture() {
  if (!frame_ || busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  busy_ = true;
  status_ = "Saving photo\u2026";
  refresh();
  std::optional<std::string> path;
  try {
    path = co_await session_->capturePhoto();
  } catch (const std::exception&) {
  }
  ticket.check();
  status_ = path ? "Saved to " + *path : "Photo could not be saved. Nothing was overwritten.";
  busy_ = false;
  refresh();
}

// ---- Video page

DiroVideoPage::DiroVideoPage(DiroCameraPageDependencies dependencies)
    : DiroCameraPageBase("Video", "video-record", std::move(dependencies)) {
  ui::setKey(*this, "video-page");
  button_->signal_clicked().connect(sound::DiroOsSoundControls::press(*button_, [this] {
    lifetime_.spawn(toggleRecording(), "Recording a video");
  }));
  lifecycleChanges_ = lifecycle_.listen([this](ui::AppLifecycleState state) { onLifecycle(state); });
  refresh();
  open("Video camera is unavailable. Close other camera apps and try again.");
}

DiroVideoPage::~DiroVideoPage() {
  lifecycleChanges_ = {};
  timer_.cancel();
}

std::string DiroVideoPage::duration(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
  return text;
}

void DiroVideoPage::refresh() {
  setStatusLine(recording_ && !failed_ ? "Recording \u00B7 " + duration(seconds_) : status_);
  const bool enabled = !busy_ && (recording_ || frame_.has_value());
  if (recording_) {
    setButton(enabled, "media-playback-stop-symbolic", "Stop recording", true);
  } else {
    setButton(enabled, "media-record-symbolic", "Start recording", false);
  }
}

void DiroVideoPage::onFrame() {
  if (!recording_ && !busy_ && !failed_) status_ = "Ready \u00B7 480 \u00D7 640 \u00B7 10 fps";
  refresh();
}

void DiroVideoPage::showError(const std::string& message) {
  timer_.cancel();
  status_ = message;
  recording_ = session_->isRecording();
  failed_ = true;
  refresh();
}

void DiroVideoPage::onLifecycle(ui::AppLifecycleState state) {
  if (state != ui::AppLifecycleState::resumed && recording_ && !busy_) {
    lifetime_.spawn(toggleRecording(), "Saving the recording");
  }
}

Task<void> DiroVideoPage::toggleRecording() {
  if (busy_ || (!recording_ && !frame_)) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  busy_ = true;
  failed_ = false;
  refresh();
  bool failed = false;
  try {
    if (recording_) {
      const std::optional<std::string> path = co_await session_->stopRecording();
      ticket.check();  // the page may have closed while the recording stopped; its timer went with it
      timer_.cancel();
      recording_ = false;
      status_ = path ? "Saved to " + *path : "Recording stopped.";
      refresh();
      co_await session_->startPreview();
    } else {
      co_await session_->startRecording();
      ticket.check();
      seconds_ = 0;
      timer_.start(clock_, platform::Milliseconds(1000), [this](std::int64_t ticks) {
        seconds_ = static_cast<int>(ticks);
        refresh();
      });
      recording_ = true;
      status_ = "Recording";
    }
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    failed = true;
  }
  ticket.check();
  if (failed) {
    timer_.cancel();
    recording_ = session_->isRecording();
    failed_ = true;
    status_ = recording_ ? "Recording may still be active. Tap Stop again."
                         : "Video could not be recorded. Please try again.";
  }
  busy_ = false;
  refresh();
}

}  // namespace diro::devices
