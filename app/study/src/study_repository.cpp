/*
 * Loads the Bible and the packaged study modules, then answers searches over them. The loader
 * builds one repository and keeps it; the repository holds a limited number of modules, in order
 * of use, and drops the least recently used one that is not packaged. Verse search and concordance
 * go to the Bible text, the concordance through an index built on first need, while lexicon and
 * resource lookups scan the records of a module. Resources may number verses differently, so a
 * query is first mapped to the module's own reference system, and a notice tells the reader which
 * numbering applies. Coroutines that use the repository after a wait hold a shared pointer to it.
 */
#include <diro/files/ostrel_study_asset_reader.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/errors.h>
#include <diro/platform/worker.h>
#include <diro/study/study_repository.h>
#include <diro/study/study_text.h>

#include <algorithm>
#include <regex>
#include <unordered_set>

namespace diro::study {
namespace {

using bible::ElvarReference;
using bible::ElvarVerse;
using platform::Json;

// In UTF-16 units. A longer query finds nothing; it does not raise an error.
constexpr int kSearchQueryLimit = 500;

// The sources are taken by reference, so their owner must outlive the task. One bad entry fails
// the whole load, and no partial list is returned.
platform::Task<std::vector<StudyModule>> loadPackagedModules(StudyRepository::Sources& sources) {
  std::string catalogText = co_await sources.readCatalog(kStudyCatalogAsset);
  Json catalog;
  try {
    catalog = platform::parseJson(catalogText, "The study catalog");
  } catch (const FormatError&) {
    // Replaces the parser's message, so that unreadable JSON and a wrong structure give the same
    // error.
    throw FormatError("Divizivir library catalog is invalid.");
  }
  auto schema = catalog.is_object() ? catalog.find("schema") : catalog.end();
  auto entries = catalog.is_object() ? catalog.find("modules") : catalog.end();
  if (schema == catalog.end() || *schema != kStudyCatalogSchema || entries == catalog.end() ||
      !entries->is_array()) {
    throw FormatError("Divizivir library catalog is invalid.");
  }
  std::vector<StudyModule> modules;
  // One after the other: decoding a records file is the heavy part, never run in parallel.
  for (const Json& entry : *entries) {
    if (!entry.is_object()) throw FormatError("A Divizivir library catalog entry is not an object.");
    StudyModuleManifest manifest = StudyModuleManifest::fromJson(entry);
    if (!manifest.asset()) throw StateError("A packaged Divizivir resource has no asset.");
    std::string bytes = co_await sources.readAsset(*manifest.asset());
    // The worker gets its own manifest and takes over the bytes, so it refers to nothing in this
    // coroutine.
    auto decoded = platform::runOnWorker(
        [manifest, bytes = std::move(bytes)] { return StudyModule::fromBytes(manifest, bytes); });
    modules.push_back(co_await std::move(decoded));
  }
  co_return modules;
}

// Lower-case; ordinal words to digits; the product's name of the Song of Songs; "psalm" to
// "psalms"; white space collapsed and trimmed.
std::string normalizedBookName(std::string_view name) {
  static const std::regex first("\\bfirst\\b"), second("\\bsecond\\b"), third("\\bthird\\b"),
      psalm("\\bpsalm\\b"), song("song of zarizud"), spaces("\\s+");
  std::string text = lowered(name);
  text = std::regex_replace(text, first, "1");
  text = std::regex_replace(text, second, "2");
  text = std::regex_replace(text, third, "3");
  text = std::regex_replace(text, song, "song of songs");
  text = std::regex_replace(text, psalm, "psalms");
  text = std::regex_replace(text, spaces, " ");
  return std::string(trimmed(text));
}

// Normalizes the value but not q, which the caller must already have normalized.
bool equalsLowered(std::string_view value, std::string_view q) { return normalizedQuery(value) == q; }

// Compares whole words, so "love" is found in "to love" but not in "beloved". Both sides must be
// lower case already.
bool hasStudyWordEqualTo(std::string_view text, const std::vector<std::string>& words) {
  for (const WordSpan& span : studyWords(text)) {
    if (std::find(words.begin(), words.end(), span.in(text)) != words.end()) return true;
  }
  return false;
}

}  // namespace

StudyRepository::Sources StudyRepository::Sources::production() {
  return Sources{
      .bible = [] { return bible::ElvarBible::load(); },
      .readCatalog = [](std::string name) { return platform::AssetBundle::read(std::move(name)); },
      .readAsset = [](std::string path) { return files::OstrelStudyAssetReader::shared().read(path); },
  };
}

// Returns the finished repository at once if there is one. Otherwise it waits for the load behind
// pending_. A failed load throws before loaded_ is set, so a later call does not find a half-made
// repository. The start function refers to this loader, which must outlive the load.
platform::Task<std::shared_ptr<StudyRepository>> StudyRepository::Loader::load() {
  if (loaded_) co_return loaded_;
  auto start = [this] { return loadOnce(); };
  auto loading = pending_.get(start);
  std::shared_ptr<StudyRepository> repository = co_await std::move(loading);
  loaded_ = repository;
  co_return repository;
}

platform::Task<std::shared_ptr<StudyRepository>> StudyRepository::Loader::loadOnce() {
  std::shared_ptr<const bible::ElvarBible> bible = co_await sources_.bible();
  std::vector<StudyModule> modules = co_await loadPackagedModules(sources_);
  co_return std::make_shared<StudyRepository>(std::move(bible), std::move(modules));
}

platform::Task<std::shared_ptr<StudyRepository>> StudyRepository::load() {
  // A static loader lives as long as the program, which the running tasks rely on, and gives the
  // callers of load one common repository.
  static Loader loader(Sources::production());
  return loader.load();
}

// Modules with an asset are pinned by id and are not evicted. More pinned modules than the limit
// could never be brought down to it, hence the exception.
StudyRepository::StudyRepository(std::shared_ptr<const bible::ElvarBible> bible, std::vector<StudyModule> modules)
    : bible_(std::move(bible)), modules_(std::move(modules)) {
  for (const StudyModule& module : modules_) {
    if (module.manifest().asset()) pinned_.insert(module.manifest().id());
  }
  if (pinned_.size() > kResidentLimit) {
    throw ArgumentError("Resident resource limit must retain bundled resources.");
  }
  // The given order serves as the first order of use, so among modules that are not pinned the
  // earliest listed goes first.
  for (const StudyModule& module : modules_) useOrder_.push_back(module.manifest().id());
  evict();
}

// Keeps the most recently used id at the back; evict searches from the front.
void StudyRepository::touch(const std::string& id) {
  auto found = std::find(useOrder_.begin(), useOrder_.end(), id);
  if (found != useOrder_.end()) useOrder_.erase(found);
  useOrder_.push_back(id);
}

void StudyRepository::evict() {
  while (modules_.size() > kResidentLimit) {
    auto victim = std::find_if(useOrder_.begin(), useOrder_.end(),
                               [&](const std::string& id) { return !pinned_.contains(id); });
    if (victim == useOrder_.end()) return;
    // A copy, because erasing from useOrder_ makes the iterator invalid while the id is still
    // needed to find the module.
    std::string id = *victim;
    useOrder_.erase(victim);
    std::erase_if(modules_, [&](const StudyModule& module) { return module.manifest().id() == id; });
  }
}

// Counts as a use and so protects the module from early eviction. The caller gets a copy, which
// stays usable after the module has been evicted.
std::optional<StudyModule> StudyRepository::selectModule(const std::string& id) {
  for (const StudyModule& module : modules_) {
    if (module.manifest().id() == id) {
      touch(id);
      return module;
    }
  }
  return std::nullopt;
}

void StudyRepository::add(StudyModule module) {
  // Copied before the module is moved from, as the id is needed again below.
  const std::string id = module.manifest().id();
  auto resident = std::find_if(modules_.begin(), modules_.end(),
                               [&](const StudyModule& held) { return held.manifest().id() == id; });
  // A module with a known id is replaced in its place, so the number held does not grow. Pinning
  // goes by id and carries over to the replacement.
  if (resident != modules_.end()) {
    *resident = std::move(module);
  } else {
    modules_.push_back(std::move(module));
  }
  touch(id);
  evict();
}

platform::Task<std::vector<ElvarVerse>> StudyRepository::search(std::string query, std::int64_t limit) {
  if (trimmed(query).empty() || utf16Units(query) > kSearchQueryLimit) co_return std::vector<ElvarVerse>{};
  // Keeps the repository alive while the search runs, even if the caller lets go of it. This
  // requires a repository that is owned by a shared pointer.
  auto self = shared_from_this();
  std::vector<ElvarVerse> verses = co_await self->bible_->searchInBackground(query);
  // A negative limit counts as 0 and gives an empty list; without this step the cast would turn it
  // into a huge number.
  const auto kept = static_cast<std::size_t>(std::max<std::int64_t>(0, limit));
  if (verses.size() > kept) verses.erase(verses.begin() + static_cast<std::ptrdiff_t>(kept), verses.end());
  co_return verses;
}

// Maps each word to the ascending positions of the verses holding it. A verse is listed once per
// word however often the word occurs: for the texts "Light, light" and "The light", the word
// "light" gets 0 and 1.
StudyConcordanceIndex StudyRepository::buildConcordanceIndex(const std::vector<std::string>& verseTexts) {
  StudyConcordanceIndex index;
  std::vector<std::string_view> seen;
  for (std::size_t position = 0; position < verseTexts.size(); ++position) {
    const std::string text = lowered(verseTexts[position]);
    // The views point into the text of the current verse, so they must be gone before the next one
    // is examined.
    seen.clear();
    for (const WordSpan& span : studyWords(text)) {
      const std::string_view word = span.in(text);
      // A verse holds a few dozen words: a linear look at the ones already seen is cheapest.
      if (std::find(seen.begin(), seen.end(), word) != seen.end()) continue;
      seen.push_back(word);
      auto found = index.find(word);
      if (found == index.end()) found = index.emplace(std::string(word), std::vector<std::uint32_t>{}).first;
      found->second.push_back(static_cast<std::uint32_t>(position));
    }
  }
  return index;
}

// Built on first use and then kept. index_ is set after a successful build, so a failure leaves it
// empty.
platform::Task<std::shared_ptr<const StudyConcordanceIndex>> StudyRepository::concordanceIndex() {
  if (index_) co_return index_;
  auto self = shared_from_this();
  auto build = [self] {
    // The verses in Bible order are copied here; the worker hands the index back whole.
    std::vector<std::string> texts;
    texts.reserve(self->bible_->verses().size());
    for (const ElvarVerse* verse : self->bible_->verses()) texts.push_back(verse->text());
    return platform::runOnWorker([texts = std::move(texts)] {
      return std::make_shared<const StudyConcordanceIndex>(buildConcordanceIndex(texts));
    });
  };
  auto building = self->pendingIndex_.get(build);
  std::shared_ptr<const StudyConcordanceIndex> index = co_await std::move(building);
  self->index_ = index;
  co_return index;
}

// Looks up the whole normalized query as a single index key. Input without a study word, or a
// limit below 1, gives an empty result before any index is built.
platform::Task<StudyConcordance> StudyRepository::concordance(std::string word, std::int64_t limit) {
  const std::string key = normalizedQuery(word);
  if (!hasStudyWord(key) || limit < 1) co_return StudyConcordance{};
  auto self = shared_from_this();
  std::shared_ptr<const StudyConcordanceIndex> index = co_await self->concordanceIndex();
  StudyConcordance result;
  auto found = index->find(key);
  if (found == index->end()) co_return result;
  // Counts the verses holding the word, not the occurrences, and ignores the limit: with 12 such
  // verses and a limit of 5, total is 12 and five verses are returned.
  result.total = static_cast<std::int64_t>(found->second.size());
  const auto kept = std::min<std::size_t>(found->second.size(), static_cast<std::size_t>(limit));
  // The positions refer to verses() in the order used when the index was built; that order must
  // stay the same.
  for (std::size_t i = 0; i < kept; ++i) result.verses.push_back(*self->bible_->verses()[found->second[i]]);
  co_return result;
}

// Searches one module, which must be a lexicon, and returns matches in record order. A query
// shaped like a letter g or h with a number is compared with record ids; other queries are
// compared with the original word, the transliteration and the words of the gloss.
std::vector<StudyLexeme> StudyRepository::lexicon(std::string_view query, const std::string& moduleId,
                                                  std::int64_t limit) const {
  std::vector<StudyLexeme> lexemes;
  const std::string q = normalizedQuery(query);
  if (q.empty() || limit < 1) return lexemes;
  static const std::regex strongNumber("^([gh])0*([0-9]{1,5})$");
  std::smatch number;
  std::optional<std::string> key;
  if (std::regex_match(q, number, strongNumber)) {
    std::string digits = number[2].str();
    // Pads to four digits: "g25" and "g00025" both become "G0025", while a five-digit number keeps
    // its length.
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    key = std::string(1, static_cast<char>(number[1].str()[0] - 'a' + 'A')) + digits;
  }
  for (const StudyModule& module : modules_) {
    if (module.manifest().type() != StudyModuleType::lexicon || module.manifest().id() != moduleId) continue;
    for (const StudyRecord& record : module.records()) {
      bool matched = false;
      if (key) {
        const std::string& id = record.id();
        // Cuts the id at "#", or takes it whole if there is none, since substr accepts npos as a
        // length. The key "G0025" thus matches "G0025#2" and, by the test below, "G0025H", but not
        // "G00251".
        std::string_view head = std::string_view(id).substr(0, id.find('#'));
        matched = head == *key || id.starts_with(*key + "G") || id.starts_with(*key + "H");
      } else {
        matched = lowered(record.original()) == q || lowered(record.transliteration()) == q ||
                  hasStudyWordEqualTo(lowered(record.gloss()), {q});
      }
      if (!matched) continue;
      lexemes.push_back(StudyLexeme{record});
      if (static_cast<std::int64_t>(lexemes.size()) >= limit) return lexemes;
    }
  }
  return lexemes;
}

// Tries a verse key first, then words. Once a key is known, the records with that reference are
// the whole answer, even when there are none; the query is not searched as words as well.
std::vector<StudyRecord> StudyRepository::resourceEntries(const StudyModule& module, std::string_view query,
                                                          const std::optional<ElvarReference>& reference) const {
  std::vector<StudyRecord> entries;
  if (auto key = sourceReferenceFor(module, query, reference)) {
    for (const StudyRecord& record : module.records()) {
      if (record.reference() != *key) continue;
      entries.push_back(record);
      if (entries.size() == kEntryLimit) break;
    }
    return entries;
  }
  // The passage has no counterpart in this module's numbering, so the result stays empty; word
  // matches could pass for text on that passage.
  if (isPassageType(module.manifest().type()) && reference) return entries;
  const std::string q = normalizedQuery(query);
  const std::vector<std::string> words = distinctStudyWords(q);
  if (words.empty()) return entries;
  std::vector<StudyRecord> partial;
  for (const StudyRecord& record : module.records()) {
    // An exact hit needs a whole field or alias to equal the query. Exact hits go straight into
    // the result, while word hits wait in a second list and fill the places left over.
    bool exact = equalsLowered(record.id(), q) || equalsLowered(record.gloss(), q) ||
                 equalsLowered(record.original(), q) || equalsLowered(record.transliteration(), q) ||
                 std::any_of(record.aliases().begin(), record.aliases().end(),
                             [&](const std::string& alias) { return equalsLowered(alias, q); });
    if (exact) {
      entries.push_back(record);
      if (entries.size() == kEntryLimit) break;
      continue;
    }
    // Goes on instead of stopping, because an exact hit may still follow and must come before the
    // partial ones.
    if (partial.size() >= kEntryLimit) continue;
    // The definition is searched only when the record has no text. One matching query word is
    // enough.
    const std::string& body = record.text().empty() ? record.definition() : record.text();
    if (hasStudyWordEqualTo(lowered(record.id() + " " + record.gloss() + " " + body), words)) {
      partial.push_back(record);
    }
  }
  for (StudyRecord& record : partial) {
    if (entries.size() == kEntryLimit) break;
    entries.push_back(std::move(record));
  }
  return entries;
}

// Gives the key under which the module files a passage, or nothing if no mapping is known. For
// "elvar" the selected passage wins over the query. The other known systems take a reference typed
// in the query, because a selected passage may be numbered differently there.
std::optional<std::string> StudyRepository::sourceReferenceFor(const StudyModule& module, std::string_view query,
                                                               const std::optional<ElvarReference>& reference) const {
  const std::string& system = module.manifest().referenceSystem();
  if (system == "elvar") {
    if (reference) return reference->key();
    if (auto named = bible_->resolveReference(query)) return named->key();
    return std::nullopt;
  }
  if (system == "selvith") return explicitSourceReference(query);
  if (system == "standard") {
    if (auto key = explicitSourceReference(query)) return key;
    // The one passage carried over without being typed. It has to agree with the same test in
    // resourceReferenceNotice.
    if (reference && reference->key() == "43:3:16") return std::string("43:3:16");
  }
  return std::nullopt;
}

// Reads "43:3:16" or a book name with chapter and verse. In "1 John 4:8" the name is "1 John", as
// the pattern ties chapter and verse to the end. Chapter and verse must be at least 1, but they
// are not compared with the length of the book.
std::optional<std::string> StudyRepository::explicitSourceReference(std::string_view query) const {
  static const std::regex numbers("^([0-9]{1,2}):([0-9]{1,3}):([0-9]{1,3})$");
  static const std::regex named("^(.+?)\\s+([0-9]{1,3}):([0-9]{1,3})$");
  const std::string text(trimmed(query));
  std::smatch match;
  if (std::regex_match(text, match, numbers)) {
    // The pattern allows three digits at most, so std::stoi can neither fail nor overflow.
    const int book = std::stoi(match[1].str());
    const int chapter = std::stoi(match[2].str());
    const int verse = std::stoi(match[3].str());
    if (book < 1 || book > 66 || chapter < 1 || verse < 1) return std::nullopt;
    return ElvarReference(book, chapter, verse).key();
  }
  if (!std::regex_match(text, match, named)) return std::nullopt;
  const int chapter = std::stoi(match[2].str());
  const int verse = std::stoi(match[3].str());
  if (chapter < 1 || verse < 1) return std::nullopt;
  const std::string wanted = normalizedBookName(match[1].str());
  for (const bible::ElvarBook& book : bible_->books()) {
    if (normalizedBookName(book.name()) == wanted) return ElvarReference(book.bookNumber(), chapter, verse).key();
  }
  return std::nullopt;
}

// Follows the same precedence as sourceReferenceFor, so that the notice describes the numbering by
// which the entries were found. Resources in the "elvar" system need no notice.
std::optional<std::string> StudyRepository::resourceReferenceNotice(
    const StudyModule& module, std::string_view query, const std::optional<ElvarReference>& reference) const {
  const std::string& system = module.manifest().referenceSystem();
  const std::optional<std::string> explicitKey = explicitSourceReference(query);
  if (system == "selvith") {
    if (explicitKey) {
      return "Source numbering: " + *explicitKey +
             " (Selvith / Douay\u2013Rheims). Chapter and verse numbering, especially Psalms, may differ from Elvar.";
    }
    return std::string(
        "Selvith uses Douay\u2013Rheims source numbering, including different Psalm numbers. Enter an explicit "
        "source reference; no automatic Elvar alignment is asserted.");
  }
  if (system == "standard") {
    if (explicitKey) {
      return "Source numbering: " + *explicitKey + " (standard). Chapter and verse numbering may differ from Elvar.";
    }
    if (reference && reference->key() == "43:3:16") {
      return std::string("Source numbering: John 3:16 (standard). This Elvar passage anchor has been reviewed.");
    }
    // With neither a typed reference nor a selected passage there is nothing to align, so a
    // general remark is enough.
    if (!reference) return std::string("Source numbering: standard. Chapter and verse numbering may differ from Elvar.");
    return std::string(
        "Source numbering is not aligned to this Elvar passage. Enter an explicit source reference to browse this "
        "resource.");
  }
  // Other systems are named as the manifest gives them, and only for types tied to passages.
  if (isPassageType(module.manifest().type()) && system != "elvar") {
    return "Source numbering is not aligned to Elvar: " + system + ".";
  }
  return std::nullopt;
}

// Splits text into words, marked true, and the stretches between them, marked false. Joined in
// order, the pieces give the text back unchanged: word spans 0 to 2 and 3 to 6 in "In the" yield
// "In", " " and "the".
std::vector<StudySegment> StudyRepository::segments(std::string_view text) {
  std::vector<StudySegment> pieces;
  std::size_t previousEnd = 0;
  for (const WordSpan& word : studyWords(text)) {
    if (word.start > previousEnd) pieces.push_back({std::string(text.substr(previousEnd, word.start - previousEnd)), false});
    pieces.push_back({std::string(word.in(text)), true});
    previousEnd = word.end;
  }
  // Keeps what follows the last word, such as a full stop, or the whole text if it has no words.
  if (previousEnd < text.size()) pieces.push_back({std::string(text.substr(previousEnd)), false});
  return pieces;
}

}  // namespace diro::study
