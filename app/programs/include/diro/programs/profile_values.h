#pragma once

// How the profile program reads the shared profile document ("users/" + the user id): the four
// texts its fields edit, and the four temple statistics it shows.
//
// A load puts a document's text into a field only while the field still holds what the last
// load put there, so what the user edited meanwhile survives a refresh.

#include <diro/platform/json.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace diro::programs {

inline constexpr const char* kDiroProfileNotAvailable = "Not available";

// The document keys of the four fields, in the order the page shows them: name, temple name,
// public handle, about text.
inline constexpr std::array<std::string_view, 4> kDiroProfileTextKeys{"displayName", "templeName", "handle",
                                                                      "aboutMe"};
using DiroProfileTexts = std::array<std::string, 4>;

// Takes a loaded document into `fields`, key by key in the order above: a field that still
// holds its `lastLoaded` text (empty before the first load) takes the document's text (empty
// when the key is absent), an edited one keeps the edit; either way the document's text becomes
// the last loaded one. Throws FormatError when the document is not an object, or at the first
// key whose value is present but not a text (the keys before it are taken already).
void diroTakeLoadedProfile(const platform::Json& document, DiroProfileTexts& fields, DiroProfileTexts& lastLoaded);

// A finite number as the page shows it: an integer as its digits, a real number in its shortest
// form with at least one fractional digit ("2.0", "36.6"). Nothing for anything else.
std::optional<std::string> diroProfileNumberText(const platform::Json& value);

// The figure of a stat tile ("ringCount", "rewardLevel", "altarLevel"): the reward stats' entry
// when they hold the key, else the last loaded document's; "Not available" unless it is a
// finite number. Either may be null (not given, not loaded yet).
std::string diroProfileStatText(const platform::Json* rewardStats, const platform::Json* document,
                                std::string_view key);

// Today's active time: whole hours (not limited to 23), minutes and seconds, as in
// "1:02:05 used today"; a negative count reads as 0.
std::string diroActiveTimeText(std::int64_t milliseconds);

// The temperature tile: "templeTemperature" as a stat; without a number there, today's active
// time when it is known; else "Not available".
std::string diroProfileTemperatureText(const platform::Json* rewardStats, const platform::Json* document,
                                       std::optional<std::int64_t> activeMilliseconds);

}  // namespace diro::programs
