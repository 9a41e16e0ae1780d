/*
 * Turns game events into what the board shows: a mood, a message, marked points and countdowns
 * measured in frames. The controller passes each event to the state through change, and the state
 * raises its revision with every event or frame. advance runs the countdowns and clears feedback
 * that has run out. The text functions keep no state and work from level, combo or position, while
 * the status lines are built from the rules.
 */
#include <diro/games/vezov_presentation.h>

#include <algorithm>
#include <cmath>

namespace diro::games {
namespace {

constexpr const char* kGreeting = "Hi, Guardian! I\u2019m Vezov. Thank you for protecting me.";
constexpr const char* kComboReset = "Combo reset";
constexpr const char* kGameOver = "Vezov is ready when you are, Guardian.";
constexpr const char* kAllComplete = "All 100 levels complete \u00b7 Eternal Guardian";
constexpr const char* kDot = " \u00b7 ";

std::string number(int value) { return std::to_string(value); }

}  // namespace

// Chapters start 20 levels apart, and chapterAt finds them by division without looking at
// firstLevel. A different spacing needs both to change.
const std::array<VezovChapter, 5> kVezovChapters = {{
    {1, "Virus Drift", "Virus files", VezovThreatPattern::spikes, 0xFFFF7B70, 0xFF5B1D34,
     "A virus drift is approaching. Keep Vezov bright."},
    {21, "Malware Swarm", "Malware files", VezovThreatPattern::brackets, 0xFFFFB25B, 0xFF60331E,
     "The malware swarm has arrived. Stay close, Guardian."},
    {41, "Unsafe Image Fog", "Unsafe image files", VezovThreatPattern::crossedFrame, 0xFFD986FF, 0xFF45205F,
     "Unsafe image fog is gathering. Turn every symbol away."},
    {61, "Violent Audio Storm", "Violent audio files", VezovThreatPattern::soundWave, 0xFF55E9FF, 0xFF164D68,
     "A violent audio storm is sounding. Guard Vezov with care."},
    {81, "Corrupt File Eclipse", "Corrupt files", VezovThreatPattern::fracture, 0xFFB5C2D8, 0xFF28364E,
     "The corrupt-file eclipse is here. Love still shines."},
}};

// These starts match the upper bounds in rankTitleAt, such as 11 here after 10 there, so the two
// tables must change together.
const std::array<VezovRankMilestone, 7> kVezovRankMilestones = {{{1, "VEZOV FRIEND"},
                                                                  {11, "GENTLE GUARDIAN"},
                                                                  {26, "SPHERE DEFENDER"},
                                                                  {46, "ELEMENT WARDEN"},
                                                                  {66, "VEZOV CHAMPION"},
                                                                  {86, "UNPOPPABLE"},
                                                                  {100, "ETERNAL GUARDIAN"}}};

// ---- The state ----

void VezovPresentationState::setPriorityAnnouncement(bool on) {
  priority = on;
  // Two frames keep the announcement on through the next advance; the one after that switches it
  // off.
  priorityFrames = on ? 2 : 0;
}

void VezovPresentationState::clearFeedback() {
  // The feedback countdown isn't touched here, so callers set it themselves.
  hitPoint.reset();
  deflectionPoint.reset();
  message.reset();
  pointsLabel.reset();
  setPriorityAnnouncement(false);
}

void VezovPresentationState::settleMood() {
  // The moods for a won level and a finished game outlast their message. Other moods fall back to
  // focused.
  if (mood != VezovMood::victorious && mood != VezovMood::resting) mood = VezovMood::focused;
}

void VezovPresentationState::begin(int level) {
  mood = VezovMood::focused;
  clearFeedback();
  feedbackFrames = 0;
  openingFrames = kVezovOpeningFrames;
  if (level == 1) {
    // Level 1 also opens the first chapter, but the greeting takes the place of the chapter intro.
    message = kGreeting;
  } else if (std::optional<std::string> rank = VezovPresentation::newRankAt(level)) {
    message = std::move(rank);
    setPriorityAnnouncement(true);
  } else if (const VezovChapter& chapter = VezovPresentation::chapterAt(level); chapter.firstLevel == level) {
    message = chapter.intro;
  }
  // Without a message the countdown stays at zero, and advance has no feedback to clear.
  if (message) feedbackFrames = kVezovFeedbackFrames;
  revision += 1;
}

void VezovPresentationState::advance() {
  // With no announcement pending this is -1, which the clamp below brings back to 0 while priority
  // stays off.
  const int left = priorityFrames - 1;
  priorityFrames = std::max(0, left);
  priority = left > 0;
  openingFrames = std::max(0, openingFrames - 1);
  if (feedbackFrames > 0) {
    feedbackFrames -= 1;
    // Clearing happens only on the step from 1 to 0, so a message set with a count of n disappears
    // on the nth advance.
    if (feedbackFrames == 0) {
      clearFeedback();
      settleMood();
    }
  }
  revision += 1;
}

void VezovPresentationState::recordHit(VezovPoint point) {
  mood = VezovMood::worried;
  // Hit and deflection marks replace each other, so they aren't shown together.
  deflectionPoint.reset();
  hitPoint = point;
  pointsLabel.reset();
  message = kComboReset;
  setPriorityAnnouncement(true);
  feedbackFrames = kVezovFeedbackFrames;
  revision += 1;
}

void VezovPresentationState::recordDeflection(VezovPoint point, int points, int multiplier, bool milestone,
                                              bool newBest) {
  mood = VezovMood::delighted;
  deflectionPoint = point;
  hitPoint.reset();
  pointsLabel = "+" + number(points);
  // A plain save passes false, which also cancels an announcement still running from an earlier
  // event.
  setPriorityAnnouncement(milestone);
  // A milestone at multiplier 3 with a new best reads "Love shield ×3 · New best!".
  std::string text = milestone ? "Love shield \u00d7" + number(multiplier) : std::string("Nice save");
  if (newBest) text += " \u00b7 New best!";
  message = std::move(text);
  feedbackFrames = kVezovFeedbackFrames;
  revision += 1;
}

void VezovPresentationState::recordCompletion(int level) {
  // The deflection that won the level keeps its words and its gold feedback.
  std::optional<std::string> carried = mood == VezovMood::delighted ? message : std::nullopt;
  // Changed only after the check above, which uses the old mood to tell whether the current
  // message came from a deflection. The winning deflection must therefore be recorded before the
  // completion.
  mood = VezovMood::victorious;
  hitPoint.reset();
  if (!carried) {
    deflectionPoint.reset();
    pointsLabel.reset();
  }
  std::string text = level < kVezovLevels ? "Level " + number(level) + " protected" : std::string(kAllComplete);
  // Winning level 5 with a plain save gives "Level 5 protected · Nice save".
  if (carried) text += kDot + *carried;
  message = std::move(text);
  setPriorityAnnouncement(true);
  feedbackFrames = kVezovFeedbackFrames;
  revision += 1;
}

void VezovPresentationState::recordLevelUnlocked(int level) {
  std::string text = "Level " + number(VezovLevel::clampLevel(level)) + " unlocked";
  // Joined to the victory message when there is one, so completion has to be recorded first for
  // both texts to show.
  if (mood == VezovMood::victorious && message) text = *message + kDot + text;
  message = std::move(text);
  setPriorityAnnouncement(true);
  feedbackFrames = kVezovFeedbackFrames;
  revision += 1;
}

void VezovPresentationState::recordGameOver() {
  // settleMood leaves this mood alone, so it lasts until a later event sets another.
  mood = VezovMood::resting;
  hitPoint.reset();
  deflectionPoint.reset();
  pointsLabel.reset();
  message = kGameOver;
  setPriorityAnnouncement(true);
  feedbackFrames = kVezovFeedbackFrames;
  revision += 1;
}

void VezovPresentationState::dismissFeedback() {
  clearFeedback();
  // Zeroed with the feedback, so advance doesn't run the same clearing again later.
  feedbackFrames = 0;
  settleMood();
  revision += 1;
}

// ---- The controller ----

void VezovBoardController::begin(int level) {
  change([&](VezovPresentationState& s) { s.begin(level); });
}
void VezovBoardController::advanceFrame() {
  change([](VezovPresentationState& s) { s.advance(); });
}
void VezovBoardController::recordHit(VezovPoint point) {
  change([&](VezovPresentationState& s) { s.recordHit(point); });
}
void VezovBoardController::recordDeflection(VezovPoint point, int points, int multiplier, bool milestone,
                                            bool newBest) {
  change([&](VezovPresentationState& s) { s.recordDeflection(point, points, multiplier, milestone, newBest); });
}
void VezovBoardController::recordCompletion(int level) {
  change([&](VezovPresentationState& s) { s.recordCompletion(level); });
}
void VezovBoardController::recordLevelUnlocked(int level) {
  change([&](VezovPresentationState& s) { s.recordLevelUnlocked(level); });
}
void VezovBoardController::recordGameOver() {
  change([](VezovPresentationState& s) { s.recordGameOver(); });
}
void VezovBoardController::dismissFeedback() {
  change([](VezovPresentationState& s) { s.dismissFeedback(); });
}

// ---- Texts ----

const VezovChapter& VezovPresentation::chapterAt(int level) {
  // Levels 1 to 20 give index 0 and level 21 gives 1. Clamping sends levels out of range to the
  // first or last chapter.
  return kVezovChapters[static_cast<std::size_t>((VezovLevel::clampLevel(level) - 1) / 20)];
}

std::optional<std::string> VezovPresentation::newRankAt(int level) {
  // Level 1 has an entry in the table, but its rank is held from the start and is not announced as
  // unlocked.
  if (level <= 1) return std::nullopt;
  for (const VezovRankMilestone& milestone : kVezovRankMilestones) {
    if (milestone.level == level) return std::string(milestone.title) + " unlocked";
  }
  return std::nullopt;
}

std::string VezovPresentation::chapterProgress(int level) {
  // Level 21 gives 20 % 20 + 1 = 1, and level 40 gives 39 % 20 + 1 = 20.
  return "Chapter " + number((VezovLevel::clampLevel(level) - 1) % 20 + 1) + " of 20";
}

std::optional<std::string> VezovPresentation::nextLevelPreview(int level) {
  if (level > kVezovLevels - 1) return std::nullopt;
  // Taken from the same level formulas the rules use, so the preview agrees with play: after level
  // 10 it promises 12 deflections and 2 lives.
  const VezovLevel next = VezovLevel::at(level + 1);
  return "Next: Level " + number(next.number) + " \u00b7 Deflect " + number(next.targetDeflections) + kDot +
         number(next.lives) + (next.lives == 1 ? " life" : " lives");
}

std::string VezovPresentation::nextMultiplierFor(int combo) {
  const int multiplier = multiplierFor(combo);
  // The rules cap the multiplier at 12, which a combo of 55 reaches, so there is no next step to
  // count towards.
  if (multiplier >= 12) return "Maximum love shield";
  const int rest = std::clamp(combo, 0, 1 << 20) % 5;
  // A combo of 7 leaves a rest of 2 and reads "3 more saves to ×3"; at 9 the rest is 4 and the
  // singular is used.
  return number(5 - rest) + " more " + (rest == 4 ? "save" : "saves") + " to \u00d7" + number(multiplier + 1);
}

std::string VezovPresentation::clockDirection(VezovPoint from, VezovPoint to) {
  // atan2 measures from the right, so a quarter turn is added to put zero at the top. With y
  // growing downwards, a target straight to the right gives 3 and one straight below gives 6.
  const double hours = (std::atan2(to.y - from.y, to.x - from.x) + M_PI / 2) / (2 * M_PI) * 12;
  // std::round takes halves away from zero.
  int hour = static_cast<int>(std::round(hours)) % 12;
  // Directions between 9 and 12 come out negative, since atan2 jumps from pi to -pi at the left:
  // -2 becomes 10.
  if (hour < 0) hour += 12;
  if (hour == 0) hour = 12;
  return number(hour) + " o'clock";
}

VezovStatus VezovStatus::fromGame(const VezovRules& rules, int bestScore, int incoming) {
  const VezovLevel& level = rules.rules();
  // Taken from the current combo, like the text for the next multiplier, so the two agree.
  const int multiplier = VezovRules::multiplierFor(rules.combo);
  VezovStatus status;
  status.levelText = "Level " + number(rules.level);
  status.livesText = "Lives " + number(rules.lives);
  status.scoreText = "Level score " + number(rules.score);
  status.progressText = "Deflected " + number(rules.deflections) + " of " + number(level.targetDeflections);
  status.multiplierText = "Love shield \u00d7" + number(multiplier);
  status.nextMultiplierText = VezovPresentation::nextMultiplierFor(rules.combo);
  status.bestComboText = "Best combo " + number(rules.bestCombo);
  status.bestScoreText = "Best level score " + number(bestScore);
  status.incomingText = "Incoming " + number(incoming) + " of " + number(level.maxIncoming);
  // Gathers the same figures into one sentence, with the singular used only for exactly one life.
  status.summary = "Level " + number(rules.level) + ", " + number(rules.lives) + (rules.lives == 1 ? " life" : " lives") +
                   ", level score " + number(rules.score) + ", " + number(rules.deflections) + " of " +
                   number(level.targetDeflections) + " deflected, multiplier " + number(multiplier) + ", " +
                   number(incoming) + " incoming";
  return status;
}

}  // namespace diro::games
