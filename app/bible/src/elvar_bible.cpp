/*
 * Holds the decoded Bible in memory and answers verse lookups, typed references and text searches.
 * The constructor builds a flat verse list and a reference index, both pointing into its own
 * books, so those books must stay unchanged and in place afterwards. A search first tries the
 * query as a reference, then scans one lower-cased string of the joined verses, built once on
 * first use and shared by later searches. Book names compare through bookAlias, which brings a
 * typed name and a stored one to the same spelling.
 */
#include <diro/bible/elvar_bible.h>
#include <diro/platform/errors.h>
#include <diro/platform/worker.h>

#include <diro/bible/elvar_text.h>


#include <algorithm>
#include <charconv>
#include <regex>
#include <stdexcept>

namespace diro::bible {
namespace {

std::optional<std::int64_t> parseDigits(const std::string& digits) {
  std::int64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;  // too large for a reference
  return value;
}

// Counts UTF-16 code units, not bytes: "é" is 1 although it takes two bytes in UTF-8, and a
// character beyond U+FFFF is 2.
std::int32_t utf16Length(std::string_view text) {
  return static_cast<std::int32_t>(detail::utf16Of(text).size());
}

}  // namespace

ElvarBook::ElvarBook(std::int64_t bookNumber, std::string name, std::vector<ElvarChapter> chapters)
    : number_(bookNumber), name_(std::move(name)), chapters_(std::move(chapters)) {
  // Positions are stored rather than pointers, so the index still fits after the book is moved. If
  // a number repeats, emplace keeps the first chapter.
  for (std::size_t i = 0; i < chapters_.size(); ++i) chapterIndex_.emplace(chapters_[i].number, i);
}

const std::vector<ElvarVerse>* ElvarBook::findChapter(std::int64_t chapterNumber) const {
  const auto found = chapterIndex_.find(chapterNumber);
  return found == chapterIndex_.end() ? nullptr : &chapters_[found->second].verses;
}

ElvarBible::ElvarBible(std::vector<ElvarBook> books) : books_(std::move(books)) {
  // The loop must walk the member, since the parameter has been moved from and the addresses taken
  // below have to point into books_.
  for (const ElvarBook& book : books_) {
    chapterCount_ += book.chapterCount();
    for (const ElvarChapter& chapter : book.chapters()) {
      for (const ElvarVerse& verse : chapter.verses) {
        verses_.push_back(&verse);
        index_.emplace(verse.reference(), &verse);
      }
    }
  }
}

const ElvarBible::LoweredTexts& ElvarBible::loweredTexts() const {
  std::call_once(loweredOnce_, [this] {
    lowered_.starts.reserve(verses_.size() + 1);
    for (const ElvarVerse* verse : verses_) {
      // Byte offset where this verse begins; the total length follows as a closing entry. Verses
      // of 5 and 7 bytes give 0, 5, 12.
      lowered_.starts.push_back(lowered_.text.size());
      lowered_.text += detail::lowerCase(verse->text());
    }
    lowered_.starts.push_back(lowered_.text.size());
  });
  return lowered_;
}

std::vector<ElvarVerse> ElvarBible::search(std::string_view query) const {
  // A reference to an existing verse returns that verse alone. One that names no verse, such as a
  // chapter too high, falls through to the text search.
  if (const auto reference = resolveReference(query)) return {verse(*reference)};
  const std::string needle = detail::lowerCase(detail::trimWhitespace(query));
  if (utf16Length(needle) < 2) return {};
  const LoweredTexts& lowered = loweredTexts();
  std::vector<ElvarVerse> found;
  std::size_t from = 0;
  while (found.size() < kSearchLimit) {
    const std::size_t at = lowered.text.find(needle, from);
    if (at == std::string::npos) break;
    // The verse the match starts in; a match that runs on into the next verse is none.
    const auto next = std::upper_bound(lowered.starts.begin(), lowered.starts.end(), at);
    // upper_bound finds the first start beyond the match, so the verse is the one before it. With
    // starts 0, 5, 12, a match at 5 gives next = 12 and verse 1. The closing entry keeps next
    // dereferenceable for the last verse.
    const std::size_t verse = static_cast<std::size_t>(next - lowered.starts.begin()) - 1;
    // With the same starts, a 3-byte needle found at 3 would end at 6, past 5, so it is dropped
    // and the scan resumes at 4.
    if (at + needle.size() > *next) {
      from = at + 1;
      continue;
    }
    found.push_back(*verses_[verse]);
    // Going on from the next verse's start lists a verse once, however often it contains the
    // needle, and keeps the results in book order.
    from = *next;
  }
  return found;
}

// The object must be owned by a shared_ptr, or shared_from_this throws. The query is taken by
// value because the worker may run after the caller's string is gone.
platform::Task<std::vector<ElvarVerse>> ElvarBible::searchInBackground(std::string query) const {
  // The worker keeps the model alive; it only reads it.
  return platform::runOnWorker(
      [bible = shared_from_this(), query = std::move(query)] { return bible->search(query); });
}

const ElvarVerse& ElvarBible::verse(const ElvarReference& reference) const {
  const auto found = index_.find(reference);
  if (found == index_.end()) throw FormatError("Verse unavailable: " + reference.key());
  return *found->second;
}

bool ElvarBible::contains(const ElvarReference& reference) const {
  return index_.contains(reference);
}

std::optional<ElvarReference> ElvarBible::resolveReference(std::string_view text) const {
  // The name group is lazy but must be followed by space and closing digits, so "1 John 3:16"
  // splits into "1 John", "3" and "16".
  static const std::regex kReference(R"(^(.+?)\s+(\d+)(?::(\d+))?$)");
  // A reference is a few words; a longer text (a pasted page) is only searched. The pattern
  // matcher goes one call deeper per character, so a page would use up the stack.
  constexpr std::size_t kLongestReference = 256;
  const std::string trimmed(detail::trimWhitespace(text));
  if (trimmed.size() > kLongestReference) return std::nullopt;
  std::smatch match;
  if (!std::regex_match(trimmed, match, kReference)) return std::nullopt;
  const std::string wanted = detail::bookAlias(match[1].str());
  for (const ElvarBook& book : books_) {
    if (detail::bookAlias(book.name()) != wanted) continue;
    const auto chapterNumber = parseDigits(match[2].str());
    // A chapter alone means its first verse: "John 3" resolves as 3:1.
    const auto verseNumber = match[3].matched ? parseDigits(match[3].str()) : std::optional<std::int64_t>(1);
    if (!chapterNumber || !verseNumber) return std::nullopt;
    const ElvarReference reference(book.bookNumber(), *chapterNumber, *verseNumber);
    if (contains(reference)) return reference;
    return std::nullopt;  // the first book of that name decides
  }
  return std::nullopt;
}

const std::vector<ElvarVerse>& ElvarBible::chapter(std::int64_t bookNumber,
                                                   std::int64_t chapterNumber) const {
  // Book numbers serve as positions, number 1 at index 0. This relies on the books being in order
  // without gaps, which the decoder enforces but the constructor does not check.
  if (bookNumber < 1 || bookNumber > static_cast<std::int64_t>(books_.size())) {
    throw FormatError("Book unavailable");
  }
  const auto* verses = books_[static_cast<std::size_t>(bookNumber - 1)].findChapter(chapterNumber);
  if (verses == nullptr) throw FormatError("Chapter unavailable");
  return *verses;
}

// Only the book is checked; a chapter or verse that does not exist is still printed. An unknown
// book throws std::out_of_range here, not the FormatError that chapter() uses.
std::string ElvarBible::label(const ElvarReference& reference) const {
  const std::int64_t position = reference.bookNumber() - 1;
  if (position < 0 || position >= static_cast<std::int64_t>(books_.size())) {
    throw std::out_of_range("No book " + std::to_string(reference.bookNumber()) + " in the Bible.");
  }
  return books_[static_cast<std::size_t>(position)].name() + " " +
         std::to_string(reference.chapterNumber()) + ":" + std::to_string(reference.verseNumber());
}

namespace detail {

std::string bookAlias(std::string_view name) {
  static const std::regex kFirst(R"(\bfirst\b)");
  static const std::regex kSecond(R"(\bsecond\b)");
  static const std::regex kThird(R"(\bthird\b)");
  static const std::regex kZarizud("song of zarizud");
  static const std::regex kPsalm(R"(\bpsalm\b)");
  static const std::regex kWhitespace(R"(\s+)");
  // Lower-casing comes first because the patterns are written in lower case. "First  Samuel" ends
  // up as "1 samuel".
  std::string text = lowerCase(name);
  text = std::regex_replace(text, kFirst, "1");
  text = std::regex_replace(text, kSecond, "2");
  text = std::regex_replace(text, kThird, "3");
  text = std::regex_replace(text, kZarizud, "song of songs");
  // The word boundaries keep a name already spelled "psalms" from gaining a second s.
  text = std::regex_replace(text, kPsalm, "psalms");
  text = std::regex_replace(text, kWhitespace, " ");
  return std::string(trimWhitespace(text));
}

}  // namespace detail
}  // namespace diro::bible
