#pragma once

// Finding a verse to memorise: by themed collection (VerseDiscoveryCategory), by word search,
// or by book and chapter. RememberThatVerseRepository reads the whole second Bible text once
// into a flat list of RememberedVerse values; VerseDiscoveryCatalog ranks that list for a
// collection or filters it for a search. The list is read and the collections ranked on a
// worker, once per load; a search scans the list when it is asked.
//
//   RememberThatVerseRepository verses(ownBible);
//   co_await verses.load();
//   std::vector<RememberedVerse> found = verses.search("fear not");

#include <diro/bible/bible_repository.h>
#include <diro/bible/verse_memory.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace diro::bible {

enum class VerseDiscoveryCategory { popular, powerful, prosperous, graceful };

inline constexpr std::array<VerseDiscoveryCategory, 4> kVerseDiscoveryCategories = {
    VerseDiscoveryCategory::popular, VerseDiscoveryCategory::powerful, VerseDiscoveryCategory::prosperous,
    VerseDiscoveryCategory::graceful};

// "Most Popular".
std::string_view label(VerseDiscoveryCategory category);
// The collection's lower-case terms, each matched as a plain substring ("fear not" needs the blank).
const std::vector<std::string>& termsOf(VerseDiscoveryCategory category);

class VerseDiscoveryCatalog {
 public:
  static constexpr std::size_t kCategoryLimit = 100;
  static constexpr std::size_t kSearchLimit = 250;

  // Ranks every collection at once (a scan of the whole list each), so that a collection asked
  // for later is only a copy: make the catalogue where that scan may take its time.
  static VerseDiscoveryCatalog fromVerses(std::vector<RememberedVerse> verses);

  const std::vector<RememberedVerse>& verses() const { return *verses_; }
  // The verses holding most of the collection's terms first (each term counted once per verse),
  // ties in catalogue order; at most kCategoryLimit.
  std::vector<RememberedVerse> forCategory(VerseDiscoveryCategory category) const;
  // The verses whose lower-cased reference and text hold every word of `query` (runs of a-z and
  // 0-9 after lower-casing), in catalogue order; at most kSearchLimit; none without words.
  std::vector<RememberedVerse> search(std::string_view query) const;

 private:
  using Rankings = std::array<std::vector<RememberedVerse>, kVerseDiscoveryCategories.size()>;

  VerseDiscoveryCatalog(std::shared_ptr<const std::vector<RememberedVerse>> verses,
                        std::shared_ptr<const Rankings> rankings)
      : verses_(std::move(verses)), rankings_(std::move(rankings)) {}

  std::shared_ptr<const std::vector<RememberedVerse>> verses_;
  std::shared_ptr<const Rankings> rankings_;
};

// The query's words: lower-cased, split at every character other than a-z and 0-9.
std::vector<std::string> searchTerms(std::string_view query);

class RememberThatVerseRepository {
 public:
  // Reads `bible`, which must outlive it (the screen passes an instance of its own).
  explicit RememberThatVerseRepository(DiroBibleRepository& bible) : bible_(bible) {}

  // Loads the Bible source and reads every verse in canonical order on a worker (some 31,000
  // of them, too many for one step of the main loop); at once when done before. The source's
  // errors reach the caller and nothing is kept, so the next call starts again.
  platform::Task<void> load();
  bool loaded() const { return catalog_ != nullptr; }

  // StateError "Load the verse list before reading it." before load().
  std::vector<RememberedVerse> category(VerseDiscoveryCategory category) const;
  std::vector<RememberedVerse> search(std::string_view query) const;
  std::vector<RememberedVerse> verses(const std::string& book, int chapter) const;
  // Straight from the Bible source (its StateError before it is loaded).
  const std::vector<int>& chapters(const std::string& book) const { return bible_.chapters(book); }

 private:
  const VerseDiscoveryCatalog& catalog() const;

  DiroBibleRepository& bible_;
  std::unique_ptr<const VerseDiscoveryCatalog> catalog_;
  // Ends with the repository: a load whose read ends after it went stops there.
  platform::Lifetime lifetime_;
};

}  // namespace diro::bible
