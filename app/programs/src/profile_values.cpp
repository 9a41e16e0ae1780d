/*
 * Turns profile JSON into editable texts and stat lines. Loading merges a document into the fields
 * without overwriting edits, while the stat functions look in the reward stats first, then the
 * document, and fall back to other text when no usable number is found.
 */
#include <diro/programs/profile_values.h>

#include <diro/platform/errors.h>

#include <cmath>
#include <cstdio>

namespace diro::programs {
namespace {

// The entry of `key`: in the reward stats when they hold it, else in the document.
const platform::Json* statEntry(const platform::Json* rewardStats, const platform::Json* document,
                                std::string_view key) {
  const std::string name(key);
  for (const platform::Json* source : {rewardStats, document}) {
    if (source && source->is_object()) {
      // The first source holding the key wins whatever the value's type, so a null in the reward
      // stats hides a number in the document.
      if (auto it = source->find(name); it != source->end()) return &*it;
    }
  }
  return nullptr;
}

}  // namespace

void diroTakeLoadedProfile(const platform::Json& document, DiroProfileTexts& fields, DiroProfileTexts& lastLoaded) {
  if (!document.is_object()) throw FormatError("The profile document is not an object.");
  for (std::size_t i = 0; i < kDiroProfileTextKeys.size(); ++i) {
    // A key missing from the document loads as an empty text.
    std::string loaded;
    if (auto it = document.find(std::string(kDiroProfileTextKeys[i])); it != document.end()) {
      if (!it->is_string()) {
        throw FormatError("The profile's " + std::string(kDiroProfileTextKeys[i]) + " is not a text.");
      }
      loaded = it->get<std::string>();
    }
    // A field is replaced only if it still equals what was last loaded. With last "a", field "b"
    // and loaded "c", the field stays "b" and last becomes "c". The comparison must come before
    // lastLoaded is overwritten, and the copy before the move.
    if (fields[i] == lastLoaded[i]) fields[i] = loaded;
    lastLoaded[i] = std::move(loaded);
  }
}

std::optional<std::string> diroProfileNumberText(const platform::Json& value) {
  if (value.is_number_integer()) return value.dump();
  if (!value.is_number_float()) return std::nullopt;
  // JSON has no form for infinity or NaN, so these count as no number.
  if (!std::isfinite(value.get<double>())) return std::nullopt;
  // The writer's shortest form that reads back as the same number keeps ".0" on whole values.
  return value.dump();
}

std::string diroProfileStatText(const platform::Json* rewardStats, const platform::Json* document,
                                std::string_view key) {
  const platform::Json* entry = statEntry(rewardStats, document, key);
  std::optional<std::string> text = entry ? diroProfileNumberText(*entry) : std::nullopt;
  return text.value_or(kDiroProfileNotAvailable);
}

std::string diroActiveTimeText(std::int64_t milliseconds) {
  const std::int64_t count = milliseconds < 0 ? 0 : milliseconds;
  const std::int64_t seconds = count / 1000;
  char text[64];
  // Hours are not wrapped at a day: 3,725,000 ms gives 1:02:05, and 90,000,000 ms gives 25:00:00.
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld used today", static_cast<long long>(count / 3'600'000),
                static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
  return text;
}

std::string diroProfileTemperatureText(const platform::Json* rewardStats, const platform::Json* document,
                                       std::optional<std::int64_t> activeMilliseconds) {
  if (const platform::Json* entry = statEntry(rewardStats, document, "templeTemperature")) {
    // An entry that is not a usable number falls through to the active time instead of ending the
    // search.
    if (std::optional<std::string> text = diroProfileNumberText(*entry)) return *text;
  }
  if (activeMilliseconds) return diroActiveTimeText(*activeMilliseconds);
  return kDiroProfileNotAvailable;
}

}  // namespace diro::programs
