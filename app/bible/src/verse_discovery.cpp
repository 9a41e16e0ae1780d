/*
 * Finds verses to offer for memorising, either from four ranked collections or by a word search
 * over the whole text. The repository's load takes the indexed Bible text, decodes it on a worker
 * and hands the flat verse list to fromVerses, which ranks the four collections once. Later reads
 * go through catalog(), which throws until a load has finished, and then copy out of the finished
 * lists. Ranking and searching both compare lowercased text by substring, so a term also matches
 * inside a longer word.
 */
#include <diro/bible/verse_discovery.h>

#include <diro/platform/errors.h>
#include <diro/platform/worker.h>

#include <algorithm>

namespace diro::bible {
namespace {

// Only A-Z change: the terms and query words are a-z and 0-9, so other letters cannot match.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The verses holding most of the collection's terms first, ties in catalogue order.
std::vector<RememberedVerse> rankedFor(const std::vector<RememberedVerse>& verses, VerseDiscoveryCategory category) {
  // Counts how many different terms a verse holds, not how often each occurs: a text with
  // "strong", "courage" and "fear not" scores 3 for the powerful collection, and a second "strong"
  // adds nothing. A text that holds none of the terms is left out, so a collection can be shorter
  // than the limit.
  const std::vector<std::string>& terms = termsOf(category);
  // Sorting works on counts and positions, so just the verses that make the cut are copied.
  struct Scored {
    std::size_t count, position;
  };
  std::vector<Scored> scored;
  for (std::size_t i = 0; i < verses.size(); ++i) {
    const std::string text = lowered(verses[i].text);
    std::size_t count = std::count_if(terms.begin(), terms.end(),
                                      [&](const std::string& term) { return text.find(term) != std::string::npos; });
    if (count > 0) scored.push_back({count, i});
  }
  // A plain sort could reorder verses with equal counts; the stable one keeps them in the order in
  // which they were pushed, which is catalogue order.
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.count > b.count; });
  std::vector<RememberedVerse> best;
  for (std::size_t i = 0; i < scored.size() && i < VerseDiscoveryCatalog::kCategoryLimit; ++i) {
    best.push_back(verses[scored[i].position]);
  }
  return best;
}

}  // namespace

std::string_view label(VerseDiscoveryCategory category) {
  switch (category) {
    case VerseDiscoveryCategory::popular: return "Most Popular";
    case VerseDiscoveryCategory::powerful: return "Most Powerful";
    case VerseDiscoveryCategory::prosperous: return "Most Prosperous";
    case VerseDiscoveryCategory::graceful: return "Most Graceful";
  }
  // Reached just for a value outside the four cases.
  return "";
}

// The rows are picked by the category's numeric value, so a row must stay at its enumerator's
// position. Terms have to be lowercase because rankedFor looks for them in lowered text. A term
// may stand in more than one row, as "peace" does, and its verses then count towards both
// collections.
const std::vector<std::string>& termsOf(VerseDiscoveryCategory category) {
  // Never destroyed: the collections are ranked on a worker, which may still be reading them
  // while the process exits and runs its static destructors.
  static const std::vector<std::string>* const terms = new std::vector<std::string>[4]{
      {"love", "god", "lord", "faith", "hope", "peace", "life", "heart", "kaelo", "zozazi"},
      {"power", "strength", "strong", "mighty", "victory", "overcome", "courage", "fear not"},
      {"prosper", "bless", "work", "wisdom", "fruit", "increase", "provide", "abundance"},
      {"grace", "mercy", "peace", "forgive", "kind", "gentle", "compassion", "favor"},
  };
  return terms[static_cast<int>(category)];
}

// Splits the query at each byte that is not a-z or 0-9 after lowering: "John 3:16" gives "john",
// "3" and "16", and "don't" gives "don" and "t". A query of punctuation or spaces gives an empty
// list.
std::vector<std::string> searchTerms(std::string_view query) {
  std::vector<std::string> terms;
  std::string current;
  for (char c : lowered(query)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      current.push_back(c);
    } else if (!current.empty()) {
      terms.push_back(std::move(current));
      current.clear();
    }
  }
  // The last word has no separator after it, so the loop leaves it in current.
  if (!current.empty()) terms.push_back(std::move(current));
  return terms;
}

// The verses go behind a shared pointer before ranking, and each ranking holds copies of its own,
// so it does not depend on positions in the full list.
VerseDiscoveryCatalog VerseDiscoveryCatalog::fromVerses(std::vector<RememberedVerse> verses) {
  auto all = std::make_shared<const std::vector<RememberedVerse>>(std::move(verses));
  auto rankings = std::make_shared<Rankings>();
  for (VerseDiscoveryCategory category : kVerseDiscoveryCategories) {
    (*rankings)[static_cast<std::size_t>(category)] = rankedFor(*all, category);
  }
  return VerseDiscoveryCatalog(std::move(all), std::move(rankings));
}

std::vector<RememberedVerse> VerseDiscoveryCatalog::forCategory(VerseDiscoveryCategory category) const {
  return (*rankings_)[static_cast<std::size_t>(category)];
}

std::vector<RememberedVerse> VerseDiscoveryCatalog::search(std::string_view query) const {
  const std::vector<std::string> terms = searchTerms(query);
  std::vector<RememberedVerse> found;
  // all_of is true for an empty list, so without this return a blank query would match the first
  // verses of the Bible.
  if (terms.empty()) return found;
  for (const RememberedVerse& verse : *verses_) {
    // The space keeps the verse number and the first word of the text apart, so that no term can
    // match across the two. Because the reference is part of the haystack, a query can name a book
    // and numbers; the order of its terms does not matter, so "John 3:16" finds John 16:3 as well.
    const std::string haystack = lowered(verse.reference() + " " + verse.text);
    bool all = std::all_of(terms.begin(), terms.end(),
                           [&](const std::string& term) { return haystack.find(term) != std::string::npos; });
    if (!all) continue;
    found.push_back(verse);
    // Stops at the limit, so the result is the first matches in catalogue order, not the best
    // ones.
    if (found.size() == kSearchLimit) break;
  }
  return found;
}

platform::Task<void> RememberThatVerseRepository::load() {
  if (loaded()) co_return;
  // Taken before the first suspension, while the repository surely exists. It is checked after
  // each wait, before a member is used again.
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  co_await bible_.load();
  ticket.check();
  // Every chapter decoded and every collection ranked: some 100 ms of work on this machine,
  // ten times that on a phone, which would hold the screen still just after its first frame.
  auto reading = platform::runOnWorker([source = bible_.indexed()] {
    // The worker uses the captured source and its own local list and does not capture this, so it
    // needs nothing from the repository while it runs.
    std::vector<RememberedVerse> verses;
    for (const std::string& book : DiroBibleRepository::books()) {
      auto chapters = source.index->find(book);
      if (chapters == source.index->end()) throw FormatError("Bible book is unavailable: " + book);
      for (const auto& [chapter, range] : chapters->second) {
        for (DiroBibleVerse& verse : decodeBibleChapter(*source.text, range, book, chapter)) {
          verses.push_back({book, chapter, verse.number, std::move(verse.text)});
        }
      }
    }
    return VerseDiscoveryCatalog::fromVerses(std::move(verses));
  });
  VerseDiscoveryCatalog catalog = co_await std::move(reading);
  ticket.check();  // the repository may have gone while the worker read
  // Set as the last step: a load that throws earlier leaves the previous state, and readers never
  // see a half-built catalogue.
  catalog_ = std::make_unique<const VerseDiscoveryCatalog>(std::move(catalog));
}

const VerseDiscoveryCatalog& RememberThatVerseRepository::catalog() const {
  if (!catalog_) throw StateError("Load the verse list before reading it.");
  return *catalog_;
}

std::vector<RememberedVerse> RememberThatVerseRepository::category(VerseDiscoveryCategory category) const {
  return catalog().forCategory(category);
}

std::vector<RememberedVerse> RememberThatVerseRepository::search(std::string_view query) const {
  return catalog().search(query);
}

// Scans the whole list and compares the book name exactly, case included. An unknown book or
// chapter gives an empty list, while a call before the load throws from catalog().
std::vector<RememberedVerse> RememberThatVerseRepository::verses(const std::string& book, int chapter) const {
  std::vector<RememberedVerse> chapterVerses;
  for (const RememberedVerse& verse : catalog().verses()) {
    if (verse.book == book && verse.chapter == chapter) chapterVerses.push_back(verse);
  }
  return chapterVerses;
}

}  // namespace diro::bible
