#include <diro/bible/elvar_text.h>
#include <diro/platform/utf16_text.h>
#include <diro/study/study_text.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <set>

namespace diro::study {
namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The byte length of a joiner (’ ' -) at `at`, or 0.
std::size_t joinerAt(std::string_view text, std::size_t at) {
  if (text[at] == '\'' || text[at] == '-') return 1;
  if (text.compare(at, 3, "\xE2\x80\x99") == 0) return 3;
  return 0;
}

std::size_t letterRunEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && isAsciiLetter(text[at])) ++at;
  return at;
}

// A character of a Unicode study word: a letter, a number or the low line.
bool isUnicodeWordCharacter(UChar32 c) {
  return c == '_' || (c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0);
}

bool isUnicodeJoiner(UChar32 c) { return c == '\'' || c == '-' || c == 0x2019; }

}  // namespace

std::vector<WordSpan> studyWords(std::string_view text) {
  std::vector<WordSpan> words;
  std::size_t at = 0;
  while (at < text.size()) {
    if (!isAsciiLetter(text[at])) {
      ++at;
      continue;
    }
    // The leftmost match starts here and runs greedily through every joined letter run.
    std::size_t end = letterRunEnd(text, at);
    while (end < text.size()) {
      std::size_t joiner = joinerAt(text, end);
      if (joiner == 0 || end + joiner >= text.size() || !isAsciiLetter(text[end + joiner])) break;
      end = letterRunEnd(text, end + joiner);
    }
    words.push_back({at, end});
    at = end;
  }
  return words;
}

std::vector<std::string> distinctStudyWords(std::string_view text) {
  std::vector<std::string> distinct;
  std::set<std::string_view> seen;
  for (const WordSpan& word : studyWords(text)) {
    if (seen.insert(word.in(text)).second) distinct.emplace_back(word.in(text));
  }
  return distinct;
}

bool hasStudyWord(std::string_view text) {
  for (char c : text) {
    if (isAsciiLetter(c)) return true;
  }
  return false;
}

std::vector<WordSpan> unicodeStudyWords(std::string_view text) {
  // Runs of word characters joined by single joiners, each word as long as it goes (leftmost,
  // greedy), walked on the UTF-8 itself so that the spans are byte offsets into `text`; a byte
  // that is not valid UTF-8 is no character of a word.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  auto next = [&](std::int32_t at, UChar32& c) {
    U8_NEXT(bytes, at, length, c);
    return at;
  };
  auto wordRunEnd = [&](std::int32_t at) {
    while (at < length) {
      UChar32 c;
      const std::int32_t after = next(at, c);
      if (!isUnicodeWordCharacter(c)) break;
      at = after;
    }
    return at;
  };
  std::vector<WordSpan> words;
  std::int32_t at = 0;
  while (at < length) {
    UChar32 c;
    const std::int32_t after = next(at, c);
    if (!isUnicodeWordCharacter(c)) {
      at = after;
      continue;
    }
    std::int32_t end = wordRunEnd(after);
    while (end < length) {
      UChar32 joiner;
      const std::int32_t afterJoiner = next(end, joiner);
      if (!isUnicodeJoiner(joiner) || afterJoiner >= length) break;
      UChar32 following;
      const std::int32_t afterFollowing = next(afterJoiner, following);
      if (!isUnicodeWordCharacter(following)) break;
      end = wordRunEnd(afterFollowing);
    }
    words.push_back({static_cast<std::size_t>(at), static_cast<std::size_t>(end)});
    at = end;
  }
  return words;
}

std::string_view trimmed(std::string_view text) { return bible::detail::trimWhitespace(text); }

std::size_t whiteSpaceEnd(std::string_view text, std::size_t at) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  auto next = static_cast<std::int32_t>(at);
  while (next < length) {
    std::int32_t after = next;
    UChar32 c;
    U8_NEXT(bytes, after, length, c);
    if (c != 0xFEFF && (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE))) break;
    next = after;
  }
  return static_cast<std::size_t>(next);
}

std::string lowered(std::string_view text) {
  // ASCII text (most verses and queries) lower-cases byte by byte, exactly as ICU would.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string lower(text);
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
  }
  return bible::detail::lowerCase(text);
}

std::string normalizedQuery(std::string_view text) { return lowered(trimmed(text)); }

int utf16Units(std::string_view text) { return platform::utf16Length(text); }

bool isStrictUtf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int64_t>(bytes.size());
  std::int64_t at = 0;
  while (at < length) {
    if (data[at] < 0x80) {
      ++at;
      continue;
    }
    // U8_NEXT refuses overlong forms, surrogates and values past U+10FFFF.
    std::int32_t offset = 0;
    const std::int32_t window = static_cast<std::int32_t>(std::min<std::int64_t>(4, length - at));
    UChar32 c;
    U8_NEXT(data + at, offset, window, c);
    if (c < 0) return false;
    at += offset;
  }
  return true;
}

}  // namespace diro::study
