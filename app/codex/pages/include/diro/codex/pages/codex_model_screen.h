#pragma once

// DiroCodexModelScreen: one 3D artifact of the public library. The page itself shows only a
// top bar and an empty viewport; the runner's model viewer draws the model in a GL surface it
// lays over the window at the viewport's rectangle. The page resolves the model address to a
// checked local file through the shared model cache, asks the runner to open it there, keeps
// the rectangle and the visibility of the native view in step with the page's layout, route,
// tab and the application's state, forwards the user's gestures, waits for the viewer to say
// it drew the model, and closes the native view when it fails or goes.
//
// Every exchange carries the page's owner number, so replies and events of an earlier session
// (before a retry) never touch the current one.

#include <diro/codex/pages/codex_model_channel.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/listener_list.h>
#include <diro/platform/timer.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/pointer_events.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace diro::dashboard {
class DiroAppBar;
}

namespace diro::ui {
class ColoredBox;
class SubtreeTheme;
}  // namespace diro::ui

namespace diro::codex {

class DiroCodexModelCache;

// The one model cache of the process, made at its first use.
DiroCodexModelCache& diroCodexSharedModelCache();

struct DiroCodexModelScreenDependencies {
  // None: the shared cache.
  DiroCodexModelCache* cache = nullptr;
  // The readiness and rotation timers run on it; none: the system clock.
  platform::Clock* clock = nullptr;
};

// The rectangle of the viewport in window coordinates, in logical pixels.
struct DiroCodexViewportRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DiroCodexViewportRect&) const = default;
};

class DiroCodexModelScreen : public Gtk::Box {
 public:
  static constexpr const char* kPreparing = "Preparing native 3D artifact\u2026";
  static constexpr const char* kOpening = "Opening native 3D artifact\u2026";
  static constexpr const char* kPrepareFailed = "Could not prepare the 3D artifact.";
  static constexpr const char* kOpenFailed = "Could not open the native 3D artifact.";
  static constexpr const char* kNoViewer = "The native 3D viewer is unavailable on this device.";
  static constexpr const char* kViewFailed = "The native 3D artifact is unavailable on this device.";
  static constexpr const char* kUnsupported = "Unsupported artifact model URL.";
  static constexpr platform::Milliseconds kReadinessWait{8000};
  static constexpr platform::Milliseconds kRotation{10000};

  DiroCodexModelScreen(std::string url, std::string title, DiroCodexModelScreenDependencies dependencies = {});
  ~DiroCodexModelScreen() override;

  // The text the page shows in its viewport or as its failure.
  const std::string& status() const { return status_; }
  // The owner number of the current native view session.
  std::int64_t owner() const { return owner_; }

  // At most 240 characters and inside the library's model folder.
  static bool validModelUrl(const std::string& url);

 private:
  struct Pointer {
    double x = 0, y = 0;
  };

  void build();
  // The colours of the appearance and the community palette in force.
  void paint();
  void rebuild();
  bool mounted() const;
  bool shouldShow() const { return resumed_ && tickerEnabled_ && routeCurrent_; }
  std::optional<DiroCodexViewportRect> viewportRect();

  void readSurroundings();
  void surroundingsChanged();
  void metricsChanged();
  void schedule();
  void runSync();
  platform::Task<void> sync();
  platform::Task<void> resolve();
  // Handles an answer that is not a success; false when the step must stop there.
  bool accepted(const DiroCodexModelReply& reply, std::int64_t owner);
  void fail(const std::string& message);
  void closeNative();
  void startReadiness(std::int64_t owner);
  void cancelReadiness() { readiness_.cancel(); }
  void send(const std::string& method, engine::EncodableMap arguments = {});
  void takeOwner(std::int64_t owner);
  void stateReported(const std::string& state);

  void pointerEvent(const ui::PointerEvent& event);
  bool touchpadPinch(GdkEvent* event);
  void scaleStart();
  void scaleUpdate(double scale);
  void rotateBriefly();
  void stopRotation();
  void retry();

  std::string url_;
  std::string title_;
  bool valid_ = false;
  DiroCodexModelCache& cache_;
  platform::Clock& clock_;
  DiroCodexModelChannel& channel_ = DiroCodexModelChannel::instance();

  std::int64_t owner_ = 0;
  std::string status_ = kPreparing;
  std::optional<std::string> modelPath_;
  bool resolving_ = false;
  bool opened_ = false;
  bool closed_ = false;
  bool ready_ = false;
  bool failed_ = false;
  bool syncing_ = false;
  bool scheduled_ = false;
  bool resyncWanted_ = false;
  bool resumed_ = true;
  bool tickerEnabled_ = true;
  bool routeCurrent_ = true;
  bool reduceMotion_ = false;
  bool spinning_ = false;
  std::optional<bool> lastVisibility_;
  std::optional<DiroCodexViewportRect> lastRect_;
  double lastScale_ = 1;
  platform::TimerHandle spinTimer_;
  platform::TimerHandle readiness_;

  // Gestures: the pointers down on the viewport, the spread of a pinch when it began, and the
  // last tap (for a double tap).
  std::map<ui::PointerId, Pointer> pointers_;
  double pinchStart_ = 0;
  bool moved_ = false;
  std::optional<std::uint32_t> lastTapTime_;
  Pointer lastTapAt_;

  ui::SubtreeTheme* themed_ = nullptr;
  ui::ColoredBox* background_ = nullptr;
  dashboard::DiroAppBar* bar_ = nullptr;
  Gtk::Box* column_ = nullptr;
  Gtk::Label* titleLabel_ = nullptr;
  Gtk::Button* reset_ = nullptr;
  Gtk::Button* rotate_ = nullptr;
  Gtk::Box* body_ = nullptr;
  Gtk::EventBox* viewport_ = nullptr;
  ui::ColoredBox* measured_ = nullptr;
  Gtk::Label* viewportText_ = nullptr;
  Gtk::Box* message_ = nullptr;
  Gtk::Label* messageText_ = nullptr;
  Gtk::Button* retry_ = nullptr;

  ui::AppLifecycle lifecycle_{*this};
  platform::Subscription lifecycleChanges_;
  platform::Subscription anchoring_;
  platform::Subscription motionSetting_;
  platform::Subscription pointerEvents_;
  platform::Subscription mediaChanges_;
  platform::Subscription appearanceChanges_;
  sigc::connection mapped_;
  sigc::connection unmapped_;
  sigc::connection windowResized_;
  sigc::connection viewportMoved_;
  int windowWidth_ = -1, windowHeight_ = -1;
  ui::ScheduledStep frameStep_;
  ui::ScheduledStep surroundingsStep_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::codex
