/*
 * Turns game state into the words, percentages and overlay cards of the screen, without changing
 * that state. The status, combo and button functions read an engine snapshot and return the first
 * case that matches, so the order of their tests decides what the player sees and hears.
 * zezozorOverlays() works from a separate overlay state and builds its cards through card(), which
 * derives icon, colour flag and enabled state from the arguments.
 */
#include <diro/games/zezozor/zezozor_screen_texts.h>

#include <diro/games/zezozor/zezozor_aim.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace diro::games {
namespace {

using Sentences = ZezozorOverlaySentences;

std::string degrees(int value) { return std::to_string(value) + " degrees"; }

// Adjacent literals join into one string, so the commas alone separate paragraphs.
// zezozorOverlays() reads the entries by index, 0 to 2.
const char* kStoryParagraphs[] = {
    "Zezozor is the orb engineered by life itself to spit. His enormous, powerful mouth can launch almost "
    "anything at massive speed\u2014even a bullet faster than a gun could propel it. Spitting is not a trick. It is "
    "his superpower.",
    "A fire is raging inside a bank where billions and billions and billions of dollars are trapped. Protect the "
    "exact ZizaVori billion-dollar reserve for one complete orbit. A well stands nearby. Zezozor fills his mouth "
    "with its water, circles the bank, and aims every shot toward the flames.",
    "MOVE THE MOUSE anywhere in the arena to aim; the dial and direction arrow follow. Press SPACE or TAP SPIT for "
    "one shot; hold for spray. HOLD WELL to refill. Chain hits for 3, 5, 10, 15, 20, and 25-hit combos. Ten clean "
    "hits unleash 10 seconds of SNOW MODE. Save the billions to earn 10 seconds of AUTO, then hold SPIT to unleash "
    "it.",
};

// The look follows the wording: a title containing SAVED makes the card golden, and the button
// text TRY AGAIN selects the replay icon. Rewording either one changes more than the text.
ZezozorOverlayCard card(ZezozorOverlayKind kind, std::string title, std::vector<std::string> paragraphs,
                        std::string button, ZezozorOverlayAction action, std::string accessibilityLabel) {
  ZezozorOverlayCard result;
  result.kind = kind;
  // Has to read the title before the next line moves it away. The icon choice likewise comes
  // before button is moved.
  result.golden = title.find("SAVED") != std::string::npos;
  result.title = std::move(title);
  result.paragraphs = std::move(paragraphs);
  result.icon = button == "TRY AGAIN"                 ? ZezozorOverlayIcon::replay
                : kind == ZezozorOverlayKind::story ? ZezozorOverlayIcon::play
                                                      : ZezozorOverlayIcon::forward;
  result.button = std::move(button);
  result.action = action;
  result.buttonEnabled = action != ZezozorOverlayAction::banking;
  result.accessibilityLabel = std::move(accessibilityLabel);
  return result;
}

}  // namespace

// One decimal is rounded, not cut, so 9.96 reads "10.0". A number too long for the buffer is
// truncated by snprintf.
std::string zezozorOneDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", zezozorFiniteOr(value));
  return text;
}

// Rounds to the nearest percent, so water of 0.4 shows 0 although zezozorSpitEnabled() still
// counts it as water.
int zezozorWaterPercent(const ZezozorSnapshot& state) {
  return static_cast<int>(std::clamp(std::round(zezozorFiniteOr(state.water)), 0.0, 100.0));
}

// Rounds down so that 100 appears only at full progress: 0.999 gives 99.
int zezozorSafePercent(const ZezozorSnapshot& state) {
  return static_cast<int>(std::floor(100 * std::clamp(zezozorFiniteOr(state.progress), 0.0, 1.0)));
}

namespace {

// Keeps the displayed text and its spoken form in one row, so both come from the same case.
struct StatusLine {
  std::string text;
  std::string semantics;
};

// The first matching row of the status table.
StatusLine statusLine(const ZezozorSnapshot& state) {
  if (state.refilling) return {"REFILLING • AIM LOCKED", "Refilling, aim locked"};
  if (state.automatic) {
    const std::string seconds = zezozorOneDecimal(state.automaticSeconds);
    return {"AUTOMATIC • " + seconds + "s LEFT", "Automatic spray, " + seconds + " seconds remaining"};
  }
  // Comes after the automatic case because automatic spray sets firing too, and its remaining
  // seconds would otherwise not be shown.
  if (state.firing) return {"FIRING • AIM FOR THE FLAMES", "Firing water at the flames"};
  // An empty tank also satisfies the low-water test further down, so it has to be caught first.
  if (state.water <= 0) return {"OUT OF WATER • HOLD WELL", "Dry, hold well to refill"};
  if (state.sputter > 0) return {"SPUTTER! • WATER CRITICALLY LOW", "Sputtering, water critically low"};
  if (state.water <= 25) return {"LOW WATER • HOLD WELL TO REFILL", "Low water, hold well to refill"};
  // Low water hides this row: with 20 water and 5 automatic seconds the line still asks for a
  // refill.
  if (state.automaticSeconds > 0) return {"TAP SPIT • HOLD FOR AUTO", "Automatic spray ready"};
  return {"MOUSE AIM • SPACE SPIT", "Ready to spit"};
}

}  // namespace

std::string zezozorStatusText(const ZezozorSnapshot& state) { return statusLine(state).text; }

std::string zezozorStatusSemantics(const ZezozorSnapshot& state) { return statusLine(state).semantics; }

ZezozorComboBanner zezozorComboBanner(const ZezozorSnapshot& state) {
  ZezozorComboBanner banner;
  // Without a running chain the default banner is returned, and snow mode is not shown either.
  if (state.comboHits <= 0) return banner;
  banner.shown = true;
  banner.snow = state.snowMode();
  banner.milestone = state.comboPulse > 0 && state.comboMilestone > 0;
  const std::string hits = std::to_string(state.comboHits);
  // Snow mode takes the wording even when a milestone is pulsing, while the font size below still
  // follows the milestone.
  if (banner.snow) {
    const std::string seconds = zezozorOneDecimal(state.snowSeconds);
    banner.text = "\u2744 SNOW MODE " + seconds + "s • " + hits + " HIT COMBO";
    banner.semantics = "Snow mode, " + seconds + " seconds remaining, " + hits + " hit combo";
  } else if (banner.milestone) {
    banner.text = hits + " HIT COMBO • ZEZOZOR IS HIM";
    banner.semantics = "Combo milestone " + std::to_string(state.comboMilestone) + ", " + hits + " hit combo";
  } else {
    banner.text = hits + " HIT COMBO";
    banner.semantics = hits + " hit combo";
  }
  // Milestone 3 gives 14.84, raised to 15; milestone 10 gives 16.8; milestone 25 gives 21, the
  // upper limit.
  banner.fontSize = banner.milestone ? std::clamp(14 + 0.28 * state.comboMilestone, 15.0, 21.0) : 10.0;
  return banner;
}

std::string zezozorWellLabel(const ZezozorSnapshot& state) {
  if (state.refilling) return "Refill, active";
  return "Refill, " + std::to_string(zezozorWaterPercent(state)) + " percent water";
}

bool zezozorWellEnabled(const ZezozorSnapshot& state) {
  return state.running && state.outcome == ZezozorOutcome::playing;
}

// The result can be 360 as well as 0: a normalised angle of 359.7 degrees rounds up and is not
// wrapped.
int zezozorAimDegrees(const ZezozorSnapshot& state) {
  const double value = std::round(zezozorNormalizedAngle(zezozorFiniteOr(state.aimAngle)) * 180 / M_PI);
  return static_cast<int>(std::clamp(value, 0.0, 360.0));
}

std::string zezozorAimValue(int value) { return degrees(value); }
std::string zezozorAimIncreasedValue(int value) { return degrees((value + 10) % 360); }
// Adding 350 turns back by 10 without a negative operand, for which % would give a negative
// result: 5 becomes 355.
std::string zezozorAimDecreasedValue(int value) { return degrees((value + 350) % 360); }

bool zezozorSpitEnabled(const ZezozorSnapshot& state) {
  return state.running && state.water > 0 && !state.refilling && state.outcome == ZezozorOutcome::playing;
}

std::string zezozorSpitLabel(const ZezozorSnapshot& state) {
  if (state.automatic) {
    return "Automatic spray, " + zezozorOneDecimal(state.automaticSeconds) + " seconds remaining";
  }
  if (state.refilling) return "Spit water, unavailable while refilling";
  if (state.water > 0) {
    return "Spit water, " + std::to_string(static_cast<int>(std::round(state.water))) + " percent available";
  }
  return "Spit water, dry";
}

std::string zezozorSpitHint(const ZezozorSnapshot& state) {
  // Holding is offered only if the button also works; automatic seconds alone are not enough while
  // refilling or dry.
  if (state.automaticSeconds > 0 && zezozorSpitEnabled(state)) {
    return "Space or tap to spit; hold for automatic spray";
  }
  return "Space or tap to spit";
}

// Cards are independent and can appear together, in the order pause, story, then pending reward or
// result. The last two exclude each other, so there are at most three. An empty list means nothing
// covers the game.
std::vector<ZezozorOverlayCard> zezozorOverlays(const ZezozorOverlayState& state) {
  using Kind = ZezozorOverlayKind;
  using Action = ZezozorOverlayAction;
  std::vector<ZezozorOverlayCard> cards;
  const bool playing = state.outcome == ZezozorOutcome::playing;
  if (state.pausedByLifecycle) {
    cards.push_back(card(Kind::pause, "PAUSED", {"THE FIRE IS FROZEN"}, "RESUME", Action::resume, "Zezozor paused"));
  }
  if (state.infoOpen) {
    cards.push_back(card(Kind::story, "INTRODUCING ZEZOZOR",
                         {kStoryParagraphs[0], kStoryParagraphs[1], kStoryParagraphs[2]}, "BACK TO THE FIRE",
                         Action::closeStory, ""));
  }
  // Limited to play in progress, because the result card offers the retry itself once the level
  // has ended.
  if (state.pendingRewardLevel && playing) {
    cards.push_back(card(Kind::pendingReward, "RINGS PENDING", {state.rewardStatus.value_or(Sentences::kPending)},
                         state.rewardInFlight ? "BANKING…" : "RETRY REWARD",
                         state.rewardInFlight ? Action::banking : Action::retryReward, "Zezozor reward pending"));
  }
  if (!playing) {
    const bool won = state.outcome == ZezozorOutcome::won;
    std::string title = won ? (state.level >= 100 ? "TREASURY SAVED" : "BILLIONS SAVED") : "CASH COOKED";
    // A loss hides any reward status. After a win, a stored status takes precedence over the
    // banking text.
    std::string message = !won                   ? "ZEZOZOR DOES NOT LIKE LOSING"
                          : state.rewardStatus   ? *state.rewardStatus
                          : state.rewardInFlight ? Sentences::kBanking
                                                 : "LEVEL COMPLETE";
    std::string button;
    Action action;
    // A running request is tested first, so its card offers no second retry. Both reward cases
    // also apply after a loss, when a reward from a win may still be pending.
    if (state.rewardInFlight) {
      button = "BANKING…";
      action = Action::banking;
    } else if (state.pendingRewardLevel) {
      button = "RETRY REWARD";
      action = Action::retryReward;
    } else if (won && state.level < state.highestLevel) {
      // Needs a higher level already unlocked: level 7 with highest level 8 moves on, while level
      // 100 with highest level 100 offers TRY AGAIN.
      button = "NEXT LEVEL";
      action = Action::nextLevel;
    } else {
      button = "TRY AGAIN";
      action = Action::tryAgain;
    }
    cards.push_back(card(Kind::result, std::move(title), {std::move(message)}, std::move(button), action,
                         won ? "Zezozor won" : "Zezozor lost"));
  }
  return cards;
}

}  // namespace diro::games
