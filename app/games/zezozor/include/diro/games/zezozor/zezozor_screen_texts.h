#pragma once

// What the Zezozor screen says: the status line, the combo banner, the controls' accessibility
// labels and the four overlays (pause, story, pending reward, result) with their titles,
// messages and buttons, all derived from the engine's snapshot and the screen's state.

#include <diro/games/zezozor/zezozor_engine.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::games {

// `value` with one decimal ("9.9").
std::string zezozorOneDecimal(double value);
// Water to the nearest integer percent, 0..100.
int zezozorWaterPercent(const ZezozorSnapshot& state);
// ⌊100·progress⌋.
int zezozorSafePercent(const ZezozorSnapshot& state);

std::string zezozorStatusText(const ZezozorSnapshot& state);
std::string zezozorStatusSemantics(const ZezozorSnapshot& state);

struct ZezozorComboBanner {
  bool shown = false;
  std::string text;
  std::string semantics;
  double fontSize = 10;     // points
  bool milestone = false;   // a milestone pulse shows: larger, glowing, wider spacing
  bool snow = false;        // icy rather than orange and gold
};
ZezozorComboBanner zezozorComboBanner(const ZezozorSnapshot& state);

// The controls' accessibility texts.
std::string zezozorWellLabel(const ZezozorSnapshot& state);
bool zezozorWellEnabled(const ZezozorSnapshot& state);
// The aim in whole degrees, 0..360.
int zezozorAimDegrees(const ZezozorSnapshot& state);
std::string zezozorAimValue(int degrees);           // "<d> degrees"
std::string zezozorAimIncreasedValue(int degrees);  // (d + 10) mod 360
std::string zezozorAimDecreasedValue(int degrees);  // (d + 350) mod 360
bool zezozorSpitEnabled(const ZezozorSnapshot& state);
std::string zezozorSpitLabel(const ZezozorSnapshot& state);
std::string zezozorSpitHint(const ZezozorSnapshot& state);

// The screen's state that the overlays read.
struct ZezozorOverlayState {
  bool pausedByLifecycle = false;
  bool infoOpen = false;
  std::optional<int> pendingRewardLevel;
  bool rewardInFlight = false;
  std::optional<std::string> rewardStatus;
  int level = 1;
  int highestLevel = 1;
  ZezozorOutcome outcome = ZezozorOutcome::playing;
};

enum class ZezozorOverlayKind { pause, story, pendingReward, result };
enum class ZezozorOverlayAction { resume, closeStory, retryReward, nextLevel, tryAgain, banking };
enum class ZezozorOverlayIcon { replay, play, forward };

struct ZezozorOverlayCard {
  ZezozorOverlayKind kind = ZezozorOverlayKind::pause;
  std::string title;
  // One paragraph, or three on the story card (the last in gold).
  std::vector<std::string> paragraphs;
  std::string button;
  ZezozorOverlayAction action = ZezozorOverlayAction::resume;
  bool buttonEnabled = true;
  ZezozorOverlayIcon icon = ZezozorOverlayIcon::forward;
  std::string accessibilityLabel;
  // A card whose title contains "SAVED" is golden, else cyan.
  bool golden = false;
};

struct ZezozorOverlaySentences {
  static constexpr const char* kBanking = "BANKING 10,000 RINGS…";
  static constexpr const char* kSaved = "+10,000 RINGS SAVED";
  static constexpr const char* kAlreadySaved = "REWARD ALREADY SAVED";
  static constexpr const char* kSignInToClaim = "SIGN IN TO CLAIM 10,000 RINGS • TAP RETRY";
  static constexpr const char* kPending = "10,000 RINGS PENDING • TAP RETRY";
};

// The overlays shown, bottom to top.
std::vector<ZezozorOverlayCard> zezozorOverlays(const ZezozorOverlayState& state);

}  // namespace diro::games
