#pragma once

// Places to wrap in a text that has none for a long stretch: a résumé's text taken from a PDF,
// a pasted address or key. Pango wraps such a run by characters in time that grows with the
// square of its length (a run of 8,000 characters in a 360-pixel label: about a quarter of a
// second here, seconds on the phone), and a wrapping label lays its text out several times
// for one frame.
//
// withLineBreaks(text) gives the text with a zero-width space (U+200B, which shows nothing)
// after every 16 characters (grapheme clusters, never inside one) of each run longer than 64
// characters that offers no line break; every other run, and a text without such a run, comes
// back unchanged. A run then wraps at those places, as fast as words do.

#include <string>
#include <string_view>

namespace diro::ui {

inline constexpr int kLongestUnbrokenRun = 64;
inline constexpr int kUnbrokenRunPiece = 16;

std::string withLineBreaks(std::string_view text);

}  // namespace diro::ui
