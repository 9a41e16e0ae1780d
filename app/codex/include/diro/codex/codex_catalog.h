#pragma once

// What the Codex catalogue decides without the toolkit: the four collections, the text a
// catalogue entry is searched in, which entries the words of the search field keep, and the
// page bar of the library's search.

#include <diro/codex/codex_records.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::codex {

struct CodexCollection {
  const char* name;         // the chip and the information title
  const char* description;  // under the tablet heading
  const char* info;         // the information dialog
};

// By index: 0 the library's search, 1 the restored catalogue, 2 the artifact catalogue, 3 the
// artifacts that have a model.
inline constexpr int kCodexCollectionCount = 4;
const CodexCollection& codexCollection(int index);

// The lower-cased title, authors, description and keywords of an entry, worked out on first use
// and again only when the entry's keywords differ from those it was worked out from.
class CodexCatalogSearchText {
 public:
  const std::string& of(const DiroCodexEntry& entry);

 private:
  std::optional<OrderedJson> keywords_;
  bool made_ = false;
  std::string text_;
};

// `parts` with `separator` between neighbours: the authors of a card (" · ") or of a search
// text (" ").
std::string codexJoined(const std::vector<std::string>& parts, std::string_view separator);

// The search field's words: lower-cased, split at every run of white space.
std::vector<std::string> codexCatalogWords(std::string_view fieldText);

// The catalogue entries (in catalogue order) that collection `collection` shows for the words
// of `fieldText`: in collection 3 only those with a model; every word a part of the entry's
// search text. `searchTexts` holds one search text per entry.
std::vector<DiroCodexEntry> codexCatalogFilter(const std::vector<DiroCodexEntry>& entries,
                                               std::vector<CodexCatalogSearchText>& searchTexts,
                                               std::string_view fieldText, int collection);

// The phone page bar of the library's search, 20 results a page.
struct CodexCatalogPageBar {
  int start = 0;               // the first page index shown: the page index down to a multiple of 5
  std::vector<int> pages;      // the page indexes shown (at most five, none past the last page)
  bool previousEnabled = false;  // "Previous five pages": to start − 5
  bool nextEnabled = false;      // "Next five pages": to start + 5
};
CodexCatalogPageBar codexCatalogPageBar(int pageIndex, std::int64_t totalMatches, bool loading);

// The bookshelf's works that a search text keeps: those whose lower-cased title, " " and
// authors joined with " " contain the lower-cased text as it is (not trimmed, not split), in
// the order given; an empty text keeps every work.
std::vector<DiroCodexEntry> codexShelfFilter(const std::vector<DiroCodexEntry>& entries, std::string_view search);
// The centred text in place of the shelf's list: nothing when works are shown.
std::optional<std::string> codexShelfEmptyText(std::size_t shelfSize, std::size_t shownSize);

}  // namespace diro::codex
