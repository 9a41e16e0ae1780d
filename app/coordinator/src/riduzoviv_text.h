#pragma once

// Text rules of the coordinator's checks: blank means only Unicode white space (and the
// byte-order mark), lengths count UTF-16 code units (as the coordinator counts them), and
// contributions are cut into pieces of whole code points. Trimming, blankness, lower case,
// splitting and lengths are the platform's (diroTrimSpaceAndMark, diroIsBlank,
// diroLowerCased, diroSplitAtSpaceAndMark, utf16Length); white space here is the same.

#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>

#include <string>
#include <string_view>
#include <vector>

namespace diro::coordinator::detail {

bool containsWhiteSpace(std::string_view text);
// ^[A-Za-z0-9_-]+$
bool isPlainId(std::string_view text);
// `text` as pieces of at most `codePoints` code points, in order (none for an empty text).
std::vector<std::string> codePointPieces(std::string_view text, std::size_t codePoints);
// Every run of white space as one space.
std::string collapseWhiteSpace(std::string_view text);
std::u32string codePointsOf(std::string_view text);
std::string utf8Of(std::u32string_view codePoints);
// Whether `a` sorts before `b` by UTF-16 code units.
bool utf16Less(std::string_view a, std::string_view b);

}  // namespace diro::coordinator::detail
