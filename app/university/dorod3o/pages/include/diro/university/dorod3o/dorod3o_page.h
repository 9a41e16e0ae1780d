#pragma once

// Dorod3oPage: the screen of the Dorod 3O simulation. The user sets up a scenario (an entity,
// its environment, temperature, pH and a modeled frequency), agrees to contribute the run and
// enters the chamber: while the Brain works an animated chamber is drawn, then the events of
// the experience are revealed one every 700 ms and the report follows (at once when the
// platform asks for no animations). On the report the user rates the experience, asks about
// it, or sets up another one; in every phase the Brain as a whole can be asked and the
// service's description checked. The page owns its session and disposes it when it closes.
// Sent to the background, it abandons a run under way and shows the report (or the setup).
//
//   auto page = std::make_unique<Dorod3oPage>(openDorod3oSession(auth));
//
// Keys: "dorod3o" (the page), "dorod3o-list"; the rows "dorod3o-ended" ("dorod3o-sign-in"),
// "dorod3o-intro", "dorod3o-update" (its message "dorod3o-error"), "dorod3o-busy"
// ("dorod3o-progress", "dorod3o-cancel"), "dorod3o-setup" ("dorod3o-group", "dorod3o-entity",
// "dorod3o-environment", "dorod3o-temperature", "dorod3o-ph", "dorod3o-frequency" with "-label"
// after each slider's key, "dorod3o-qr", "dorod3o-consent", "dorod3o-run"), "dorod3o-chamber"
// ("dorod3o-chamber-drawing", "dorod3o-chamber-caption", "dorod3o-reveal", "dorod3o-event-<step>",
// "dorod3o-show-report"), "dorod3o-report" ("dorod3o-report-text", "dorod3o-energy",
// "dorod3o-save-state", "dorod3o-verify-save", "dorod3o-questionable", "dorod3o-useful"),
// "dorod3o-interview" ("dorod3o-interview-answer-<index>", "dorod3o-interview-question",
// "dorod3o-interview-send"), "dorod3o-another" ("dorod3o-set-up-another"), "dorod3o-brain"
// ("dorod3o-brain-question", "dorod3o-brain-send", "dorod3o-brain-answer"), "dorod3o-connection"
// ("dorod3o-check-brain").

#include <diro/platform/change_notifier.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/periodic_timer.h>
#include <diro/platform/task.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/timer.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/described_rows.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/list_view.h>
#include <diro/ui/repeating_motion.h>
#include <diro/university/dorod3o/dorod3o_session.h>

#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

namespace diro::university {

class Dorod3oChamberDrawing;

class Dorod3oPage : public Gtk::Box {
 public:
  enum class MicroPhase { setup, chamber, report };

  static const std::vector<std::string>& beneficialEntities();
  static const std::vector<std::string>& harmfulEntities();
  static const std::vector<std::string>& environments();
  static constexpr platform::Milliseconds kRevealPeriod{700};
  static constexpr std::chrono::milliseconds kMotionPeriod{4000};

  struct Options {
    // The clock of the reveal timer; the system's when null.
    platform::Clock* clock = nullptr;
    // The frames the chamber's motion runs on; the window's frame clock when null.
    ui::FrameSource* frames = nullptr;
  };

  explicit Dorod3oPage(std::shared_ptr<Dorod3oSession> session);
  Dorod3oPage(std::shared_ptr<Dorod3oSession> session, Options options);
  // Stops observing, cancels the reveal and disposes the session.
  ~Dorod3oPage() override;

  // Neither busy nor ended: the inputs and the buttons that reach the Brain work.
  bool enabled() const;
  // The scenario as the setup stands, the slider values with all their decimals.
  Dorod3oScenario scenario() const;

  MicroPhase phase() const { return phase_; }
  int revealedSteps() const { return revealedSteps_; }
  bool motionRunning() const { return motion_.isRunning(); }
  double motionValue() const { return motion_.value(); }
  const Dorod3oSession& session() const { return *session_; }

 private:
  void sessionChanged();
  void lifecycleChanged(ui::AppLifecycleState state);
  void updateMotion();
  void refresh();

  void chooseGroup(bool beneficial);
  void startRun();
  platform::Task<void> run(platform::LifetimeTicket ticket, int token);
  void revealTick(int token);
  void showReport();
  void cancelRequest();
  void setUpAnother();
  platform::Task<void> askBrain(platform::LifetimeTicket ticket);
  platform::Task<void> askAboutRun(platform::LifetimeTicket ticket);
  // Runs an operation of the session whose outcome the page reads from the session.
  void spawnOperation(platform::Task<bool> operation, std::string label);

  // The rows (dorod3o_page_panels.cpp).
  std::vector<ui::DescribedRow> describeRows();
  std::unique_ptr<Gtk::Widget> endedRow();
  std::unique_ptr<Gtk::Widget> introRow();
  std::unique_ptr<Gtk::Widget> updateRow();
  std::unique_ptr<Gtk::Widget> busyRow();
  std::unique_ptr<Gtk::Widget> setupRow();
  std::unique_ptr<Gtk::Widget> chamberRow();
  std::unique_ptr<Gtk::Widget> reportRow();
  std::unique_ptr<Gtk::Widget> interviewRow();
  std::unique_ptr<Gtk::Widget> anotherRow();
  std::unique_ptr<Gtk::Widget> brainRow();
  std::unique_ptr<Gtk::Widget> connectionRow();

  std::shared_ptr<Dorod3oSession> session_;
  platform::Clock& clock_;

  MicroPhase phase_ = MicroPhase::setup;
  bool beneficial_ = true;
  std::string entity_ = "White blood cell";
  std::string environment_ = "Bloodstream";
  double temperature_ = 37;
  double ph_ = 7.4;
  double frequency_ = 40;
  bool qrMode_ = false;
  bool contribute_ = false;
  bool resumed_ = true;
  int revealedSteps_ = 0;
  int runToken_ = 0;
  platform::PeriodicTimer runTimer_;
  platform::TextEditingController interviewText_;
  platform::TextEditingController brainText_;

  // The chamber drawing now shown, if any (it goes when its row is built again).
  Dorod3oChamberDrawing* chamber_ = nullptr;
  ui::RepeatingMotion motion_;
  ui::AppLifecycle lifecycle_{*this};
  ui::DescribedRows rows_;
  ui::ListView list_;
  platform::Subscription sessionChanges_;
  platform::Subscription lifecycleChanges_;
  platform::Subscription animationSetting_;
  // Every wait of the page's own; ends with the page.
  platform::Lifetime lifetime_;
};

}  // namespace diro::university
