#pragma once

// DiroWendrilHost: text correction around every writing field of the application. The shell
// root places one host around all its content. The host owns no field: it finds the writing
// fields below it (ui::findEditableTexts), follows the focused one (ui::FocusManager), corrects
// its text at writing boundaries (16 ms after a space or a mark) or once it has been idle for
// 800 ms, offers every other field that holds text to correction once a second, and writes
// each result back into the field's own controller as if the user had typed it. With a
// DiroWendrilEditingController it uses the field's own context and animates the replacement
// over the overlay keyed "wendril-milky-silver".
//
// Pages that submit writing settle it first:
//   if (!co_await DiroWendrilHost::finishWriting(*this, {&subject, &body})) { keep the draft; }

#include <diro/correction/wendril_adaptive_engine.h>
#include <diro/correction/wendril_editing_controller.h>
#include <diro/correction/wendril_hold_tracker.h>
#include <diro/correction/wendril_presence.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/timer.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/editable_text.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::correction {

class WendrilMotion;

class DiroWendrilHost : public Gtk::Overlay {
 public:
  struct Dependencies {
    // DiroWendrilAdaptiveTextEngine::shared() when null.
    DiroWendrilAdaptiveTextEngine* engine = nullptr;
    // DiroWendrilPresence::shared() when null.
    DiroWendrilPresence* presence = nullptr;
    platform::Clock* clock = &platform::systemClock();
    ui::FrameSource* frames = &ui::frameClockSource();
  };

  static constexpr std::chrono::milliseconds kFocusedDelay{16};
  static constexpr std::chrono::milliseconds kScanEvery{1000};
  static constexpr std::chrono::milliseconds kIdle{800};
  static constexpr std::size_t kRecentTexts = 16;

  // `reduceMotion`: the platform's disable-animations flag; `awake`: whether the awake
  // appearance is shown (only the light's strength depends on it). The content goes in with
  // add().
  DiroWendrilHost(bool reduceMotion, bool awake);
  DiroWendrilHost(bool reduceMotion, bool awake, Dependencies dependencies);
  ~DiroWendrilHost() override;

  bool reduceMotion() const { return reduceMotion_; }
  bool awake() const { return awake_; }
  void setReduceMotion(bool reduceMotion);
  void setAwake(bool awake);

  // The nearest host around `widget`, or null.
  static DiroWendrilHost* maybeOf(const Gtk::Widget& widget);

  // Settles the text of the fields bound to `controllers` (in order) with the finalizing
  // context and writes the results into them together. True when no host is around `context`
  // or every listed field was settled and written (fields correction leaves alone count as
  // settled); false when a finish is running, the app is in the background, a controller has
  // no field below the host, anything changed meanwhile or settling failed. Nothing is
  // written unless the answer is true.
  static platform::Task<bool> finishWriting(Gtk::Widget& context,
                                            std::vector<platform::TextEditingController*> controllers);

  // For tests and diagnostics.
  bool motionAllowed() const { return !noMotion(); }
  WendrilMotion& motion() { return *motion_; }
  std::size_t surfaceCount() const { return surfaces_.size(); }
  bool finishing() const { return finishing_; }

 protected:
  void on_realize() override;

 private:
  // One writing field the last scan found.
  struct Surface {
    platform::TextEditingController* controller = nullptr;
    platform::TextEditingValue value;
    std::chrono::steady_clock::time_point changedAt;
    bool busy = false;
    // Texts the field had just before host corrections since its last outside change.
    std::deque<std::string> recent;
    bool admit(const std::string& before, const std::string& after);
  };
  using SurfaceRef = std::shared_ptr<Surface>;
  struct PassNote;

  bool noMotion() const;
  void syncMotionPolicy();
  bool mayShine() const;
  void firstFrame();
  void queueFocusRefresh();
  void focusChanged();
  void edited();
  void transitionShown();
  void scheduleCorrection();
  void scan();
  void scanTick();
  DiroWendrilAdaptiveTextEngine& engine() const;
  void startPass(ui::EditableText* surface);
  platform::Task<void> correctPass(ui::EditableText* surface);
  bool passIsCurrent(const PassNote& note) const;
  void lifecycleChanged(ui::AppLifecycleState state);
  void presenceChanged();
  void scrolled();
  void followScrolling(const std::vector<ui::EditableText*>& fields);

  // Whether `field` still lies below the host (its pointer may be used).
  bool holds(ui::EditableText* field) const;
  bool isWritingSurface(ui::EditableText& field) const;
  static bool routeIsCurrent(ui::EditableText& field);
  bool atWritingBoundary(const platform::TextEditingValue& value) const;
  std::chrono::steady_clock::time_point now() const { return clock_.steadyNow(); }

  bool reduceMotion_;
  bool awake_;
  DiroWendrilAdaptiveTextEngine* engineOverride_;
  DiroWendrilPresence& presence_;
  platform::Clock& clock_;

  std::map<ui::EditableText*, SurfaceRef> surfaces_;
  ui::EditableText* focusedField_ = nullptr;
  platform::TextEditingController* focusedController_ = nullptr;
  std::string lastText_;
  std::optional<platform::TextEditingValue> lastValue_;
  std::optional<std::chrono::steady_clock::time_point> lastKeystroke_;
  DiroWendrilTransitionRef revertCandidate_;
  bool inForeground_ = true;
  bool correcting_ = false;
  bool rerunRequested_ = false;
  bool applying_ = false;
  bool finishing_ = false;
  bool started_ = false;
  std::uint64_t generation_ = 0;
  std::uint64_t epoch_ = 0;
  bool lastNoMotion_ = false;

  platform::TimerHandle correctionTimer_;
  platform::TimerHandle scanTimer_;
  ui::ScheduledStep firstFrameStep_;
  ui::ScheduledStep focusRefresh_;
  ui::ScheduledStep rerunStep_;
  bool focusRefreshQueued_ = false;

  std::unique_ptr<WendrilMotion> motion_;
  DiroWendrilHoldTracker hold_;
  ui::AppLifecycle lifecycle_;
  platform::Subscription lifecycleSubscription_;
  platform::Subscription presenceSubscription_;
  platform::Subscription focusSubscription_;
  platform::Subscription anchoring_;
  platform::Subscription animationSetting_;
  platform::Subscription pointers_;
  platform::Subscription controllerSubscription_;
  platform::Subscription transitionSubscription_;
  std::map<Gtk::ScrolledWindow*, std::vector<sigc::connection>> scrolling_;
  std::map<Gtk::Adjustment*, double> scrollPositions_;
  // Ends first: passes still under way find the host gone.
  platform::Lifetime lifetime_;
};

}  // namespace diro::correction
