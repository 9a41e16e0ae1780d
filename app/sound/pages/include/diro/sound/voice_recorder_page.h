#pragma once

// DiroVoiceRecorderPage: the voice recorder app. One big record button, a status line, and the
// recordings of the Voice Recordings folder, each of which plays back. While a capture runs,
// every OS sound the shell plays (from the nearest sound scope) is noted with its time so that
// the stop mixes it into the file as a podcast sound effect.
//
// The page owns its recorder and player. It never leaves the microphone running: leaving the
// foreground (any lifecycle state but resumed) stops the capture, and so does closing the page.
// A tool that ends by itself is noticed within 500 ms. Every failure is one of the page's own
// sentences; a capture whose state is unknown stays marked as recording and is checked again.
// The page shows that it records only once the recorder's capture has begun (its first audio
// is on disk), so that what is said from then on is kept; until then it says it is starting.

#include <diro/ui/rebuild_soon.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/completer.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/periodic_timer.h>
#include <diro/platform/signal.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/sound/os_sound_engine.h>
#include <diro/sound/voice_playback.h>
#include <diro/sound/voice_recorder.h>
#include <diro/sound/voice_recordings.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/list_model.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::dashboard {
class DiroDashResponsiveChrome;
}
namespace diro::ui {
class FinishedButton;
class ListView;
}

namespace diro::sound {

class DiroVoiceRecorderPage : public Gtk::Box {
 public:
  // Where recordings live; diroVoiceRecordingsDirectory unless a caller gives its own.
  using DirectoryProvider = std::function<platform::Task<std::string>()>;

  struct Options {
    DirectoryProvider directory;
    // The watch of a running capture and the recorder's and player's waits; none: the system
    // clock.
    platform::Clock* clock = nullptr;
    // The recorder and player, made on first use; none: their defaults on `clock`.
    std::function<std::shared_ptr<DiroLinuxAudioRecorder>()> makeRecorder;
    std::function<std::shared_ptr<DiroVoicePlayback>()> makePlayer;
  };

  static constexpr platform::Milliseconds kWatchPeriod{500};

  DiroVoiceRecorderPage() : DiroVoiceRecorderPage(Options{}) {}
  explicit DiroVoiceRecorderPage(Options options);
  ~DiroVoiceRecorderPage() override;

  // What the page shows and believes, for the shell and tests.
  std::string statusLine() const;
  bool recording() const { return recording_; }
  bool busy() const { return busy_; }
  // A Record press is waiting for the capture to begin.
  bool starting() const { return starting_; }
  bool loading() const { return loading_; }
  const std::vector<DiroVoiceRecording>& recordings() const { return recordings_.items(); }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  class Row;
  friend class Row;

  DiroLinuxAudioRecorder& recorder();
  DiroVoicePlayback& player();
  std::unique_ptr<Gtk::Widget> buildBody();
  Gtk::Widget* buildTabletForm(Gtk::Container& slot);
  void applyLook();
  void refresh();
  bool recordButtonEnabled() const;
  bool canListen(const DiroVoiceRecording& recording) const;

  // Starts a toggle unless one cannot run now; what it answers completes when the toggle ends
  // (true when it went through). awaitToggle waits for it, however it ends.
  std::optional<platform::Completer<bool>> beginToggle();
  static platform::Task<void> awaitToggle(std::optional<platform::Completer<bool>> done);
  platform::Task<void> runToggle(platform::Completer<bool> done);
  void stopForSafety();
  platform::Task<void> stopOwnedRecording();
  void watchRecording();
  void loadRecordings();
  platform::Task<void> runListing();
  void listen(const DiroVoiceRecording& recording);
  platform::Task<void> runListen(DiroVoiceRecording recording);
  void recordPodcastEffect(const DiroOsSoundPlaybackReceipt& receipt);
  void followSoundScope();
  platform::Task<void> soundsPlayed();

  Options options_;
  platform::Clock& clock_;
  std::shared_ptr<DiroLinuxAudioRecorder> recorder_;
  std::shared_ptr<DiroVoicePlayback> player_;
  std::optional<std::string> directory_;
  ui::VectorListModel<DiroVoiceRecording> recordings_;
  std::optional<std::string> loadError_;
  std::string status_ = "Ready to record.";
  bool loading_ = true;
  bool recording_ = false;
  bool busy_ = false;
  bool starting_ = false;
  bool safetyStopPending_ = false;
  std::optional<std::chrono::steady_clock::time_point> startTime_;
  platform::PeriodicTimer watch_;
  std::weak_ptr<DiroOsSoundEngine> engine_;
  std::shared_ptr<DiroOsSoundPlaybackObserver> effectObserver_;
  // Every row listens here for what changes its look (what plays, what may be tapped).
  platform::Signal<> rowsChanged_;

  bool tablet_ = false;
  bool awake_ = false;
  dashboard::DiroDashResponsiveChrome* chrome_ = nullptr;
  Gtk::Label* heading_ = nullptr;
  Gtk::Stack* content_ = nullptr;
  Gtk::Label* error_ = nullptr;
  Gtk::Label* statusLabel_ = nullptr;
  ui::FinishedButton* recordButton_ = nullptr;
  ui::ListView* list_ = nullptr;
  ui::RebuildSoon pendingLook_{[this] { applyLook(); }};

  platform::Subscription playerChanged_;
  platform::Subscription anchoring_;
  platform::Subscription presentationChanged_;
  platform::Subscription lifecycleChanged_;
  ui::AppLifecycle lifecycle_{*this};
  // Declared last: they end first, so no wait resumes into a page that is going.
  platform::Lifetime listings_;
  platform::Lifetime operations_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::sound
