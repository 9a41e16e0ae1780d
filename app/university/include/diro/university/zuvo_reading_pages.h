#pragma once

// A course reading's text as the text reader shows it: cut into pages at its form feeds, or
// into pieces of at most 6,500 characters (UTF-16 code units) that end at a blank line or a
// line end where there is one in the second half of the piece. And the keys under which the
// reader keeps a reading's place.
//
//   std::vector<std::string> pages = zuvoPaginate(text);   // at least one page
//   preferences.setInt(zuvoReaderPageKey(reading.id), 3);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::university {

inline constexpr int kZuvoPageLength = 6500;

// The pages of `text`; "Material is empty." alone for a text without anything but white space.
std::vector<std::string> zuvoPaginate(std::string_view text);

// A tool's output (pdftotext's, the document script's) as the reader takes it: UTF-8 with
// every malformed sequence and every NUL replaced by U+FFFD.
std::string zuvoToolText(std::string_view output);

// The page shown ("zuvo_reader_page_"), the bookmarked pages ("zuvo_bookmarks_") and the
// listening place in whole seconds ("zuvo_audio_seconds_") of a reading.
std::string zuvoReaderPageKey(const std::string& readingId);
std::string zuvoBookmarksKey(const std::string& readingId);
std::string zuvoAudioSecondsKey(const std::string& readingId);

// The whole text, without white space at its ends, read as a decimal integer; none for anything
// else.
std::optional<long long> zuvoDecimal(std::string_view text);

// Saved indices read back: the decimal texts within 0 to count - 1, each once, ascending.
std::vector<int> zuvoSavedIndices(const std::vector<std::string>& saved, int count);

}  // namespace diro::university
