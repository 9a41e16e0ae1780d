#pragma once

// The Elvar Bible: the product's own edition, decoded once per process from the packaged asset
// "assets/bible/elvar_complete.json" after its SHA-256 has been compared with the sealed
// edition's. The model is immutable; every holder shares one instance, and background workers
// read it without locks.
//
//   std::shared_ptr<const ElvarBible> bible = co_await ElvarBible::load();
//   if (auto reference = bible->resolveReference("John 3:16")) show(bible->verse(*reference));

#include <diro/bible/elvar_reference.h>
#include <diro/platform/task.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace diro::bible {

class ElvarVerse {
 public:
  ElvarVerse(ElvarReference reference, std::string text)
      : reference_(reference), text_(std::move(text)) {}
  const ElvarReference& reference() const { return reference_; }
  // Exactly as the asset gives it, surrounding whitespace included.
  const std::string& text() const { return text_; }

 private:
  ElvarReference reference_;
  std::string text_;
};

struct ElvarChapter {
  std::int64_t number;
  std::vector<ElvarVerse> verses;  // in the asset's order
};

class ElvarBook {
 public:
  ElvarBook(std::int64_t bookNumber, std::string name, std::vector<ElvarChapter> chapters);

  std::int64_t bookNumber() const { return number_; }
  const std::string& name() const { return name_; }
  // The chapter map, in the asset's order.
  const std::vector<ElvarChapter>& chapters() const { return chapters_; }
  std::int64_t chapterCount() const { return static_cast<std::int64_t>(chapters_.size()); }
  // The chapter's verses, or null when the book has no such chapter.
  const std::vector<ElvarVerse>* findChapter(std::int64_t chapterNumber) const;

 private:
  std::int64_t number_;
  std::string name_;
  std::vector<ElvarChapter> chapters_;
  std::unordered_map<std::int64_t, std::size_t> chapterIndex_;
};

class ElvarBible : public std::enable_shared_from_this<ElvarBible> {
 public:
  static constexpr std::size_t kSearchLimit = 120;

  // The shared Bible. Concurrent callers share one read and one decode; a successful load is
  // kept for the life of the process, a failed one reaches every caller that awaited it and
  // the next call reads the asset again. Main loop only.
  static platform::Task<std::shared_ptr<const ElvarBible>> load();

  // Decodes and verifies the asset's bytes: the sealed digest first (FormatError "The bundled
  // Elvar does not match its sealed edition." before any byte is parsed), then the order,
  // duplicate and total rules, each with its FormatError.
  static std::shared_ptr<const ElvarBible> fromBytes(std::string_view bytes);

  explicit ElvarBible(std::vector<ElvarBook> books);
  ElvarBible(const ElvarBible&) = delete;
  ElvarBible& operator=(const ElvarBible&) = delete;

  const std::vector<ElvarBook>& books() const { return books_; }
  std::int64_t chapterCount() const { return chapterCount_; }
  // Every verse in Bible order (the verse index).
  const std::vector<const ElvarVerse*>& verses() const { return verses_; }

  // A reference the query names yields that one verse; otherwise the verses whose lower-cased
  // text contains the trimmed, lower-cased query (at least two UTF-16 units), in Bible order,
  // at most 120. The verses are lower-cased once, at the first search; safe on any thread.
  std::vector<ElvarVerse> search(std::string_view query) const;
  // The same search on a background worker.
  platform::Task<std::vector<ElvarVerse>> searchInBackground(std::string query) const;

  // FormatError "Verse unavailable: <key>" when the Bible lacks it.
  const ElvarVerse& verse(const ElvarReference& reference) const;
  bool contains(const ElvarReference& reference) const;
  // The verse a typed text such as "John 3:16" or "1 John 4" names (verse 1 when none is
  // given), only when it exists.
  std::optional<ElvarReference> resolveReference(std::string_view text) const;
  // FormatError "Book unavailable" or "Chapter unavailable".
  const std::vector<ElvarVerse>& chapter(std::int64_t bookNumber, std::int64_t chapterNumber) const;
  // "John 3:16"; std::out_of_range for a book number outside the books.
  std::string label(const ElvarReference& reference) const;

 private:
  std::vector<ElvarBook> books_;
  std::int64_t chapterCount_ = 0;
  std::vector<const ElvarVerse*> verses_;
  std::unordered_map<ElvarReference, const ElvarVerse*> index_;

  // Every verse's lower-cased text, one after another, and where each starts (one entry more
  // than the verses: the end).
  struct LoweredTexts {
    std::string text;
    std::vector<std::size_t> starts;
  };
  const LoweredTexts& loweredTexts() const;
  mutable std::once_flag loweredOnce_;
  mutable LoweredTexts lowered_;
};

namespace detail {
// fromBytes against the given sealed digest: the seam through which tests seal fixtures of
// their own. Production code calls fromBytes.
std::shared_ptr<const ElvarBible> decodeElvar(std::string_view bytes, std::string_view sealedDigest);
// The book-name normaliser of reference resolution ("First John" and "1 John" give "1 john").
std::string bookAlias(std::string_view name);
}  // namespace detail

}  // namespace diro::bible
