#pragma once

// What Vezov feels and says while the rules run: his mood, the short feedback after a
// deflection or a hit, the opening cue of a level, the one-line message and whether it must be
// announced at once. Also the game's fixed content (the five threat chapters, the seven
// Guardian ranks) and the texts the board is made of. Nothing here changes the rules: the page
// reports each event to the controller, and the board and painters redraw when it notifies.
//
//   VezovBoardController controller;
//   controller.begin(level);
//   controller.recordDeflection(point, 200, 2, true, false);   // "Love shield ×2"
//   controller.advanceFrame();                                 // once per tick

#include <diro/games/vezov_rules.h>
#include <diro/platform/change_notifier.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace diro::games {

// Colours written 0xAARRGGBB.
using VezovColor = std::uint32_t;

enum class VezovMood { focused, delighted, worried, victorious, resting };

// The symbol drawn on a chapter's spheres.
enum class VezovThreatPattern { spikes, brackets, crossedFrame, soundWave, fracture };

// One of the five threat chapters, each 20 levels long.
struct VezovChapter {
  int firstLevel;
  const char* name;
  const char* threatLabel;
  VezovThreatPattern pattern;
  // The spheres, warning arcs, progress bar and chapter title.
  VezovColor accent;
  // The centre of the arena background and the coach card.
  VezovColor shade;
  // The line shown when the chapter begins.
  const char* intro;
};

struct VezovRankMilestone {
  int level;
  const char* title;
};

extern const std::array<VezovChapter, 5> kVezovChapters;
extern const std::array<VezovRankMilestone, 7> kVezovRankMilestones;

// Frames of the feedback and of the opening cue.
inline constexpr int kVezovFeedbackFrames = 36;
inline constexpr int kVezovOpeningFrames = 32;

struct VezovPresentationState {
  VezovMood mood = VezovMood::focused;
  // Where the last deflection (gold feedback) and the last hit (red feedback) happened.
  std::optional<VezovPoint> deflectionPoint;
  std::optional<VezovPoint> hitPoint;
  // "+" and the points of the last deflection.
  std::optional<std::string> pointsLabel;
  std::optional<std::string> message;
  // The message is to be announced at once (for the frame it is set in and the next one).
  bool priority = false;
  int priorityFrames = 0;
  int feedbackFrames = 0;
  int openingFrames = 0;
  // Counts every change and every frame; the small animations run on it.
  int revision = 0;

  void begin(int level);
  void advance();
  void recordHit(VezovPoint point);
  void recordDeflection(VezovPoint point, int points, int multiplier, bool milestone, bool newBest);
  void recordCompletion(int level);
  void recordLevelUnlocked(int level);
  void recordGameOver();
  void dismissFeedback();

 private:
  void setPriorityAnnouncement(bool on);
  void clearFeedback();
  void settleMood();
};

// The presentation of the page's Vezov game; every operation changes the state, then notifies
// once.
class VezovBoardController : public platform::ChangeNotifier {
 public:
  const VezovPresentationState& state() const { return state_; }

  void begin(int level);
  void advanceFrame();
  void recordHit(VezovPoint point);
  // points: the level score gained; multiplier: that of the new combo; milestone: the new
  // combo is a multiple of 5; newBest: the level score now beats the stored best.
  void recordDeflection(VezovPoint point, int points, int multiplier, bool milestone, bool newBest);
  void recordCompletion(int level);
  void recordLevelUnlocked(int level);
  void recordGameOver();
  void dismissFeedback();

 private:
  template <class Change>
  void change(Change&& apply) {
    apply(state_);
    notifyListeners();
  }
  VezovPresentationState state_;
};

// Text and content helpers; no state.
struct VezovPresentation {
  static const VezovChapter& chapterAt(int level);
  // "<rank> unlocked" for a level above 1 that starts a rank, else none.
  static std::optional<std::string> newRankAt(int level);
  // "Chapter <place> of 20".
  static std::string chapterProgress(int level);
  // What the next level asks, none after level 99.
  static std::optional<std::string> nextLevelPreview(int level);
  static int multiplierFor(int combo) { return VezovRules::multiplierFor(combo); }
  // How many more saves reach the next multiplier.
  static std::string nextMultiplierFor(int combo);
  // The hour on a clock face pointing from `from` to `to` (y downwards): "6 o'clock" straight
  // below, never "0 o'clock".
  static std::string clockDirection(VezovPoint from, VezovPoint to);
};

// The texts describing the rules state, built fresh for each redraw.
struct VezovStatus {
  std::string levelText;
  std::string livesText;
  std::string scoreText;
  std::string progressText;
  std::string multiplierText;
  std::string nextMultiplierText;
  std::string bestComboText;
  std::string bestScoreText;
  std::string incomingText;
  // The spoken value of the playfield.
  std::string summary;

  // bestScore: the larger of the stored best and the level score; incoming: spheres on the
  // field that are not deflected (warning rings included).
  static VezovStatus fromGame(const VezovRules& rules, int bestScore, int incoming);
};

}  // namespace diro::games
