/*
 * Turns the bundled JSON into a finished Bible or throws, never returning a partial one.
 * decodeElvar compares the digest and then hands the bytes to a new ElvarDecoder, which reads
 * books, chapters and verses in file order and checks the totals at the end. The decoder collects
 * its state in members and moves the books out, so one instance serves one decode.
 */
#include <diro/bible/elvar_bible.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <diro/bible/elvar_text.h>

#include <unordered_set>

namespace diro::bible::detail {
namespace {

// The checks in decodeBook refuse disorder and repeats but not gaps, so these exact totals are
// what catches a missing chapter or verse.
constexpr std::size_t kBooks = 66;
constexpr std::int64_t kChapters = 1197;
constexpr std::size_t kVerses = 31434;

using platform::Json;

const Json& requireArray(const Json& object, std::string_view key) {
  const Json& member = platform::requireMember(object, key);
  if (!member.is_array()) throw FormatError("\"" + std::string(key) + "\" must be an array.");
  return member;
}

class ElvarDecoder {
 public:
  std::shared_ptr<const ElvarBible> decode(std::string_view bytes) {
    const Json root = platform::parseJsonObject(bytes, "The bundled Elvar");
    for (const Json& book : requireArray(root, "books")) books_.push_back(decodeBook(book));
    std::shared_ptr<const ElvarBible> bible = std::make_shared<ElvarBible>(std::move(books_));
    if (bible->books().size() != kBooks || bible->chapterCount() != kChapters ||
        bible->verses().size() != kVerses) {
      throw FormatError("Incomplete Elvar corpus");
    }
    return bible;
  }

 private:
  ElvarBook decodeBook(const Json& book) {
    const std::int64_t number = platform::requireInt(book, "book_number");
    // books_ holds the books decoded so far, so the third book must carry number 2 + 1 = 3.
    // ElvarBible::chapter and label depend on this when they index by number minus one.
    if (number != static_cast<std::int64_t>(books_.size()) + 1) throw FormatError("Invalid book order");
    std::vector<ElvarChapter> chapters;
    std::unordered_set<std::int64_t> chapterNumbers;
    for (const Json& chapter : requireArray(book, "chapters")) {
      const std::int64_t chapterNumber = platform::requireInt(chapter, "chapter");
      // Needed besides seen_: two chapters with the same number but different verses would pass
      // that check, and findChapter would reach just the first.
      if (!chapterNumbers.insert(chapterNumber).second) throw FormatError("Duplicate chapter");
      std::vector<ElvarVerse> verses;
      for (const Json& verse : requireArray(chapter, "verses")) {
        const ElvarReference reference(number, chapterNumber, platform::requireInt(verse, "verse"));
        const std::string& text = platform::requireString(verse, "text");
        // Trimming serves the blank test alone; the text is stored with its outer whitespace.
        if (trimWhitespace(text).empty() || !seen_.insert(reference).second) {
          throw FormatError("Empty or duplicate verse");
        }
        verses.emplace_back(reference, text);
      }
      chapters.push_back(ElvarChapter{chapterNumber, std::move(verses)});
    }
    return ElvarBook(number, platform::requireString(book, "book"), std::move(chapters));
  }

  std::vector<ElvarBook> books_;
  std::unordered_set<ElvarReference> seen_;
};

}  // namespace

std::shared_ptr<const ElvarBible> decodeElvar(std::string_view bytes, std::string_view sealedDigest) {
  // Nothing of a changed asset is parsed: the digest is compared first.
  if (platform::sha256Hex(bytes) != sealedDigest) {
    throw FormatError("The bundled Elvar does not match its sealed edition.");
  }
  return ElvarDecoder().decode(bytes);
}

}  // namespace diro::bible::detail
