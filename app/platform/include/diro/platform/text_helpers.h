#pragma once

// Small text helpers shared by many pages.

#include <string>
#include <string_view>

namespace diro::platform {

// The text without white space (in the Unicode sense) at either end.
std::string diroTrimmedText(std::string_view text);
// The text before the first "#", or the whole text.
std::string diroFirstSegment(std::string_view text);
// The text after the last `delimiter` (one or more characters), or the whole text.
std::string diroLastSegment(std::string_view text, std::string_view delimiter);
// Whether the name ends in a playable video extension (mp4, webm, mkv, mov, m4v, avi, mpeg,
// mpg, 3gp, wmv; any case). A bare name equal to an extension counts.
bool diroCanRenderVideo(std::string_view name);

// "631"; FormatError "Enter a three-digit U.S. area code (optional leading 1)." otherwise.
std::string normalizeUsAreaCode(std::string_view text);
// "+1" and ten digits, "*86" unchanged; FormatError "Enter a valid 10-digit U.S. phone
// number." otherwise.
std::string normalizeUsCallNumber(std::string_view text);

}  // namespace diro::platform
