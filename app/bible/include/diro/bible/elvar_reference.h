#pragma once

// A place in the Elvar Bible: book number (1 to 66), chapter and verse. Its key, the three
// numbers in decimal joined by colons (43:3:16), is the form in which other parts of the
// application store references. A reference need not exist in the Bible.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace diro::bible {

class ElvarReference {
 public:
  constexpr ElvarReference(std::int64_t bookNumber, std::int64_t chapterNumber,
                           std::int64_t verseNumber)
      : book_(bookNumber), chapter_(chapterNumber), verse_(verseNumber) {}

  std::int64_t bookNumber() const { return book_; }
  std::int64_t chapterNumber() const { return chapter_; }
  std::int64_t verseNumber() const { return verse_; }

  std::string key() const;

  // Parses a key: exactly three decimal integers joined by colons. A part that is not a
  // decimal integer is a FormatError naming it; another number of parts is the FormatError
  // "Invalid verse reference". The numbers are not compared with the Bible.
  static ElvarReference fromKey(std::string_view text);

  friend bool operator==(const ElvarReference&, const ElvarReference&) = default;

 private:
  std::int64_t book_;
  std::int64_t chapter_;
  std::int64_t verse_;
};

}  // namespace diro::bible

template <>
struct std::hash<diro::bible::ElvarReference> {
  std::size_t operator()(const diro::bible::ElvarReference& reference) const noexcept;
};
