/*
 * Splits reading text into pages, cleans tool output, and builds the keys and parses the numbers
 * saved for a reading. Pagination works on UTF-16 units, so page lengths are counted in those and
 * not in bytes. Form feeds in the text decide the pages when they give at least two; otherwise the
 * text is cut by length, with a preference for blank lines and line ends. Saved indices pass
 * through the same strict decimal parser that is offered to callers.
 */
#include <diro/university/zuvo_reading_pages.h>

#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <set>

namespace diro::university {
namespace {

constexpr int kShortestCut = kZuvoPageLength / 2;

bool isSpace(char16_t unit) { return platform::diroIsSpaceOrMark(unit); }

std::u16string_view trimmedStart(std::u16string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  return text;
}

std::u16string_view trimmed(std::u16string_view text) {
  text = trimmedStart(text);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The last place at or before `limit` where `pattern` begins.
std::size_t lastAtOrBefore(std::u16string_view text, std::u16string_view pattern, std::size_t limit) {
  return text.rfind(pattern, limit);
}

// Where the next page ends: a blank line, else a line end, in the second half of a full page;
// else the full page (never between the two halves of a surrogate pair).
std::size_t cutOf(std::u16string_view text) {
  // The text must be longer than a full page, as the loop in zuvoPaginate ensures; that keeps
  // text[cut - 1] in range and leaves something after the cut.
  const std::size_t limit = kZuvoPageLength;
  const std::size_t blankLine = lastAtOrBefore(text, u"\n\n", limit);
  if (blankLine != std::u16string_view::npos && blankLine >= kShortestCut) return blankLine;
  const std::size_t lineEnd = lastAtOrBefore(text, u"\n", limit);
  if (lineEnd != std::u16string_view::npos && lineEnd >= kShortestCut) return lineEnd;
  std::size_t cut = limit;
  // A high surrogate as the last unit would be parted from its low half, and neither page could
  // then encode the character, so the cut moves back by one.
  if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;
  return cut;
}

}  // namespace

std::vector<std::string> zuvoPaginate(std::string_view source) {
  std::u16string units = platform::toUtf16(source);
  std::u16string text;
  text.reserve(units.size());
  for (std::size_t at = 0; at < units.size(); ++at) {
    // Only a carriage return before a line feed is dropped: "\r\n\r\n" becomes "\n\n", which cutOf
    // can find as a blank line, while a lone "\r" stays.
    if (units[at] == u'\r' && at + 1 < units.size() && units[at + 1] == u'\n') continue;
    text.push_back(units[at]);
  }
  const std::u16string_view whole = trimmed(text);
  if (whole.empty()) return {"Material is empty."};

  std::vector<std::string> pages;
  std::size_t start = 0;
  // For "A\fB" the size is 3: the first piece ends at 1, the second starts at 2 and ends at 3, and
  // start becomes 4, which ends the loop.
  while (start <= whole.size()) {
    const std::size_t end = std::min(whole.find(u'\f', start), whole.size());
    const std::u16string_view piece = trimmed(whole.substr(start, end - start));
    if (!piece.empty()) pages.push_back(platform::fromUtf16(piece));
    start = end + 1;
  }
  if (pages.size() >= 2) return pages;

  // A single piece means that form feeds gave no real division, so the whole text is paged again
  // by length.
  pages.clear();
  std::u16string_view remaining = whole;
  while (remaining.size() > static_cast<std::size_t>(kZuvoPageLength)) {
    const std::size_t cut = cutOf(remaining);
    pages.push_back(platform::fromUtf16(trimmed(remaining.substr(0, cut))));
    // Dropping leading space here makes the next page start with visible text, so no page from
    // this loop is empty.
    remaining = trimmedStart(remaining.substr(cut));
  }
  if (!remaining.empty()) pages.push_back(platform::fromUtf16(remaining));
  return pages;
}

std::string zuvoToolText(std::string_view output) {
  // GLib returns a new string with invalid bytes replaced, which must be released with g_free
  // after it is copied.
  gchar* valid = g_utf8_make_valid(output.data(), static_cast<gssize>(output.size()));
  std::string text(valid);
  g_free(valid);
  return text;
}

std::string zuvoReaderPageKey(const std::string& readingId) { return "zuvo_reader_page_" + readingId; }
std::string zuvoBookmarksKey(const std::string& readingId) { return "zuvo_bookmarks_" + readingId; }
std::string zuvoAudioSecondsKey(const std::string& readingId) { return "zuvo_audio_seconds_" + readingId; }

std::optional<long long> zuvoDecimal(std::string_view source) {
  const std::string text = platform::diroTrimmedText(source);
  long long value = 0;
  const char* end = text.data() + text.size();
  auto [stop, failure] = std::from_chars(text.data(), end, value);
  // The whole trimmed text must be one number in range: "12" passes, while "12a", "+5" and an
  // overflowing value give no result.
  if (text.empty() || failure != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::vector<int> zuvoSavedIndices(const std::vector<std::string>& saved, int count) {
  // The set sorts and removes duplicates: "3", "1", "3", "x", "9" with a count of 5 gives 1, 3.
  // The range check also makes the cast to int lossless.
  std::set<int> indices;
  for (const std::string& entry : saved) {
    const std::optional<long long> value = zuvoDecimal(entry);
    if (value && *value >= 0 && *value < count) indices.insert(static_cast<int>(*value));
  }
  return {indices.begin(), indices.end()};
}

}  // namespace diro::university
