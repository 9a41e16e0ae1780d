/*
 * Produces the texts of the System Sounds page. Adapter messages and diagnostic codes pass through
 * filters that substitute fixed wording for what should not be shown, and diagnosticsLines
 * combines the filtered codes with formatted sizes, states and dates from one snapshot. Nothing
 * here changes the sound engine or its settings.
 */
#include <diro/programs/system_sounds_text.h>

#include <diro/programs/canonical_values.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace diro::programs {
namespace {

using sound::DiroOsSoundTheme;

std::string lower(std::string_view text) {
  std::string out(text);
  // Taking unsigned char matters: std::tolower is undefined for negative values, which a plain
  // char may hold for bytes above 127.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The result points into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text) {
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// Characters, not bytes: a sentence with accents is as long as it reads.
std::size_t characterCount(std::string_view text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the two bytes 0xC3 0xA9
  // count as one character.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string megabytes(std::int64_t bytes) {
  char text[32];
  // Uses decimal megabytes: 1,240,000 bytes gives 1.2.
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1'000'000.0);
  return text;
}

const char* readiness(bool ready) { return ready ? "ready" : "not ready"; }

}  // namespace

const std::array<DiroSystemSoundsThemeInfo, 5>& systemSoundsThemes() {
  // Built once on the first call, so the returned reference stays valid for later callers.
  static const std::array<DiroSystemSoundsThemeInfo, 5> themes{{
      {DiroOsSoundTheme::awake, "Diamond-bright, precise cues with a clean, confident edge.", 0xFF58D9FF, 0xFF1573A8},
      {DiroOsSoundTheme::lucid, "Glass-smooth tones with fluid motion and quiet depth.", 0xFFB79BFF, 0xFF6048AF},
      {DiroOsSoundTheme::dreaming, "Soft prism textures with a spacious, gentle finish.", 0xFFFF9ED8, 0xFF7E4E9F},
      {DiroOsSoundTheme::smooth, "Short, restrained navigation tones.", 0xFF9BDDD0, 0xFF287D75},
      {DiroOsSoundTheme::luminous, "A flowing arrangement of navigation tones.", 0xFFFFE4AB, 0xFF9A7430},
  }};
  return themes;
}

// Returns the trimmed message only if it passes every test below; a failing message is replaced
// whole, never cut or cleaned.
std::string safeAdapterMessage(const std::optional<std::string>& message, const std::string& fallback) {
  if (!message) return fallback;
  const std::string_view text = trimmed(*message);
  // Length is measured after trimming, and a text exactly at the limit still passes.
  if (text.empty() || characterCount(text) > kSafeAdapterMessageLength) return fallback;
  // One slash is enough to refuse the message, so ordinary wording such as "on/off" also yields
  // the fallback.
  if (text.find_first_of("\n\r/\\") != std::string_view::npos) return fallback;
  const std::string folded = lower(text);
  // Only a message that is this word alone is refused; "Sound ready" passes.
  if (folded == "ready") return fallback;
  for (const char* unsafe : {"file:", "exception", "stack trace", "filesystem"}) {
    if (folded.find(unsafe) != std::string::npos) return fallback;
  }
  return std::string(text);
}

std::optional<std::string> safeDiagnosticCode(const std::optional<std::string>& code) {
  if (!code) return std::nullopt;
  // A missing code stays missing so that callers can choose their own word for it, while an unsafe
  // one becomes "unavailable".
  return sound::isSafeDiagnosticCode(*code) ? *code : std::string("unavailable");
}

std::string formatBytes(std::int64_t bytes) {
  const bool negative = bytes < 0;
  std::string digits = std::to_string(negative ? -bytes : bytes);
  // Works from the right so that positions still to be visited do not shift: 1234567 becomes
  // 1234,567 and then 1,234,567. Three digits or fewer get no comma. The sign is kept out so that
  // it is not counted as a digit.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return negative ? "-" + digits : digits;
}

// All four conditions must hold; a volume of 0 counts as silent even with both switches on.
bool canPlayDiagnosticSounds(const sound::DiroOsSoundSettingsState& settings) {
  return settings.effectsEnabled && settings.systemSoundsEnabled && settings.volume > 0 && !settings.quietMode;
}

std::optional<sound::DiroOsSoundDiagnosticsSnapshot> diagnosticsWithSettings(
    const std::optional<sound::DiroOsSoundDiagnosticsSnapshot>& snapshot, const sound::DiroOsSoundSettingsState& settings) {
  // Settings alone do not make a snapshot, so none stays none.
  if (!snapshot) return std::nullopt;
  sound::DiroOsSoundDiagnosticsSnapshot updated = *snapshot;
  // The theme is held twice in a snapshot, and both places must change together.
  updated.activeTheme = settings.theme;
  updated.settings = settings;
  return updated;
}

DiroSystemSoundsDiagnosticsLines diagnosticsLines(const sound::DiroOsSoundDiagnosticsSnapshot& snapshot,
                                                  bool testRunning) {
  DiroSystemSoundsDiagnosticsLines lines;
  // A package over the limit shows 0 bytes remaining, not a negative figure.
  const std::int64_t remaining = std::max<std::int64_t>(0, kSystemSoundsPackageLimit - snapshot.packagedBytes);
  lines.size = formatBytes(snapshot.packagedBytes) + " bytes (" + megabytes(snapshot.packagedBytes) + " MB) · " +
               formatBytes(kSystemSoundsPackageLimit) + "-byte limit · " + formatBytes(remaining) +
               " bytes remaining (" + megabytes(remaining) + " MB)";
  lines.manifest = "Theme " + std::string(sound::themeLabel(snapshot.activeTheme)) + " · manifest v" +
                   std::to_string(snapshot.manifestVersion) + " · " + std::to_string(snapshot.themeCount) +
                   " themes · " + std::to_string(snapshot.eventCount) + " events · " +
                   std::to_string(snapshot.assetCount) + " assets";
  lines.assets = std::string("Asset root the installed application's sound bundle · resolver ready · backend ") +
                 readiness(snapshot.playbackBackendReady) + " · filtered sink " +
                 readiness(snapshot.verifiedFilteredSink);
  lines.suppression = std::string("Call suppression ") + (snapshot.callSuppressed ? "active" : "clear") +
                      " · pending " + std::to_string(snapshot.pendingCount) + " · engine " +
                      (snapshot.disposed ? "disposed" : "ready");
  // The caller's flag counts too, so a snapshot taken before the test began does not hide that it
  // is running.
  if (snapshot.essentialTestRunning || testRunning) {
    lines.essentialTest = "Essential test running";
  } else {
    lines.essentialTest = "Essential test " + safeDiagnosticCode(snapshot.essentialTestResult).value_or("idle");
  }
  if (snapshot.lastSuccess) {
    lines.lastSuccess = "Last success: " + std::string(sound::wireName(snapshot.lastSuccess->event)) + " · " +
                        canonicalDate(snapshot.lastSuccess->time);
  }
  // Walks backwards, so the last entries of the list come first, and stops after kShownFailures.
  for (auto failure = snapshot.failures.rbegin();
       failure != snapshot.failures.rend() && lines.failures.size() < kShownFailures; ++failure) {
    // The engine keeps safe codes only; a code that is not one is still never shown.
    const std::string code = safeDiagnosticCode(failure->code).value_or("unavailable");
    const std::string event = failure->event ? std::string(sound::wireName(*failure->event)) : "general";
    lines.failures.push_back("• " + code + " · " + event + " · " + canonicalDate(failure->time));
  }
  return lines;
}

}  // namespace diro::programs
