#pragma once

// Small text helpers shared by many pages.

#include <string>
#include <string_view>
#include <vector>

namespace diro::platform {

// The text without white space (in the Unicode sense, as g_unichar_isspace has it) at either
// end; a byte that starts no valid character is kept. The byte-order mark is not white space
// here; see diroTrimSpaceAndMark.
std::string diroTrimmedText(std::string_view text);

// Texts people type and services send, where an invisible byte-order mark is as empty as a
// space: white space is what g_unichar_isspace counts (tab, line feed, form feed, carriage
// return, space, the Unicode space, line and paragraph separators) and U+FEFF. A byte that
// starts no valid character is never white space and is kept.
bool diroIsSpaceOrMark(char32_t c);
// `text` without such white space at either end.
std::string_view diroTrimSpaceAndMark(std::string_view text);
// Whether `text` is empty or only such white space.
bool diroIsBlank(std::string_view text);
// The pieces between runs of such white space, in order (none for a blank text).
std::vector<std::string> diroSplitAtSpaceAndMark(std::string_view text);
// Lower case as Unicode defines it, by GLib's tables (g_utf8_strdown).
std::string diroLowerCased(std::string_view text);
// The text before the first "#", or the whole text.
std::string diroFirstSegment(std::string_view text);
// The text after the last `delimiter` (one or more characters), or the whole text.
std::string diroLastSegment(std::string_view text, std::string_view delimiter);
// Whether the name ends in a playable video extension (mp4, webm, mkv, mov, m4v, avi, mpeg,
// mpg, 3gp, wmv; any case). A bare name equal to an extension counts.
bool diroCanRenderVideo(std::string_view name);

// `text` as a URI component: every byte but ASCII letters, digits and "-._~!*'()" as an
// upper-case %XX (UTF-8 byte by byte, a NUL too), as the web's component encoders write it.
std::string diroUriComponent(std::string_view text);
// The same keeping only ASCII letters, digits and "-._~" (RFC 3986's unreserved characters).
std::string diroUriStrictComponent(std::string_view text);

// "631"; FormatError "Enter a three-digit U.S. area code (optional leading 1)." otherwise.
std::string normalizeUsAreaCode(std::string_view text);
// "+1" and ten digits, "*86" unchanged; FormatError "Enter a valid 10-digit U.S. phone
// number." otherwise.
std::string normalizeUsCallNumber(std::string_view text);

}  // namespace diro::platform
