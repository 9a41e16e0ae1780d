/*
 * Measures, trims, collapses and tests UTF-8 text for the shop's validation rules. Most functions
 * walk the text through one strict decoder that leaves the position alone on a bad sequence; each
 * caller then decides whether to fail or step over one byte. Patterns are matched on an ASCII
 * view, so std::regex never sees multi-byte characters.
 */
#include "shop_text.h"

#include <diro/platform/utf16_text.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <optional>

namespace diro::shopping::detail {
namespace {

// The next code point of well-formed UTF-8 at `at`, advancing it; nullopt for a bad sequence.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at) {
  // char may be signed, so bytes from 0x80 up have to be made unsigned before they are masked and
  // compared.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  int length = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits. For E2 82 AC the lead gives 2, then 2 * 64 + 2 = 130,
    // then 130 * 64 + 44 = 8364, which is U+20AC.
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // Indexed by sequence length, this refuses overlong forms: C0 AF decodes to 0x2F, below the 0x80
  // that two bytes must reach.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  at += length;
  return value;
}

// White space as trimming and \s know it: ECMAScript's WhiteSpace and LineTerminator, and
// NEL, which trimming also removes.
bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

}  // namespace

int units(std::string_view text) { return platform::utf16Length(text); }

std::string trimmed(std::string_view text) {
  // start == text.size() means that no visible character has been seen yet. For "  ab " the loop
  // ends with start 2 and end 4, which gives "ab"; text of white space only leaves start untouched
  // and gives "".
  std::size_t start = text.size();
  std::size_t end = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t begin = at;
    std::optional<char32_t> c = nextCodePoint(text, at);
    if (!c) {
      // A bad byte counts as one visible character, so it is kept and trimming stops at it.
      at = begin + 1;
      c = 0xFFFD;
    }
    if (!isWhiteSpace(*c)) {
      if (start == text.size()) start = begin;
      end = at;
    }
  }
  if (start == text.size()) return {};
  return std::string(text.substr(start, end - start));
}

bool isBlank(std::string_view text) { return trimmed(text).empty(); }

bool isUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (!nextCodePoint(text, at)) return false;
  }
  return true;
}

std::string asciiPatternView(std::string_view text) {
  std::string view;
  view.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    std::optional<char32_t> c = nextCodePoint(text, at);
    if (!c) {
      ++at;
      view += '\x7f';
    } else if (*c < 0x80) {
      view += static_cast<char>(*c);
    } else {
      // NEL is white space for trimming but not for \s, so it becomes DEL here.
      view += (*c != 0x85 && isWhiteSpace(*c)) ? '\t' : '\x7f';
    }
  }
  return view;
}

bool hasControlCharacter(std::string_view text) {
  // Testing bytes is enough, because every byte of a multi-byte UTF-8 character is 0x80 or higher.
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

bool looksLikeLink(std::string_view text) {
  // The word boundary keeps "profile:" from matching as "file:", while "see HTTP:" matches. "//"
  // needs no boundary, so "a//b" matches as well.
  static const std::regex kLink(R"((?:\b(?:https?|file|javascript):|//))",
                                std::regex::ECMAScript | std::regex::icase);
  return std::regex_search(asciiPatternView(text), kLink);
}

std::string collapsedWhiteSpace(std::string_view text) {
  std::string collapsed;
  collapsed.reserve(text.size());
  bool inSpace = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t begin = at;
    std::optional<char32_t> c = nextCodePoint(text, at);
    // A bad byte is copied as it stands and ends a run of white space.
    if (!c) at = begin + 1;
    if (c && isWhiteSpace(*c)) {
      if (!inSpace) collapsed += ' ';
      inSpace = true;
    } else {
      collapsed.append(text.substr(begin, at - begin));
      inSpace = false;
    }
  }
  return collapsed;
}

}  // namespace diro::shopping::detail
