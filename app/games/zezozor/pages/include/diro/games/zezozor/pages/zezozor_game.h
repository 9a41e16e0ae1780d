#pragma once

// ZezozorGame: the full-screen view in which Zezozor is played. It owns one engine per level and
// steps it from the display's frame clock (at most 0.05 s a frame); turns the SPIT button, the
// space key, the WELL, the mouse over the arena, the AIM dial and assistive tools into engine
// calls; shows the HUD, the arena, the meters, the controls and the overlays; plays OS sounds and
// haptic pulses; and keeps the player's progress per signed-in user in the preference store.
// A level won for the first time banks 10,000 Rings through `claimReward`; play stays blocked
// until the reward is banked (RETRY REWARD) or the player leaves.
//
//   ZezozorGame game(rewards->claimFunction(), [auth] { return auth->uid(); });

#include <diro/games/zezozor/pages/zezozor_combo_banner.h>
#include <diro/games/zezozor/pages/zezozor_controls.h>
#include <diro/games/zezozor/pages/zezozor_feedback.h>
#include <diro/games/zezozor/pages/zezozor_painters.h>
#include <diro/games/zezozor/pages/zezozor_pictures.h>
#include <diro/games/zezozor/zezozor_engine.h>
#include <diro/games/zezozor/zezozor_progress.h>
#include <diro/games/zezozor/zezozor_rewards.h>
#include <diro/games/zezozor/zezozor_screen_layout.h>
#include <diro/games/zezozor/zezozor_screen_texts.h>
#include <diro/page_services/shell_gesture.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/preferences.h>
#include <diro/platform/timer.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/frame_ticker.h>
#include <diro/ui/hidden_from_accessibility.h>

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scale.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::games {

// Banks a level's reward (ZezozorRewards::claim).
using ZezozorClaimReward = std::function<platform::Task<ZezozorRewardDisposition>(
    std::optional<std::string> userId, std::string gameId, std::string eventId, int rings)>;
// The signed-in user id; nothing or the empty text when nobody is signed in.
using ZezozorCurrentUserId = std::function<std::optional<std::string>()>;

struct ZezozorGameDependencies {
  // Nothing: PreferenceStore::shared(). It must outlive the screen and its reward claims.
  platform::PreferenceStore* preferences = nullptr;
  // Nothing: the window's frame clock.
  ui::FrameSource* frames = nullptr;
  // Nothing: the system clock (the space key's hold and the SPIT button's long press).
  platform::Clock* clock = nullptr;
  // Nothing: no haptics (the desktop has none).
  std::shared_ptr<ZezozorHaptics> haptics;
  // Nothing: an unseeded generator for each engine.
  ZezozorEngine::RandomSource random;
};

class ZezozorGame : public Gtk::Box {
 public:
  // Without `claimReward` every reward answers signedOut at once, without a request.
  ZezozorGame(ZezozorClaimReward claimReward, ZezozorCurrentUserId currentUserId,
              ZezozorGameDependencies dependencies = {});
  ~ZezozorGame() override;

  // What the screen shows now.
  std::shared_ptr<const ZezozorSnapshot> state() const { return engine_->snapshot(); }
  int level() const { return level_; }
  int highestLevel() const { return highestLevel_; }
  const std::optional<int>& pendingRewardLevel() const { return pendingRewardLevel_; }
  bool rewardInFlight() const { return rewardInFlight_; }
  const std::optional<std::string>& rewardStatus() const { return rewardStatus_; }
  bool pausedByLifecycle() const { return pausedByLifecycle_; }
  bool savingProgress() const { return savingProgress_; }
  bool ticking() const { return ticker_.isActive(); }
  // How often the arena canvas was asked to repaint.
  int arenaRepaints() const { return arena_.repaints(); }

 private:
  // ---- State and flow (zezozor_game.cpp) ----
  std::optional<std::string> currentUserId() const;
  bool canResume() const;
  bool canRun() const;
  bool playing() const;
  void onLifecycle(ui::AppLifecycleState state);
  void onRouteCurrent(bool current);
  void onFrame(ui::FrameTime elapsed);
  void loadProgress();
  void loadPictures();
  void completeLevel();
  void startLevel(int level);
  void suspendInteraction();
  void resumeIfEligible();
  void backToGames();
  void suspendAndPersistAutomatic();
  bool allowSystemBack();
  void openStory();
  void closeStory();
  void newEngine(int level, double automaticSeconds);

  // ---- Rewards (zezozor_game_rewards.cpp) ----
  void attemptReward(int level, std::optional<std::string> uid);
  platform::Task<void> runReward(int level, std::optional<std::string> uid);
  void retryPendingReward();

  // ---- Input (zezozor_game_input.cpp) ----
  void connectInput();
  void startSpitInput(bool fromKey);
  void endSpitInput(bool cancelled, bool fromKey);
  void startHeldSpitting();
  void endSpitPress(bool cancelled);
  void startAutomaticFiring();
  void toggleAutomaticFiring();
  void cancelSpitInput();
  void fireOnce();
  void startRefilling();
  void stopRefilling();
  void forgetPad();
  void onArenaPointer(const ui::PointerEvent& event);
  void updateMouseAim(double dt);
  void onPadPointer(const ui::PointerEvent& event);
  void onAimValueChanged();
  bool onKeyPress(const GdkEventKey& event);
  bool onKeyRelease(GdkEventKey* event);
  void focusControls();
  void feedback(std::optional<ZezozorHaptic> pulse, std::optional<ZezozorAccent> accent);

  // ---- View (zezozor_game_view.cpp) ----
  void buildView();
  Gtk::Widget& buildHud();
  Gtk::Widget& buildArenaArea();
  Gtk::Widget& buildMeters();
  Gtk::Widget& buildControls();
  void refresh();
  void refreshHud(const ZezozorSnapshot& state, const ZezozorScreenLayout& layout);
  void refreshMeters(const ZezozorSnapshot& state, const ZezozorScreenLayout& layout);
  void refreshControls(const ZezozorSnapshot& state, const ZezozorScreenLayout& layout);
  void refreshBanner(const ZezozorSnapshot& state);
  void refreshOverlays();
  Gtk::Widget& overlayCard(const ZezozorOverlayCard& card);
  void onOverlayAction(ZezozorOverlayAction action);
  void onAllocated(Gtk::Allocation& allocation);
  double textScale() const;
  bool reduceMotion() const;
  // The arena's square inside its canvas, in the canvas's coordinates.
  ZezozorRect arenaSquare() const;

  // Inputs and collaborators.
  ZezozorClaimReward claimReward_;
  ZezozorCurrentUserId currentUserId_;
  ZezozorGameDependencies dependencies_;
  platform::PreferenceStore& preferences_;
  platform::Clock& clock_;
  ZezozorProgress progress_;

  // Screen state.
  std::unique_ptr<ZezozorEngine> engine_;
  std::optional<double> lastFrameTime_;
  int level_ = 1;
  int highestLevel_ = 1;
  std::optional<std::string> loadedUserId_;
  std::optional<int> pendingRewardLevel_;
  bool rewardInFlight_ = false;
  bool savingProgress_ = false;
  std::optional<std::string> rewardStatus_;
  bool pausedByLifecycle_ = false;
  bool outcomeHandled_ = false;
  bool infoOpen_ = false;
  bool pressActive_ = false;
  bool pointerSpitDown_ = false;
  bool keySpitDown_ = false;
  bool automaticTriggered_ = false;
  double pressStartWater_ = 0;
  platform::TimerHandle holdTimer_;
  platform::TimerHandle longPressTimer_;
  std::optional<std::pair<double, double>> mouseTarget_;
  std::optional<double> padLastAngle_;
  double padAimDelta_ = 0;
  bool padDown_ = false;
  bool wellDown_ = false;
  ui::AppLifecycleState lifecycleState_ = ui::AppLifecycleState::resumed;
  bool routeCurrent_ = true;
  ZezozorPictures pictures_;
  ZezozorResponsiveGeometry geometry_;
  double screenWidth_ = 0;
  std::vector<ZezozorOverlayCard> shownCards_;
  bool updatingAimValue_ = false;

  // The view: the backdrop, the game column and the overlays, in one exclusion from the
  // shell's edge swipes.
  page_services::DiroShellGestureExclusion exclusion_;
  Gtk::Overlay stack_;
  Gtk::EventBox backdropBoundary_;
  ZezozorCanvas<ZezozorVaultPainter> backdrop_;
  // The game below the overlay cards; hidden from readers while a card is up.
  ui::HiddenFromAccessibility game_{false};
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::EventBox hudBoundary_;
  ui::DecoratedBox hudPanel_{ui::BoxDecoration{}};
  Gtk::Box hudRow_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Button back_;
  Gtk::Label title_;
  Gtk::Button info_;
  ui::DecoratedBox levelChip_{ui::BoxDecoration{}};
  Gtk::Label levelChipText_;
  ui::DecoratedBox safeChip_{ui::BoxDecoration{}};
  Gtk::Label safeChipText_;
  Gtk::EventBox mouseAim_;
  Gtk::Overlay arenaLayers_;
  Gtk::EventBox arenaBoundary_;
  ZezozorCanvas<ZezozorArenaPainter> arena_;
  Gtk::EventBox transientBoundary_;
  ZezozorComboBannerView comboBanner_;
  ui::DecoratedBox meters_{ui::BoxDecoration{}};
  Gtk::Box meterRows_{Gtk::ORIENTATION_VERTICAL, 4};
  Gtk::Label waterLabel_;
  ZezozorMeterBar waterBar_{10};
  Gtk::Label billionsLabel_;
  ZezozorMeterBar billionsBar_{6};
  Gtk::Label billionsPercent_;
  Gtk::Label status_;
  Gtk::EventBox controls_;
  Gtk::Box controlsRow_{Gtk::ORIENTATION_HORIZONTAL, 0};
  ZezozorRoundButton well_;
  Gtk::Box wellLabels_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::Label wellText_;
  Gtk::EventBox trackpad_;
  Gtk::Overlay trackpadLayers_;
  ZezozorCanvas<ZezozorTrackpadPainter> trackpadCanvas_;
  Gtk::Scale aimSemantics_{Gtk::ORIENTATION_HORIZONTAL};
  ZezozorRoundButton spit_;
  Gtk::Box spitLabels_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::Label spitText_;
  Gtk::Label autoText_;
  // The overlay cards shown, bottom to top.
  std::vector<std::unique_ptr<Gtk::Widget>> overlayCards_;

  ui::FrameTicker ticker_;
  ui::AppLifecycle lifecycle_;
  std::vector<platform::Subscription> subscriptions_;
  // The route's system-back guard, while the screen is in a route.
  platform::Subscription willPopGuard_;
  std::vector<sigc::connection> connections_;
  // Last, so it ends before the members its work uses.
  platform::Lifetime lifetime_;
};

}  // namespace diro::games
