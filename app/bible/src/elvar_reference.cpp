/*
 * Converts verse references to and from "book:chapter:verse" text and hashes them for unordered
 * containers. Parsing is looser than printing: "+1:01:1" reads as 1:1:1, so compare references
 * rather than key strings.
 */
#include <diro/bible/elvar_reference.h>
#include <diro/platform/errors.h>

#include <charconv>
#include <vector>

namespace diro::bible {
namespace {

// A decimal integer with an optional sign, nothing else.
std::int64_t parseDecimal(std::string_view part) {
  std::string_view digits = part;
  // from_chars accepts a minus sign but no plus, so the plus is removed by hand.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  // Once a plus is gone, from_chars would still take a minus, so "+-5" is refused here.
  const bool signOnly = digits.size() != part.size() && !digits.empty() && digits.front() == '-';
  if (digits.empty() || error != std::errc() || stop != end || signOnly) {
    throw FormatError("Not a decimal integer: \"" + std::string(part) + "\"");
  }
  return value;
}

}  // namespace

std::string ElvarReference::key() const {
  return std::to_string(book_) + ":" + std::to_string(chapter_) + ":" + std::to_string(verse_);
}

ElvarReference ElvarReference::fromKey(std::string_view text) {
  std::vector<std::int64_t> numbers;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = text.find(':', start);
    // For the last part colon is npos, and substr cuts the oversized length at the end of the
    // text. An empty part, as in "1::3", throws in parseDecimal.
    numbers.push_back(parseDecimal(text.substr(start, colon - start)));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (numbers.size() != 3) throw FormatError("Invalid verse reference");
  return ElvarReference(numbers[0], numbers[1], numbers[2]);
}

}  // namespace diro::bible

std::size_t std::hash<diro::bible::ElvarReference>::operator()(
    const diro::bible::ElvarReference& reference) const noexcept {
  std::size_t seed = std::hash<std::int64_t>()(reference.bookNumber());
  for (std::int64_t part : {reference.chapterNumber(), reference.verseNumber()}) {
    // Mixing in the shifted seed makes the order of the parts count, so swapping chapter and verse
    // normally changes the hash.
    seed ^= std::hash<std::int64_t>()(part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  }
  return seed;
}
