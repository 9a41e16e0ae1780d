/*
 * Supplies the catalog and bookshelf pages with their collection texts, search, paging and
 * empty-shelf messages. For a catalog search, codexCatalogWords splits the field into lower-case
 * words, and codexCatalogFilter looks for them in the lower-case text that a
 * CodexCatalogSearchText builds and keeps for an entry. The caller holds those cached texts
 * between searches, matched to the entries by position. The shelf filter is simpler and keeps no
 * cache.
 */
#include <diro/codex/codex_catalog.h>

#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

#include <glib.h>

namespace diro::codex {
namespace {

// The position is the collection's index: codexCatalogFilter treats index 3, the last row,
// specially, so reordering the rows would break that link.
const CodexCollection kCollections[kCodexCollectionCount] = {
    {"Codex", "Explore original works, authors and subjects.",
     "Search the Codex library by title, author, or subject. Open a work to read its complete available manuscript, "
     "chapter by chapter."},
    {"Codex Restored", "Reader editions that preserve the original writing.",
     "Codex Restored presents preservation-only reader editions, retaining the original writing and chapter order."},
    {"Codex Artifact", "Historical records, writing and source-grounded details.",
     "Codex Artifact preserves the historical record, complete available writing, and source-grounded object "
     "details."},
    {"Codex Visionary", "Digital reconstructions of preserved artifacts.",
     "Codex Visionary presents rotating digital reconstructions. Reconstructed surfaces can include artistically "
     "inferred details; they are not scans of every surviving surface."},
};

// A value as plain text: a string as it is, a list as its items between "[" and "]"
// separated by ", ", an object as "{key: value, ...}", other values as JSON writes them.
std::string plainText(const OrderedJson& value) {
  // Strings go in without the quotes and escapes that dump would add, so the keywords ["Red",
  // "Sea"] become "[Red, Sea]".
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "null";
  if (value.is_array()) {
    std::string text = "[";
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i) text += ", ";
      text += plainText(value[i]);
    }
    return text + "]";
  }
  if (value.is_object()) {
    std::string text = "{";
    bool first = true;
    for (const auto& [key, member] : value.items()) {
      if (!first) text += ", ";
      first = false;
      text += key + ": " + plainText(member);
    }
    return text + "}";
  }
  return value.dump();
}

// A missing and a null "keywords" both give nullopt; otherwise plainText would put the word "null"
// into the searchable text.
std::optional<OrderedJson> keywordsOf(const DiroCodexEntry& entry) {
  const OrderedJson& source = entry.source();
  if (!source.is_object()) return std::nullopt;
  const auto found = source.find("keywords");
  if (found == source.end() || found->is_null()) return std::nullopt;
  return *found;
}

bool hasModel(const DiroCodexEntry& entry) { return entry.visionaryModelUri() || entry.modelUri(); }

}  // namespace

const CodexCollection& codexCollection(int index) {
  if (index < 0 || index >= kCodexCollectionCount) throw ArgumentError("collection", std::to_string(index), "No such collection.");
  return kCollections[index];
}

std::string codexJoined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) joined += separator;
    joined += parts[i];
  }
  return joined;
}

// The text is rebuilt when the keywords differ from those of the last build. Title, authors and
// description are not compared, so an object has to stay with one entry. The returned reference
// shows the new text after a rebuild.
const std::string& CodexCatalogSearchText::of(const DiroCodexEntry& entry) {
  std::optional<OrderedJson> keywords = keywordsOf(entry);
  // made_ is needed because an entry without keywords would otherwise equal the initial empty
  // state and get an empty text on the first call.
  if (made_ && keywords == keywords_) return text_;
  std::string text = entry.title() + " " + codexJoined(entry.authors(), " ") + " " + entry.description() + " ";
  if (keywords) text += plainText(*keywords);
  text_ = platform::diroLowerCased(text);
  keywords_ = std::move(keywords);
  made_ = true;
  return text_;
}

std::vector<std::string> codexCatalogWords(std::string_view fieldText) {
  const std::string lower = platform::diroLowerCased(fieldText);
  std::vector<std::string> words;
  std::string word;
  const char* at = lower.c_str();
  const char* end = at + lower.size();
  while (at < end) {
    const char* next = g_utf8_find_next_char(at, end);
    // GLib returns null once the search reaches the end, which happens at the last character.
    if (!next) next = end;
    // The results -1 and -2 mark invalid or incomplete UTF-8. Such bytes are not taken for spaces
    // and stay in the word.
    const gunichar character = g_utf8_get_char_validated(at, next - at);
    const bool space = character != static_cast<gunichar>(-1) && character != static_cast<gunichar>(-2) &&
                       g_unichar_isspace(character);
    if (space) {
      // The test keeps leading or repeated spaces from making empty words: "  Old  Sea" gives
      // "old" and "sea". The clear puts the moved-from string back into a known state.
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.append(at, next);
    }
    at = next;
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::vector<DiroCodexEntry> codexCatalogFilter(const std::vector<DiroCodexEntry>& entries,
                                               std::vector<CodexCatalogSearchText>& searchTexts,
                                               std::string_view fieldText, int collection) {
  searchTexts.resize(entries.size());
  const std::vector<std::string> words = codexCatalogWords(fieldText);
  std::vector<DiroCodexEntry> shown;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const DiroCodexEntry& entry = entries[i];
    if (collection == 3 && !hasModel(entry)) continue;
    bool matches = true;
    // Each word has to occur somewhere in the text, in any order and also inside longer words.
    // Without words every entry passes, and no text is built.
    if (!words.empty()) {
      const std::string& text = searchTexts[i].of(entry);
      for (const std::string& word : words) {
        if (text.find(word) == std::string::npos) {
          matches = false;
          break;
        }
      }
    }
    if (matches) shown.push_back(entry);
  }
  return shown;
}

// Pages count from zero and are shown in groups of five. For page 6 of 130 matches, start is 5 and
// pageCount is 149 / 20 = 7, so the bar shows 5 and 6. Previous is enabled, and next is not,
// because 10 * 20 is not below 130.
CodexCatalogPageBar codexCatalogPageBar(int pageIndex, std::int64_t totalMatches, bool loading) {
  constexpr int kPageSize = 20, kPagesShown = 5;
  CodexCatalogPageBar bar;
  bar.start = pageIndex / kPagesShown * kPagesShown;
  const std::int64_t pageCount = (std::max<std::int64_t>(totalMatches, 0) + kPageSize - 1) / kPageSize;
  for (int page = bar.start; page < bar.start + kPagesShown && page < pageCount; ++page) bar.pages.push_back(page);
  bar.previousEnabled = !loading && pageIndex >= kPagesShown;
  // Next needs a match beyond this group: in the first group 100 matches leave it disabled and 101
  // enable it. The cast keeps the product from overflowing int.
  bar.nextEnabled = !loading && static_cast<std::int64_t>(bar.start + kPagesShown) * kPageSize < totalMatches;
  return bar;
}

// The whole search is one substring, spaces included, unlike the catalog's word search: "sea old"
// does not find "Old Sea". An empty search finds everything.
std::vector<DiroCodexEntry> codexShelfFilter(const std::vector<DiroCodexEntry>& entries, std::string_view search) {
  const std::string wanted = platform::diroLowerCased(search);
  std::vector<DiroCodexEntry> shown;
  for (const DiroCodexEntry& entry : entries) {
    const std::string text = entry.title() + " " + codexJoined(entry.authors(), " ");
    if (platform::diroLowerCased(text).find(wanted) != std::string::npos) shown.push_back(entry);
  }
  return shown;
}

// Tells an empty shelf from a search without results; nullopt means there are books to show.
std::optional<std::string> codexShelfEmptyText(std::size_t shelfSize, std::size_t shownSize) {
  if (shownSize > 0) return std::nullopt;
  if (shelfSize == 0) return "Add favorite books while reading to keep them here.";
  return "No matching favorite books.";
}

}  // namespace diro::codex
