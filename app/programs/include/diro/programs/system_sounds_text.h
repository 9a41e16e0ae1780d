#pragma once

// What the System Sounds page shows of the OS sound engine, free of the toolkit: the themes it
// offers, which adapter sentences and diagnostic codes may reach the user, and the lines of the
// redacted diagnostics card. File paths, exception texts and multi-line texts never get
// through: a sentence that looks like one is replaced by the page's own.

#include <diro/sound/os_sound_diagnostics.h>
#include <diro/sound/os_sound_settings.h>
#include <diro/sound/os_sound_theme.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::programs {

struct DiroSystemSoundsThemeInfo {
  sound::DiroOsSoundTheme theme;
  std::string_view description;
  // Opaque RGB as 0xAARRGGBB: the swatch's light and dark ends.
  std::uint32_t light;
  std::uint32_t dark;
};

// The five themes in the order the page shows them.
const std::array<DiroSystemSoundsThemeInfo, 5>& systemSoundsThemes();

// The sound package's size limit that the card measures against.
inline constexpr std::int64_t kSystemSoundsPackageLimit = 200'000'000;
// The longest adapter sentence shown.
inline constexpr std::size_t kSafeAdapterMessageLength = 180;
// How many failures the card lists.
inline constexpr std::size_t kShownFailures = 20;

// The trimmed message, or `fallback` when it is empty, "ready" in any case, longer than 180
// characters, spans lines, holds "/" or "\", or mentions "file:", "exception", "stack trace"
// or "filesystem" in any case.
std::string safeAdapterMessage(const std::optional<std::string>& message, const std::string& fallback);
// A code matching ^[a-z][a-z0-9_]{0,63}$ as it is, any other "unavailable", none as none.
std::optional<std::string> safeDiagnosticCode(const std::optional<std::string>& code);
// The decimal digits in groups of three: 200000000 gives "200,000,000".
std::string formatBytes(std::int64_t bytes);

// Whether the engine would play diagnostic cues: effects and the System group on, a volume
// above 0 and quiet mode off.
bool canPlayDiagnosticSounds(const sound::DiroOsSoundSettingsState& settings);
// The snapshot with these settings (and their theme as the active one); none stays none.
std::optional<sound::DiroOsSoundDiagnosticsSnapshot> diagnosticsWithSettings(
    const std::optional<sound::DiroOsSoundDiagnosticsSnapshot>& snapshot, const sound::DiroOsSoundSettingsState& settings);

// The card's lines for a snapshot, in the card's order.
struct DiroSystemSoundsDiagnosticsLines {
  std::string size;
  std::string manifest;
  std::string assets;
  std::string suppression;
  std::string essentialTest;
  std::optional<std::string> lastSuccess;
  // Newest first, at most 20.
  std::vector<std::string> failures;
};
// `testRunning`: the page's own test is running. Times read on the local clock.
DiroSystemSoundsDiagnosticsLines diagnosticsLines(const sound::DiroOsSoundDiagnosticsSnapshot& snapshot,
                                                  bool testRunning);

}  // namespace diro::programs
