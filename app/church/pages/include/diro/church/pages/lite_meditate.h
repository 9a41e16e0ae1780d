#pragma once

// The temple's meditation screen: a guided rhythm of breaths (in, hold, out) and free prayer
// in one of three modes, each with its title, colours and four verses. A running session's
// foreground time goes to the meditation log in stretches of about ten seconds; the screen
// shows the log's four totals. Settings last as long as the screen; so do the reflections of
// its notes workspace.

#include <diro/church/meditation_log.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/periodic_timer.h>
#include <diro/platform/timer.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/color.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace diro::church {

namespace detail {
class LiteBackdrop;
class LiteHeader;
class LiteNotice;
class SacredStage;
}  // namespace detail

enum class DiroLiteMeditationMode { regular, fire, golden };

enum class DiroLiteMeditationPhase { idle, inhale, hold, exhale, pray, complete };

struct DiroLiteMeditationSettings {
  int breaths = 4;
  int inhaleSeconds = 4;
  int holdSeconds = 4;
  int exhaleSeconds = 6;
  int prayerSeconds = 30;
};

class DiroLiteMeditate : public Gtk::Box {
 public:
  struct Options {
    DiroLiteMeditationMode mode = DiroLiteMeditationMode::regular;
    // Phase timers, the checkpoint and the stopwatch; the system clock when none is given.
    platform::Clock* clock = nullptr;
    // The shared log when none is given.
    DiroMeditationLog* log = nullptr;
  };

  // The regular mode on the system clock and the shared log, as the shell opens it.
  DiroLiteMeditate();
  explicit DiroLiteMeditate(Options options);
  ~DiroLiteMeditate() override;

  DiroLiteMeditationMode mode() const { return mode_; }
  DiroLiteMeditationPhase phase() const { return phase_; }
  const DiroLiteMeditationSettings& settings() const { return settings_; }
  const std::vector<std::string>& notes() const { return notes_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void build();
  void refresh();
  void paint();
  ui::Argb accent() const;

  void startMeditation();
  void beginPhase(DiroLiteMeditationPhase phase, int seconds);
  void phaseTick();
  void advanceAutomaticPhase();
  void finishPractice();
  void checkpointTime();
  void endSession();
  void selectMode(DiroLiteMeditationMode mode);
  void nextVerse();
  void lifecycleChanged(ui::AppLifecycleState state);
  void startStopwatch();
  void stopStopwatch();
  std::chrono::microseconds stopwatchElapsed() const;
  void openNotes();
  void openSettings();
  void openFullMeditation();
  std::string phaseHint() const;

  platform::Clock& clock_;
  DiroMeditationLog& log_;
  DiroLiteMeditationMode mode_;
  DiroLiteMeditationPhase phase_ = DiroLiteMeditationPhase::idle;
  int verseIndex_ = 0;
  DiroLiteMeditationSettings settings_;
  int breathNumber_ = 0;
  int secondsLeft_ = 0;
  bool running_ = false;
  bool foreground_ = true;
  std::chrono::microseconds stopwatchBanked_{0};
  std::optional<std::chrono::steady_clock::time_point> stopwatchSince_;
  platform::PeriodicTimer phaseTimer_;
  std::int64_t phaseTicksSeen_ = 0;
  int phaseGeneration_ = 0;  // tells a running tick loop that its phase has ended
  platform::PeriodicTimer checkpointTimer_;
  std::vector<std::string> notes_;

  detail::LiteBackdrop* backdrop_ = nullptr;
  detail::LiteHeader* header_ = nullptr;
  std::array<Gtk::Button*, 3> modeButtons_{};
  Gtk::Box* invitationBox_ = nullptr;
  Gtk::Label invitation_;
  Gtk::Box* verseCard_ = nullptr;
  Gtk::Label verseText_;
  Gtk::Label verseReference_;
  detail::SacredStage* stage_ = nullptr;
  Gtk::Label phaseHintLabel_;
  Gtk::Button* mainButton_ = nullptr;
  Gtk::Button* endButton_ = nullptr;
  Gtk::Box* totalsBox_ = nullptr;
  Gtk::Label totalsTitle_;
  std::array<Gtk::Label, 4> totalLines_;
  Gtk::Label logError_;
  detail::LiteNotice* notice_ = nullptr;
  std::vector<Gtk::Button*> accentButtons_;

  ui::AppLifecycle lifecycle_{*this};
  platform::Subscription lifecycleSubscription_;
  platform::Subscription logSubscription_;
  platform::Subscription anchoring_;
  platform::Subscription dragUnfocus_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::church
