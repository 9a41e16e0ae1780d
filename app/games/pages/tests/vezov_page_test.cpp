// Vezov on the seven-game page as the player meets it: the entry controls for a saved level,
// the full-screen page running on its 33 ms tick, taps and keys on the arena, pausing, the
// records of a protected level and a failed write, the last level, game over, and the details
// dialog of the tablet form. Time is the manual clock's; frames are stepped by hand.

#include "seven_game_fixture.h"

#include <diro/games/pages/vezov_parts.h>
#include <diro/games/pages/vezov_section.h>
#include <diro/ui/media_query.h>
#include <diro/ui/animation_settings.h>

#include <gtest/gtest.h>
#include <gtkmm/settings.h>

namespace diro::games {
namespace {

using test::PageFixtureOptions;
using test::SevenGamePageFixture;

class VezovPageTest : public ::testing::Test, public SevenGamePageFixture {
 protected:
  explicit VezovPageTest(PageFixtureOptions options = {}) : SevenGamePageFixture(options) {}

  // Stores `records` as an earlier run left them, then opens the page.
  SevenGamePage& openVezov(const std::string& records = "") {
    if (!records.empty()) {
      std::filesystem::create_directories(store().directory());
      std::ofstream(store().file()) << R"({"version":1,"records":{)" + records + "}}";
    }
    SevenGamePage& page = open(GameKind::vezov, {.sections = [this](GameKind, SevenGameHost& host) {
                                 auto made = std::make_unique<VezovSection>(host, frames_);
                                 section_ = made.get();
                                 return made;
                               }});
    waitFor([&] { return records.empty() || !page.records().empty(); }, "the stored records");
    testing::pumpFrame(page);
    return page;
  }

  void startWith(const std::string& control, SevenGamePage& page) {
    press(control);
    testing::pumpFrame(page);  // the controls get the keyboard after the first frame
    testing::pumpFrame(page);
  }

  const VezovField& field() { return *section_->field(); }
  const VezovRules& rules() { return section_->rules(); }

  // One tick of the page.
  void tick(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) advance(33);
  }
  // Ticks until a sphere can be tapped and is inside the world square; its position.
  VezovPoint waitForThreat() {
    auto ready = [this] {
      const VezovSphere* threat = field().nearestActiveSphere();
      return threat && threat->position.x > 25 && threat->position.x < 375 && threat->position.y > 25 &&
             threat->position.y < 375;
    };
    for (int i = 0; i < 400 && !ready(); ++i) tick();
    const VezovSphere* threat = field().nearestActiveSphere();
    EXPECT_NE(threat, nullptr) << "no sphere came";
    return threat ? threat->position : kVezovCenter;
  }
  // A click where the world point lies on the arena.
  void tapWorld(VezovPoint point) {
    testing::pumpFrame(window_);
    Gtk::Widget& arena = testing::find(window_, "vezov-arena");
    (void)testing::pointOnScreen(arena);  // scrolls it into view
    testing::pumpFrame(window_);
    int x = 0, y = 0;
    ASSERT_TRUE(arena.translate_coordinates(*arena.get_toplevel(), 0, 0, x, y));
    // The tablet form's world is the centred square of its arena.
    const VezovViewport world = VezovViewport::of(arena.get_allocated_width(), arena.get_allocated_height(),
                                                  offered("vezov-board-tablet"));
    testing::clickAt(window_.window(), {x + world.left + point.x * world.width / 400,
                                        y + world.top + point.y * world.height / 400});
  }
  // Deflects `count` spheres as they come, by the keyboard (every other one by a tap).
  void deflect(int count) {
    for (int i = 0; i < count; ++i) {
      const VezovPoint threat = waitForThreat();
      const int before = rules().deflections;
      if (i % 2) {
        tapWorld(threat);
      } else {
        testing::pressKey(window_, GDK_KEY_space);
      }
      ASSERT_EQ(rules().deflections, before + 1) << "deflection " << i;
    }
  }
  bool offered(const std::string& key) { return shown(key) && testing::find(window_, key).get_mapped(); }

  ui::ManualFrameSource frames_;
  VezovSection* section_ = nullptr;
};

TEST_F(VezovPageTest, ASavedLevelIsOfferedAndTheFullPagePlaysItOnItsTick) {
  SevenGamePage& page = openVezov(R"("vezov_level":5)");
  EXPECT_EQ(label("vezov-continue"), "Continue at level 5");
  EXPECT_EQ(label("vezov-start-level-1"), "Start from level 1");
  EXPECT_FALSE(shown("seven-game-start"));
  startWith("vezov-continue", page);
  ASSERT_EQ(page.layout(), SevenGameLayout::fullPage);
  EXPECT_EQ(text("vezov-fullscreen-summary"), "Level 5 \u00b7 Lives 3 \u00b7 Points 0 \u00b7 0/9");
  EXPECT_EQ(text("vezov-rank"), "VEZOV FRIEND");
  EXPECT_EQ(text("vezov-chapter"), "Virus Drift");
  EXPECT_EQ(text("vezov-chapter-progress"), "Chapter 5 of 20");
  EXPECT_EQ(text("vezov-opening-cue"), "Ready\u2026");
  EXPECT_FALSE(offered("vezov-live-response")) << "level 5 starts with no message";
  EXPECT_FALSE(offered("vezov-coach"));
  EXPECT_EQ(text("vezov-danger-guidance"),
            "Watch the warning ring. It is not tappable yet; tap when the file sphere appears.");

  // Each tick steps 1/30 s: the first sphere comes after 35 % of the spawn interval.
  const int firstSpawn = static_cast<int>(std::ceil(0.35 * rules().rules().spawnInterval * 30 - 1e-9));
  tick(firstSpawn - 1);
  EXPECT_TRUE(field().spheres().empty());
  EXPECT_EQ(text("vezov-opening-cue"), "Ready\u2026");  // 17 frames of the cue left
  tick();
  ASSERT_EQ(field().spheres().size(), 1u);
  EXPECT_EQ(text("vezov-opening-cue"), "Guard!");
  EXPECT_EQ(text("vezov-incoming-chip-text"), "Incoming 1 of 1");
  tick(32 - firstSpawn);
  EXPECT_FALSE(offered("vezov-opening-cue")) << "the cue shows for the first 32 ticks";
  const VezovPoint threat = waitForThreat();
  EXPECT_EQ(text("vezov-danger-guidance"),
            "Nearest visible threat: " + VezovPresentation::clockDirection(kVezovCenter, threat) + " \u00b7 Tap now");

  // A tap through the window turns it away.
  tapWorld(threat);
  EXPECT_EQ(rules().deflections, 1);
  EXPECT_EQ(text("vezov-score-emphasis-text"), "Level score 100");
  EXPECT_EQ(text("vezov-live-response-text"), "Nice save \u00b7 New best!");
  EXPECT_EQ(text("vezov-fullscreen-summary"), "Level 5 \u00b7 Lives 3 \u00b7 Points 100 \u00b7 1/9");
  waitFor([&] { return progressFile().find(R"("vezov_best":100)") != std::string::npos; }, "the best on file");

  // P pauses: the veil says so, and neither taps, keys nor time change the game; P resumes.
  const VezovPoint next = waitForThreat();
  testing::pressKey(window_, GDK_KEY_p);
  ASSERT_TRUE(page.paused());
  EXPECT_EQ(text("vezov-veil-text"), "Paused \u00b7 Vezov is safe");
  EXPECT_EQ(text("vezov-danger-guidance"), "Paused \u00b7 Resume to protect Vezov");
  EXPECT_EQ(text("vezov-fullscreen-action-label"), "Resume");
  const std::vector<VezovSphere> before = field().spheres();
  tapWorld(next);
  testing::pressKey(window_, GDK_KEY_space);
  testing::pressKey(window_, GDK_KEY_Return);
  tick(30);
  EXPECT_EQ(rules().deflections, 1);
  EXPECT_EQ(field().spheres().size(), before.size());
  EXPECT_EQ(field().spheres()[0].position, before[0].position);
  testing::pressKey(window_, GDK_KEY_p);
  EXPECT_FALSE(page.paused());
  testing::pumpFrame(page);
  testing::pressKey(window_, GDK_KEY_Return);
  EXPECT_EQ(rules().deflections, 2);
  // Assistive technology deflects the nearest sphere through the playfield's action, offered
  // only while the game runs.
  waitForThreat();
  AtkObject* playfield = gtk_widget_get_accessible(testing::find(window_, "vezov-playfield").gobj());
  ASSERT_TRUE(ATK_IS_ACTION(playfield));
  ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(playfield)), 1);
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(playfield), 0), "Deflect nearest visible sphere");
  EXPECT_STREQ(atk_object_get_name(playfield), "Protect Vezov");
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(playfield), 0));
  testing::pump();
  EXPECT_EQ(rules().deflections, 3);
  // The bar's action pauses as well.
  press("vezov-fullscreen-action");
  EXPECT_TRUE(page.paused());
  EXPECT_EQ(atk_action_get_n_actions(ATK_ACTION(playfield)), 0);
}

TEST_F(VezovPageTest, ReplayingALowerLevelWritesNothingAndTheNextLevelFollows) {
  // Level 12 saved and a best no level can beat: the page goes through levels 1 to 7.
  SevenGamePage& page = openVezov(R"("vezov_best":900000,"vezov_level":12)");
  const std::string stored = progressFile();
  startWith("vezov-start-level-1", page);
  EXPECT_EQ(text("vezov-live-response-text"), "Hi, Guardian! I\u2019m Vezov. Thank you for protecting me.");
  EXPECT_TRUE(offered("vezov-coach"));
  EXPECT_TRUE(offered("vezov-dismiss-greeting"));
  press("vezov-dismiss-greeting");
  EXPECT_FALSE(offered("vezov-live-response"));
  deflect(3);
  EXPECT_FALSE(offered("vezov-coach")) << "the coach leaves at the third deflection";
  for (int level = 1; level <= 7; ++level) {
    SCOPED_TRACE(level);
    ASSERT_EQ(rules().level, level);
    deflect(rules().rules().targetDeflections - rules().deflections);
    ASSERT_TRUE(page.over());
    EXPECT_EQ(page.message(), "Level " + std::to_string(level) + " protected");
    EXPECT_EQ(text("vezov-veil-text"), "Level protected");
    EXPECT_EQ(text("vezov-fullscreen-action-label"), "Replay level");
    const VezovLevel next = VezovLevel::at(level + 1);
    EXPECT_EQ(text("vezov-next-preview"), *VezovPresentation::nextLevelPreview(level));
    // The winning deflection's words stay with the result: a fifth in a row names the shield.
    const int target = rules().rules().targetDeflections;
    const std::string winning =
        target % 5 ? "Nice save" : "Love shield \u00d7" + std::to_string(VezovRules::multiplierFor(target));
    EXPECT_EQ(text("vezov-result-title"), "Level " + std::to_string(level) + " protected \u00b7 " + winning);
    if (level == 7) break;
    press("vezov-next-level");
    testing::pumpFrame(page);
    EXPECT_EQ(text("vezov-fullscreen-summary"), "Level " + std::to_string(next.number) + " \u00b7 Lives 3 \u00b7 Points 0 \u00b7 0/" +
                                                    std::to_string(next.targetDeflections));
  }
  settle(200);
  EXPECT_EQ(progressFile(), stored) << "neither the best nor the level was written";
  EXPECT_EQ(page.records().at("vezov_level"), 12);
  EXPECT_EQ(text("vezov-live-response-text"), "Level 7 protected \u00b7 Love shield \u00d73") << "no unlock is announced";
  // Replay starts level 7 again.
  press("vezov-fullscreen-action");
  EXPECT_EQ(rules().level, 7);
  EXPECT_FALSE(page.over());
}

TEST_F(VezovPageTest, AFailedLevelWriteIsToldAndPlayGoesOn) {
  // A directory where the store's temporary file goes: every write fails, reads still work.
  std::filesystem::create_directories(store().directory() / "progress.json.pending");
  SevenGamePage& page = openVezov();
  startWith("seven-game-start", page);
  deflect(7);
  ASSERT_TRUE(page.over());
  waitFor([&] { return page.message() == "This level could not be saved."; }, "the failed level write");
  EXPECT_EQ(text("vezov-fullscreen-message"), "This level could not be saved.");
  EXPECT_EQ(page.records().count("vezov_level"), 0u) << "the saved level stays as it was";
  press("vezov-next-level");
  testing::pumpFrame(page);
  EXPECT_EQ(rules().level, 2);
  deflect(1);
  EXPECT_EQ(rules().deflections, 1);
}

TEST_F(VezovPageTest, TheLastLevelCompletesEverythingWithNoNextLevel) {
  SevenGamePage& page = openVezov(R"("vezov_level":100)");
  const std::string stored = progressFile();
  startWith("vezov-continue", page);
  EXPECT_EQ(text("vezov-live-response-text"), "ETERNAL GUARDIAN unlocked");
  EXPECT_EQ(text("vezov-chapter"), "Corrupt File Eclipse");
  deflect(57);
  ASSERT_TRUE(page.over());
  EXPECT_EQ(page.message(), "All 100 levels complete \u00b7 Eternal Guardian");
  EXPECT_EQ(text("vezov-fullscreen-message"), "All 100 levels complete \u00b7 Eternal Guardian");
  EXPECT_FALSE(offered("vezov-next-level"));
  EXPECT_FALSE(offered("vezov-next-preview"));
  settle(200);
  EXPECT_EQ(text("vezov-live-response-text").find("unlocked"), std::string::npos);
  EXPECT_NE(progressFile(), stored) << "the best was written";
  EXPECT_NE(progressFile().find(R"("vezov_level":100)"), std::string::npos);
}

TEST_F(VezovPageTest, LostLivesEndTheGameWithVezovsWordsOverTheArenaAndOnThePage) {
  SevenGamePage& page = openVezov();
  startWith("seven-game-start", page);
  int hits = 0;
  for (int i = 0; i < 2000 && !page.over(); ++i) {
    const VezovSphere* threat = field().nearestActiveSphere();
    const VezovPoint before = threat ? threat->position : kVezovCenter;
    const int lives = rules().lives;
    tick();
    if (rules().lives < lives && rules().lives > 0) {
      ++hits;
      // The red feedback marks where the threat was before the step, not where it hit.
      EXPECT_EQ(section_->controller().state().hitPoint, before);
      EXPECT_EQ(text("vezov-live-response-text"), "Combo reset");
    }
  }
  EXPECT_EQ(hits, 2);
  ASSERT_TRUE(page.over());
  EXPECT_EQ(rules().lives, 0);
  EXPECT_EQ(text("vezov-fullscreen-message"), "Vezov is ready when you are, Guardian.");
  EXPECT_EQ(text("vezov-live-response-text"), "Vezov is ready when you are, Guardian.");
  EXPECT_EQ(text("vezov-veil-text"), "Rest and try again, Guardian");
  EXPECT_EQ(text("vezov-result-title"), "Vezov is ready when you are, Guardian.");
  EXPECT_FALSE(offered("vezov-next-level"));
  const int ticksBefore = field().spheres().size();
  tick(60);
  EXPECT_EQ(static_cast<int>(field().spheres().size()), ticksBefore) << "an ended game is not stepped";
}

// The test main disables animations; these tests turn them on and step the frames by hand.
class VezovMotionTest : public VezovPageTest {
 protected:
  void SetUp() override { setAnimations(true); }
  void TearDown() override { setAnimations(false); }
  static void setAnimations(bool enabled) { Gtk::Settings::get_default()->property_gtk_enable_animations() = enabled; }
  void frames(int milliseconds) {
    for (int elapsed = 0; elapsed < milliseconds; elapsed += 20) frames_.advance(std::chrono::milliseconds(20));
    testing::pump();
  }
  VezovBoard& board() { return testing::find<VezovBoard>(window_, "vezov-board"); }
  vezov::StatusChip& chip(const std::string& key) { return testing::find<vezov::StatusChip>(window_, key); }
  vezov::TargetProgress& bar() { return testing::find<vezov::TargetProgress>(window_, "vezov-target-progress"); }
};

TEST_F(VezovMotionTest, ChipsPulseTheBarEasesAndTheEndEffectRunsWithMotionAndJumpsWithout) {
  SevenGamePage& page = openVezov();
  startWith("seven-game-start", page);
  const int stillPaints = board().stillPaints();
  deflect(1);
  // The points chip grows by up to 8 % half-way through its 360 ms and settles; an unchanged
  // chip does not move.
  frames(180);
  EXPECT_NEAR(chip("vezov-score-emphasis").scale(), 1.08, 0.005);
  EXPECT_EQ(chip("vezov-lives-chip").scale(), 1);
  // The bar is a seventh of the way after 280 ms, on an ease-out curve: most of it early.
  EXPECT_GT(bar().shown(), 0.9 / 7);
  EXPECT_LT(bar().shown(), 1.0 / 7);
  frames(200);
  EXPECT_EQ(chip("vezov-score-emphasis").scale(), 1);
  EXPECT_NEAR(bar().shown(), 1.0 / 7, 1e-9);
  EXPECT_EQ(board().stillPaints(), stillPaints) << "ticks repaint only the world above the background";

  deflect(6);
  ASSERT_TRUE(page.over());
  testing::pumpFrame(window_);
  frames(440);
  EXPECT_GT(board().endEffectProgress(), 0.4);
  EXPECT_LT(board().endEffectProgress(), 0.6);
  frames(500);
  EXPECT_EQ(board().endEffectProgress(), 1);

  // With reduced motion the next level's chips and bar jump, and its end effect is complete at
  // once.
  setAnimations(false);
  press("vezov-next-level");
  testing::pumpFrame(page);
  deflect(1);
  EXPECT_EQ(chip("vezov-score-emphasis").scale(), 1);
  EXPECT_NEAR(bar().shown(), 1.0 / 8, 1e-9);
  deflect(7);
  ASSERT_TRUE(page.over());
  testing::pumpFrame(window_);
  testing::pumpFrame(window_);
  EXPECT_EQ(board().endEffectProgress(), 1);
  // A new start takes the end effect back to 0.
  press("vezov-fullscreen-action");
  EXPECT_EQ(board().endEffectProgress(), 0);
}

class VezovWideKeyboardTest : public VezovPageTest {
 protected:
  VezovWideKeyboardTest() : VezovPageTest({.width = 900, .height = 400, .presentation = false}) {}
};

TEST_F(VezovWideKeyboardTest, WithTheKeyboardOpenTheArenaKeepsAtLeast220) {
  ui::MediaQuery media({.width = 900, .height = 400, .viewInsets = {.bottom = 300}});
  ui::ScopeAttachment attached = media.attachTo(root_);
  SevenGamePage& page = openVezov();
  startWith("seven-game-start", page);
  ASSERT_EQ(page.layout(), SevenGameLayout::fullPage) << "no presentation: the phone form";
  testing::pumpFrame(window_);
  testing::pumpFrame(window_);
  EXPECT_EQ(testing::find(window_, "vezov-arena").get_allocated_height(), 220);
  media.update({.width = 900, .height = 400});
  testing::pumpFrame(window_);
  testing::pumpFrame(window_);
  EXPECT_EQ(testing::find(window_, "vezov-arena").get_allocated_height(), 400) << "the whole height without it";
}

TEST_F(VezovPageTest, F1OpensAboutVezovWhichPausesTheGameUntilDone) {
  SevenGamePage& page = openVezov();
  startWith("seven-game-start", page);
  tick(3);
  testing::pressKey(window_, GDK_KEY_F1);
  waitFor([&] { return shown("vezov-information"); }, "the information dialog");
  EXPECT_TRUE(page.paused());
  EXPECT_TRUE(shown("seven-game-information-done"));
  press("seven-game-information-done");
  waitFor([&] { return !shown("vezov-information"); }, "the dialog to close");
  EXPECT_FALSE(page.paused());
}

class VezovTabletTest : public VezovPageTest {
 protected:
  VezovTabletTest() : VezovPageTest({.width = 1440, .height = 900}) {}
};

TEST_F(VezovTabletTest, TheDetailsDialogPausesARunningGameAndDoneResumesIt) {
  SevenGamePage& page = openVezov();
  startWith("seven-game-start", page);
  ASSERT_EQ(page.layout(), SevenGameLayout::arcade);
  EXPECT_TRUE(offered("vezov-board-tablet"));
  EXPECT_EQ(text("vezov-tablet-rank"), "VEZOV FRIEND \u00b7 Virus Drift");
  tick(5);
  press("vezov-game-details");
  waitFor([&] { return shown("vezov-details-done"); }, "the dialog");
  EXPECT_TRUE(page.paused());
  EXPECT_EQ(text("vezov-details-rank"), "VEZOV FRIEND \u00b7 Virus Drift");
  EXPECT_TRUE(shown("vezov-coach"));
  press("vezov-details-done");
  waitFor([&] { return !shown("vezov-details-done"); }, "the dialog to close");
  EXPECT_FALSE(page.paused());
  EXPECT_FALSE(section_->detailsOpen());

  // A game paused before stays paused.
  press("seven-game-arcade-action");
  ASSERT_TRUE(page.paused());
  press("vezov-game-details");
  waitFor([&] { return shown("vezov-details-done"); }, "the dialog");
  press("vezov-details-done");
  waitFor([&] { return !shown("vezov-details-done"); }, "the dialog to close");
  EXPECT_TRUE(page.paused());

  // Taps on the centred world square reach the spheres.
  press("seven-game-arcade-action");
  ASSERT_FALSE(page.paused());
  testing::pumpFrame(page);
  deflect(2);
  EXPECT_EQ(text("vezov-danger-guidance").rfind("Watch the warning ring", 0) == 0 ||
                text("vezov-danger-guidance").rfind("Nearest visible threat", 0) == 0,
            true);
}

}  // namespace
}  // namespace diro::games
