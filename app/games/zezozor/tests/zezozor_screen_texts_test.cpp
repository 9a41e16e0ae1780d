/*
 * Checks the wording of the Zezozor screen, for the eye and for accessibility, as functions of a
 * state. Most tests start from one playable snapshot, change a few fields and compare the text,
 * label or enabled flag that results. The overlay test uses a ZezozorOverlayState instead and
 * compares the list of cards, in which pause, story and pending reward can stack while a finished
 * level shows a single result card.
 */
#include <diro/games/zezozor/zezozor_screen_texts.h>

#include <gtest/gtest.h>

#include <cmath>

namespace diro::games {
namespace {

// With the game running, 80 water and nothing else set, no special status applies, so a test sets
// only the fields it is about.
ZezozorSnapshot ready() {
  ZezozorSnapshot state;
  state.running = true;
  state.water = 80;
  return state;
}

TEST(ZezozorScreenTextsTest, TheStatusLineTakesTheFirstMatchingRow) {
  struct Case {
    const char* what;
    void (*adjust)(ZezozorSnapshot&);
    const char* text;
    const char* semantics;
  };
  // The rows stand in order of priority, and several also set up a lower one to show which wins.
  // Firing has only 3 water, dry also has a sputter, and low water also has automatic seconds to
  // spend. A water level of 25 still counts as low.
  const Case cases[] = {
      {"refilling while firing", [](ZezozorSnapshot& s) { s.refilling = true; s.firing = true; },
       "REFILLING • AIM LOCKED", "Refilling, aim locked"},
      {"automatic", [](ZezozorSnapshot& s) { s.automatic = true; s.firing = true; s.automaticSeconds = 7.26; },
       "AUTOMATIC • 7.3s LEFT", "Automatic spray, 7.3 seconds remaining"},
      {"firing", [](ZezozorSnapshot& s) { s.firing = true; s.water = 3; },
       "FIRING • AIM FOR THE FLAMES", "Firing water at the flames"},
      {"dry", [](ZezozorSnapshot& s) { s.water = 0; s.sputter = 1; },
       "OUT OF WATER • HOLD WELL", "Dry, hold well to refill"},
      {"sputter", [](ZezozorSnapshot& s) { s.water = 4; s.sputter = 0.5; },
       "SPUTTER! • WATER CRITICALLY LOW", "Sputtering, water critically low"},
      {"low", [](ZezozorSnapshot& s) { s.water = 25; s.automaticSeconds = 5; },
       "LOW WATER • HOLD WELL TO REFILL", "Low water, hold well to refill"},
      {"auto ready", [](ZezozorSnapshot& s) { s.automaticSeconds = 5; },
       "TAP SPIT • HOLD FOR AUTO", "Automatic spray ready"},
      {"ready", [](ZezozorSnapshot&) {}, "MOUSE AIM • SPACE SPIT", "Ready to spit"},
  };
  for (const Case& c : cases) {
    ZezozorSnapshot state = ready();
    c.adjust(state);
    EXPECT_EQ(zezozorStatusText(state), c.text) << c.what;
    EXPECT_EQ(zezozorStatusSemantics(state), c.semantics) << c.what;
  }
}

TEST(ZezozorScreenTextsTest, TheComboBannerShowsMilestonesAndSnow) {
  ZezozorSnapshot state = ready();
  EXPECT_FALSE(zezozorComboBanner(state).shown);

  // Seven hits after the fifth: the pulse still shows, then fades.
  state.comboHits = 7;
  state.comboMilestone = 5;
  state.comboPulse = 0.2;
  ZezozorComboBanner banner = zezozorComboBanner(state);
  EXPECT_EQ(banner.text, "7 HIT COMBO • ZEZOZOR IS HIM");
  EXPECT_EQ(banner.semantics, "Combo milestone 5, 7 hit combo");
  EXPECT_TRUE(banner.milestone);
  EXPECT_EQ(banner.fontSize, 15.4);
  state.comboPulse = 0;
  banner = zezozorComboBanner(state);
  EXPECT_EQ(banner.text, "7 HIT COMBO");
  EXPECT_EQ(banner.semantics, "7 hit combo");
  EXPECT_EQ(banner.fontSize, 10);

  // Snow right after the tenth hit: the countdown wins over the milestone text.
  state.comboHits = 10;
  state.comboMilestone = 10;
  state.comboPulse = 1;
  // Seconds are rounded to one decimal, so 9.96 reads as 10.0. Snow decides the text, but the
  // milestone still sets the font size: 16.8 at 10, 21 at 25 and 15 at 3, all at full pulse.
  state.snowSeconds = 9.96;
  banner = zezozorComboBanner(state);
  EXPECT_EQ(banner.text, "\u2744 SNOW MODE 10.0s • 10 HIT COMBO");
  EXPECT_EQ(banner.semantics, "Snow mode, 10.0 seconds remaining, 10 hit combo");
  EXPECT_TRUE(banner.snow);
  EXPECT_EQ(banner.fontSize, 16.8);
  state.comboMilestone = 25;
  EXPECT_EQ(zezozorComboBanner(state).fontSize, 21);
  state.comboMilestone = 3;
  EXPECT_EQ(zezozorComboBanner(state).fontSize, 15);
}

TEST(ZezozorScreenTextsTest, ControlsSayWhatTheyDo) {
  ZezozorSnapshot state = ready();
  // Water is rounded to a whole percent, 42.6 to 43, and further down 120 is capped at 100.
  state.water = 42.6;
  EXPECT_EQ(zezozorWellLabel(state), "Refill, 43 percent water");
  EXPECT_EQ(zezozorSpitLabel(state), "Spit water, 43 percent available");
  EXPECT_EQ(zezozorSpitHint(state), "Space or tap to spit");
  state.automaticSeconds = 10;
  EXPECT_EQ(zezozorSpitHint(state), "Space or tap to spit; hold for automatic spray");
  state.automatic = true;
  // Automatic spray changes the label from water to the time left, with 3.04 shown as 3.0.
  state.automaticSeconds = 3.04;
  EXPECT_EQ(zezozorSpitLabel(state), "Automatic spray, 3.0 seconds remaining");
  state.automatic = false;
  state.refilling = true;
  EXPECT_EQ(zezozorWellLabel(state), "Refill, active");
  EXPECT_EQ(zezozorSpitLabel(state), "Spit water, unavailable while refilling");
  EXPECT_FALSE(zezozorSpitEnabled(state));
  // There are still 3.04 automatic seconds left here, so it is the disabled button and not an
  // empty reserve that drops the hold hint.
  EXPECT_EQ(zezozorSpitHint(state), "Space or tap to spit") << "not while it is disabled";
  state.refilling = false;
  state.water = 0;
  EXPECT_EQ(zezozorSpitLabel(state), "Spit water, dry");
  EXPECT_FALSE(zezozorSpitEnabled(state));
  state.water = 120;
  EXPECT_EQ(zezozorWellLabel(state), "Refill, 100 percent water");

  state.aimAngle = M_PI;
  EXPECT_EQ(zezozorAimDegrees(state), 180);
  // This is about 359.94 degrees, which rounds to 360 and is not turned into 0.
  state.aimAngle = 2 * M_PI - 0.001;
  EXPECT_EQ(zezozorAimDegrees(state), 360);
  EXPECT_EQ(zezozorAimValue(355), "355 degrees");
  // One step is 10 degrees and wraps around the circle: 355 + 10 gives 5, and 5 - 10 gives 355.
  // From 360 a step down gives 350.
  EXPECT_EQ(zezozorAimIncreasedValue(355), "5 degrees");
  EXPECT_EQ(zezozorAimDecreasedValue(5), "355 degrees");
  EXPECT_EQ(zezozorAimDecreasedValue(360), "350 degrees");

  state.outcome = ZezozorOutcome::won;
  state.running = false;
  EXPECT_FALSE(zezozorWellEnabled(state));
}

TEST(ZezozorScreenTextsTest, OverlaysStackPauseStoryPendingAndResult) {
  ZezozorOverlayState state;
  EXPECT_TRUE(zezozorOverlays(state).empty());

  // All three reasons are set at once, so the positions in the list show the stacking order. No
  // outcome is set, which the pending card needs, as the results below show.
  state.pausedByLifecycle = true;
  state.infoOpen = true;
  state.pendingRewardLevel = 3;
  auto cards = zezozorOverlays(state);
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].title, "PAUSED");
  EXPECT_EQ(cards[0].paragraphs, std::vector<std::string>{"THE FIRE IS FROZEN"});
  EXPECT_EQ(cards[0].accessibilityLabel, "Zezozor paused");
  EXPECT_EQ(cards[1].title, "INTRODUCING ZEZOZOR");
  EXPECT_EQ(cards[1].paragraphs.size(), 3u);
  EXPECT_EQ(cards[1].button, "BACK TO THE FIRE");
  EXPECT_EQ(cards[1].icon, ZezozorOverlayIcon::play);
  EXPECT_EQ(cards[2].title, "RINGS PENDING");
  EXPECT_EQ(cards[2].paragraphs.front(), "10,000 RINGS PENDING • TAP RETRY");
  EXPECT_EQ(cards[2].button, "RETRY REWARD");
  EXPECT_TRUE(cards[2].buttonEnabled);

  // The state is reset so that only the pending card is left. While the reward is in flight its
  // button is disabled and the given status replaces the default message.
  state = {};
  state.pendingRewardLevel = 3;
  state.rewardInFlight = true;
  state.rewardStatus = "BANKING 10,000 RINGS…";
  cards = zezozorOverlays(state);
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].button, "BANKING…");
  EXPECT_FALSE(cards[0].buttonEnabled);
  EXPECT_EQ(cards[0].paragraphs.front(), "BANKING 10,000 RINGS…");

  struct Result {
    ZezozorOutcome outcome;
    int level, highest;
    std::optional<int> pending;
    bool inFlight;
    std::optional<std::string> status;
    const char *title, *message, *button;
    ZezozorOverlayIcon icon;
    bool golden;
    const char* label;
  };
  // A win offers the next level when a higher one is open, as with level 4 and highest 5. At level
  // 100 there is none, so the card offers a replay, and a loss does so even with highest 9. A
  // pending reward takes over the button text but leaves the icon as it was. Without a status the
  // message falls back to one that fits the outcome.
  const Result results[] = {
      {ZezozorOutcome::won, 4, 5, {}, false, "+10,000 RINGS SAVED", "BILLIONS SAVED", "+10,000 RINGS SAVED",
       "NEXT LEVEL", ZezozorOverlayIcon::forward, true, "Zezozor won"},
      {ZezozorOutcome::won, 100, 100, {}, false, {}, "TREASURY SAVED", "LEVEL COMPLETE", "TRY AGAIN",
       ZezozorOverlayIcon::replay, true, "Zezozor won"},
      {ZezozorOutcome::won, 4, 5, 4, true, {}, "BILLIONS SAVED", "BANKING 10,000 RINGS…", "BANKING…",
       ZezozorOverlayIcon::forward, true, "Zezozor won"},
      {ZezozorOutcome::won, 4, 5, 4, false, "SIGN IN TO CLAIM 10,000 RINGS • TAP RETRY", "BILLIONS SAVED",
       "SIGN IN TO CLAIM 10,000 RINGS • TAP RETRY", "RETRY REWARD", ZezozorOverlayIcon::forward, true, "Zezozor won"},
      {ZezozorOutcome::lost, 4, 9, {}, false, {}, "CASH COOKED", "ZEZOZOR DOES NOT LIKE LOSING", "TRY AGAIN",
       ZezozorOverlayIcon::replay, false, "Zezozor lost"},
  };
  for (const Result& r : results) {
    // A fresh state for each row keeps a pending level or status from reaching the next one.
    ZezozorOverlayState s;
    s.outcome = r.outcome;
    s.level = r.level;
    s.highestLevel = r.highest;
    s.pendingRewardLevel = r.pending;
    s.rewardInFlight = r.inFlight;
    s.rewardStatus = r.status;
    cards = zezozorOverlays(s);
    ASSERT_EQ(cards.size(), 1u) << "no pending card once the level ended";
    EXPECT_EQ(cards[0].title, r.title);
    EXPECT_EQ(cards[0].paragraphs.front(), r.message) << r.title;
    EXPECT_EQ(cards[0].button, r.button) << r.title;
    EXPECT_EQ(cards[0].icon, r.icon) << r.button;
    EXPECT_EQ(cards[0].golden, r.golden) << r.title;
    EXPECT_EQ(cards[0].accessibilityLabel, r.label);
  }
}

}  // namespace
}  // namespace diro::games
