// Vezov's moods, messages and priority announcements through a level's events, and the
// texts the board is made of.

#include <diro/games/vezov_presentation.h>

#include <gtest/gtest.h>

namespace diro::games {
namespace {

constexpr const char* kGreeting = "Hi, Guardian! I\u2019m Vezov. Thank you for protecting me.";

TEST(VezovPresentationTest, ALevelStartGreetsAnnouncesARankOrIntroducesAChapter) {
  struct Case {
    int level;
    std::optional<std::string> message;
    bool priority;
  };
  // Levels that open a new rank announce it with priority, while levels that open a chapter (21,
  // 41, 81) show their text without it. Level 2 opens neither and so has no message.
  const Case cases[] = {
      {1, kGreeting, false},  // level 1 is a rank milestone, but greets instead
      {2, std::nullopt, false},
      {11, "GENTLE GUARDIAN unlocked", true},
      {21, "The malware swarm has arrived. Stay close, Guardian.", false},
      {26, "SPHERE DEFENDER unlocked", true},
      {41, "Unsafe image fog is gathering. Turn every symbol away.", false},
      {81, "The corrupt-file eclipse is here. Love still shines.", false},
      {86, "UNPOPPABLE unlocked", true},
      {100, "ETERNAL GUARDIAN unlocked", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    VezovBoardController controller;
    int notified = 0;
    platform::Subscription counting = controller.listen([&] { ++notified; });
    // Leaves a hit point and a message behind, so the checks below show that begin() replaces old
    // feedback and does not merely start from an empty state.
    controller.recordHit({1, 1});  // feedback from before is cleared
    controller.begin(c.level);
    const VezovPresentationState& s = controller.state();
    EXPECT_EQ(s.message, c.message);
    EXPECT_EQ(s.priority, c.priority);
    EXPECT_EQ(s.mood, VezovMood::focused);
    EXPECT_FALSE(s.hitPoint);
    // Feedback frames run only when there is a message to show, whereas the 32 opening frames are
    // set for every level in the table.
    EXPECT_EQ(s.feedbackFrames, c.message ? 36 : 0);
    EXPECT_EQ(s.openingFrames, 32);
    // One revision and one notification per event: the hit and the start. The listener was added
    // before both, so the two counts agree.
    EXPECT_EQ(s.revision, 2);
    EXPECT_EQ(notified, 2);
  }
}

TEST(VezovPresentationTest, DeflectionsNameTheShieldOnMilestonesAndFeedbackRunsOutAfterThirtySixFrames) {
  VezovBoardController controller;
  controller.begin(3);
  // Bound once and read after each later event, so the tests depend on state() giving a reference
  // to an object that is updated in place. With a copy, the checks would keep seeing the state
  // from begin().
  const VezovPresentationState& s = controller.state();
  struct Case {
    int combo;
    bool newBest;
    const char* message;
  };
  // The multiplier starts at 1 and grows by one every five saves, so combo 6 still has 2 and its
  // label reads +200. The shield is named only on the milestones 5, 10 and 15; other combos say
  // "Nice save". The last row has to be a milestone, because the frame checks after the loop start
  // from a priority message.
  const Case cases[] = {{4, false, "Nice save"},
                        {5, false, "Love shield \u00d72"},
                        {6, true, "Nice save \u00b7 New best!"},
                        {10, false, "Love shield \u00d73"},
                        {15, true, "Love shield \u00d74 \u00b7 New best!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combo);
    // The controller is told about milestones, points and new bests; it does not keep the combo
    // itself.
    const bool milestone = c.combo % 5 == 0;
    controller.recordDeflection({50, 60}, 100 * VezovPresentation::multiplierFor(c.combo),
                                VezovPresentation::multiplierFor(c.combo), milestone, c.newBest);
    EXPECT_EQ(s.message, c.message);
    EXPECT_EQ(s.priority, milestone);
    EXPECT_EQ(s.mood, VezovMood::delighted);
    EXPECT_EQ(s.deflectionPoint, (VezovPoint{50, 60}));
    EXPECT_EQ(s.pointsLabel, "+" + std::to_string(100 * VezovPresentation::multiplierFor(c.combo)));
  }
  // A priority message is flagged for its own frame and the next.
  controller.advanceFrame();
  EXPECT_TRUE(s.priority);
  controller.advanceFrame();
  EXPECT_FALSE(s.priority);
  // Two frames have already passed and this loop adds 33, so 35 of the 36 feedback frames are used
  // and one is left.
  for (int frame = 2; frame < 35; ++frame) controller.advanceFrame();
  EXPECT_EQ(s.feedbackFrames, 1);
  EXPECT_EQ(s.mood, VezovMood::delighted);
  controller.advanceFrame();
  EXPECT_EQ(s.feedbackFrames, 0);
  EXPECT_FALSE(s.message);
  EXPECT_FALSE(s.deflectionPoint);
  EXPECT_FALSE(s.pointsLabel);
  EXPECT_EQ(s.mood, VezovMood::focused);
  // The 32 opening frames ran down during the same 36 calls, so the counter stops at 0 and does
  // not go negative.
  EXPECT_EQ(s.openingFrames, 0);
}

TEST(VezovPresentationTest, CompletionCarriesTheWinningDeflectionAndUnlockingExtendsOnlyAVictory) {
  VezovBoardController controller;
  const VezovPresentationState& s = controller.state();
  controller.begin(3);
  controller.recordDeflection({70, 80}, 100, 1, false, false);
  // Must follow the deflection directly: the delighted mood is what lets the victory keep the
  // save's point, label and praise.
  controller.recordCompletion(3);
  EXPECT_EQ(s.message, "Level 3 protected \u00b7 Nice save");
  EXPECT_EQ(s.mood, VezovMood::victorious);
  EXPECT_EQ(s.deflectionPoint, (VezovPoint{70, 80}));
  EXPECT_EQ(s.pointsLabel, "+100");
  EXPECT_TRUE(s.priority);
  controller.recordLevelUnlocked(4);
  EXPECT_EQ(s.message, "Level 3 protected \u00b7 Nice save \u00b7 Level 4 unlocked");
  // The victory lasts; frames running out clear the feedback but keep the mood.
  for (int frame = 0; frame < 36; ++frame) controller.advanceFrame();
  // An ordinary deflection would have fallen back to focused by now, as the test above shows;
  // victory stays until another event changes it.
  EXPECT_EQ(s.mood, VezovMood::victorious);
  EXPECT_FALSE(s.message);
  // advance() with no feedback left leaves message and mood alone.
  controller.recordLevelUnlocked(5);
  // Still victorious, but with no text left to extend, so the new message stands alone without a
  // leading separator.
  EXPECT_EQ(s.message, "Level 5 unlocked");

  // Completing in any other mood clears the gold feedback.
  controller.begin(100);
  // Turns the mood to worried, so the completion that follows has no winning save to carry over.
  controller.recordHit({10, 20});
  controller.recordCompletion(100);
  EXPECT_EQ(s.message, "All 100 levels complete \u00b7 Eternal Guardian");
  EXPECT_FALSE(s.deflectionPoint);
  EXPECT_FALSE(s.hitPoint);
  EXPECT_FALSE(s.pointsLabel);

  // Unlocking while not victorious replaces the message; the level is clamped.
  controller.begin(7);
  controller.recordDeflection({1, 2}, 100, 1, false, false);
  // The mood is delighted, not victorious, so "Nice save" is replaced and not extended. Level 130
  // is reported as 100, the last level.
  controller.recordLevelUnlocked(130);
  EXPECT_EQ(s.message, "Level 100 unlocked");
}

TEST(VezovPresentationTest, HitsWorryGameOverRestsAndOnlyTheGreetingIsDismissed) {
  VezovBoardController controller;
  const VezovPresentationState& s = controller.state();
  controller.begin(1);
  EXPECT_EQ(s.message, kGreeting);
  controller.dismissFeedback();
  EXPECT_FALSE(s.message);
  EXPECT_EQ(s.feedbackFrames, 0);
  // Sets a deflection point and a points label, so that the hit on the next line has something to
  // clear.
  controller.recordDeflection({1, 2}, 100, 1, false, false);
  controller.recordHit({30, 40});
  EXPECT_EQ(s.mood, VezovMood::worried);
  EXPECT_EQ(s.message, "Combo reset");
  EXPECT_EQ(s.hitPoint, (VezovPoint{30, 40}));
  EXPECT_FALSE(s.deflectionPoint);
  EXPECT_FALSE(s.pointsLabel);
  EXPECT_TRUE(s.priority);
  controller.recordGameOver();
  EXPECT_EQ(s.mood, VezovMood::resting);
  EXPECT_EQ(s.message, "Vezov is ready when you are, Guardian.");
  EXPECT_FALSE(s.hitPoint);
  // Dismissing must not wake Vezov: the resting mood outlasts it.
  controller.dismissFeedback();
  EXPECT_EQ(s.mood, VezovMood::resting);
}

TEST(VezovPresentationTest, TextHelpers) {
  // Levels 20 and 21 lie on either side of a chapter boundary; a level past the last one stays in
  // the last chapter.
  EXPECT_EQ(VezovPresentation::chapterAt(20).name, std::string("Virus Drift"));
  EXPECT_EQ(VezovPresentation::chapterAt(21).name, std::string("Malware Swarm"));
  EXPECT_EQ(VezovPresentation::chapterAt(100).name, std::string("Corrupt File Eclipse"));
  EXPECT_EQ(VezovPresentation::chapterAt(500).name, std::string("Corrupt File Eclipse"));
  // Progress counts within the chapter, (level - 1) % 20 + 1, so 21 gives 1 and 40 gives 20.
  EXPECT_EQ(VezovPresentation::chapterProgress(21), "Chapter 1 of 20");
  EXPECT_EQ(VezovPresentation::chapterProgress(40), "Chapter 20 of 20");
  EXPECT_EQ(VezovPresentation::newRankAt(1), std::nullopt);
  EXPECT_EQ(VezovPresentation::newRankAt(12), std::nullopt);
  EXPECT_EQ(VezovPresentation::newRankAt(66), "VEZOV CHAMPION unlocked");

  EXPECT_EQ(VezovPresentation::nextLevelPreview(100), std::nullopt);
  // The numbers belong to the level being announced, not the current one: level 41 asks for 27
  // saves and is the first with a single life, hence the singular.
  EXPECT_EQ(VezovPresentation::nextLevelPreview(40), "Next: Level 41 \u00b7 Deflect 27 \u00b7 1 life");
  EXPECT_EQ(VezovPresentation::nextLevelPreview(10), "Next: Level 11 \u00b7 Deflect 12 \u00b7 2 lives");
  EXPECT_EQ(VezovPresentation::nextLevelPreview(99), "Next: Level 100 \u00b7 Deflect 57 \u00b7 1 life");

  EXPECT_EQ(VezovPresentation::nextMultiplierFor(0), "5 more saves to \u00d72");
  EXPECT_EQ(VezovPresentation::nextMultiplierFor(9), "1 more save to \u00d73");
  // The step to the highest multiplier comes at combo 55; from there on no further step is
  // offered.
  EXPECT_EQ(VezovPresentation::nextMultiplierFor(54), "1 more save to \u00d712");
  EXPECT_EQ(VezovPresentation::nextMultiplierFor(55), "Maximum love shield");

  struct Direction {
    VezovPoint to;
    const char* hour;
  };
  // The y axis points down, so a larger y is nearer 6 o'clock. The angle from straight up is
  // divided by 30 degrees and rounded, with hour 0 written as 12. For {150, 100} the offset from
  // the centre is (-50, -100), about -26.6 degrees or -0.89 hours, which rounds to -1 and reads as
  // 11 o'clock.
  const Direction directions[] = {{{200, 300}, "6 o'clock"},  {{200, 100}, "12 o'clock"},
                                  {{300, 200}, "3 o'clock"},  {{100, 200}, "9 o'clock"},
                                  {{190, 100}, "12 o'clock"},  // -0.38 h rounds to 0
                                  {{150, 100}, "11 o'clock"},  {{250, 110}, "1 o'clock"},
                                  {{210, 320}, "6 o'clock"},  {{140, 320}, "7 o'clock"}};
  for (const Direction& d : directions) EXPECT_EQ(VezovPresentation::clockDirection(kVezovCenter, d.to), d.hour);

  VezovRules rules;
  rules.level = 41;
  rules.begin();
  rules.combo = 7;
  rules.bestCombo = 9;
  rules.score = 1300;
  rules.deflections = 8;
  // The best score and the number of incoming spheres are passed in; the limits 27 and 4 come from
  // level 41 itself. Combo 7 gives multiplier 2, and the next one at 10 is 3 saves away.
  const VezovStatus status = VezovStatus::fromGame(rules, 2000, 3);
  EXPECT_EQ(status.levelText, "Level 41");
  EXPECT_EQ(status.livesText, "Lives 1");
  EXPECT_EQ(status.scoreText, "Level score 1300");
  EXPECT_EQ(status.progressText, "Deflected 8 of 27");
  EXPECT_EQ(status.multiplierText, "Love shield \u00d72");
  EXPECT_EQ(status.nextMultiplierText, "3 more saves to \u00d73");
  EXPECT_EQ(status.bestComboText, "Best combo 9");
  EXPECT_EQ(status.bestScoreText, "Best level score 2000");
  EXPECT_EQ(status.incomingText, "Incoming 3 of 4");
  EXPECT_EQ(status.summary, "Level 41, 1 life, level score 1300, 8 of 27 deflected, multiplier 2, 3 incoming");
  // Set by hand to reach the plural, since level 41 itself starts with one life.
  rules.lives = 2;
  EXPECT_EQ(VezovStatus::fromGame(rules, 0, 0).summary,
            "Level 41, 2 lives, level score 1300, 8 of 27 deflected, multiplier 2, 0 incoming");
}

}  // namespace
}  // namespace diro::games
