/*
 * Loads the Bible text and serves chapter numbers and verses from it. load obtains the bytes, has
 * a worker validate and index them, checks the book names, and then sets the text and its index
 * together. Until that has happened, indexed, chapters and verses throw a StateError, while the
 * list of books can be read at once. Verses are decoded from a chapter's byte range when asked
 * for, and a few recently read chapters stay cached.
 */
#include <diro/bible/bible_repository.h>

#include <diro/platform/asset_bundle.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/worker.h>

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <set>

namespace diro::bible {
namespace {

constexpr const char* kAssetName = "assets/bible/bibledoc.json";
constexpr const char* kNotLoaded = "Load the Bible repository before reading it.";
constexpr std::size_t kDecodedChapters = 4;

// A verse key: a plain decimal number of at least one.
std::optional<int> numberOf(const std::string& key) {
  // "12a" fails because reading stops at the "a", before the end of the key; an empty key gives an
  // error, and a negative number falls to the test against 1.
  int value = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
  if (error != std::errc() || end != key.data() + key.size() || value < 1) return std::nullopt;
  return value;
}

// A source, when given, takes the place of the bundled asset. Validation and indexing run on the
// worker.
platform::Task<DiroBibleRepository::Indexed> readIndex(DiroBibleRepository::TextSource source) {
  platform::Task<std::string> reading = source ? source() : platform::AssetBundle::read(kAssetName);
  std::string bytes = co_await std::move(reading);
  auto indexing = platform::runOnWorker([bytes = std::move(bytes)]() mutable {
    if (!g_utf8_validate_len(bytes.data(), bytes.size(), nullptr)) {
      throw FormatError("The Bible text is not valid UTF-8.");
    }
    // The bytes are moved into their final place before indexing, because the ranges refer to
    // exactly this string. Shared ownership lets the text and index be handed on without copying.
    auto text = std::make_shared<const std::string>(std::move(bytes));
    auto index = std::make_shared<const DiroBibleChapterIndex>(indexBibleChapters(*text));
    return DiroBibleRepository::Indexed{std::move(text), std::move(index)};
  });
  DiroBibleRepository::Indexed indexed = co_await std::move(indexing);
  // The canon is checked on the main loop, once the worker has handed the index back.
  const std::vector<std::string>& canon = DiroBibleRepository::books();
  std::size_t missing = std::count_if(canon.begin(), canon.end(),
                                      [&](const std::string& name) { return !indexed.index->contains(name); });
  // Both tests are needed: an extra book changes the size, while a misspelt one keeps the size at
  // 66 but leaves one canonical name missing.
  if (indexed.index->size() != canon.size() || missing != 0) {
    throw FormatError("Bible integrity check failed: " + std::to_string(indexed.index->size()) + " keys, " +
                      std::to_string(missing) + " canonical books missing.");
  }
  co_return indexed;
}

}  // namespace

DiroBibleRepository& DiroBibleRepository::shared() {
  static DiroBibleRepository repository;
  return repository;
}

// The spelling has to equal the keys in the text, capitals included, since readIndex looks these
// names up in the index.
const std::vector<std::string>& DiroBibleRepository::books() {
  static const std::vector<std::string> names = {
      "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges", "Ruth",
      "1 Samuel", "2 Samuel", "1 Kings", "2 Kings", "1 Chronicles", "2 Chronicles", "Ezra",
      "Nehemiah", "Esther", "Job", "Psalm", "Proverbs", "Ecclesiastes", "Song Of Zarizud",
      "Isaiah", "Jeremiah", "Lamentations", "Ezekiel", "Daniel", "Hosea", "Joel", "Amos",
      "Obadiah", "Jonah", "Micah", "Nahum", "Habakkuk", "Zephaniah", "Haggai", "Zechariah",
      "Malachi", "Matthew", "Mark", "Luke", "John", "Acts", "Romans", "1 Corinthians",
      "2 Corinthians", "Galatians", "Ephesians", "Philippians", "Colossians", "1 Thessalonians",
      "2 Thessalonians", "1 Timothy", "2 Timothy", "Titus", "Philemon", "Hebrews", "Deduz",
      "1 Peter", "2 Peter", "1 John", "2 John", "3 John", "Jude", "Revelation"};
  return names;
}

platform::Task<void> DiroBibleRepository::load() {
  if (loaded()) co_return;
  // Taken before the coroutine suspends and checked after it resumes, before any member is touched
  // again.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  auto start = [this] { return readIndex(source_); };
  platform::Task<Indexed> sharing = pending_.get(start);
  Indexed indexed = co_await std::move(sharing);
  ticket.check();
  // Tested a second time because another load may have finished during the wait.
  if (!loaded()) {  // set together, once
    text_ = std::move(indexed.text);
    index_ = std::move(indexed.index);
  }
}

// Hands out shared ownership of both, so they stay alive for the caller and still belong together.
DiroBibleRepository::Indexed DiroBibleRepository::indexed() const {
  requireLoaded();
  return Indexed{text_, index_};
}

// The range must come from an index of this same text. Only the slice it covers is parsed.
std::vector<DiroBibleVerse> decodeBibleChapter(std::string_view text, DiroBibleChapterRange range,
                                               const std::string& book, int chapter) {
  platform::Json verses = platform::parseJson(text.substr(range.start, range.end - range.start), "The Bible chapter");
  if (!verses.is_object()) {
    throw FormatError("Bible chapter is unavailable: " + book + " " + std::to_string(chapter));
  }
  // The set puts verses in numeric order, so 2 comes before 10, which sorting the keys as text
  // would reverse.
  std::set<int> numbers;
  for (const auto& [verseKey, value] : verses.items()) {
    std::optional<int> number = numberOf(verseKey);
    if (!number) throw FormatError("Bible verse key is invalid: " + book + " " + std::to_string(chapter) + ":" + verseKey);
    numbers.insert(*number);
  }
  std::vector<DiroBibleVerse> list;
  for (int number : numbers) {
    const platform::Json& value = verses[std::to_string(number)];
    // A string is taken as it is, null becomes an empty verse, and any other value is shown as its
    // JSON text, so the number 5 becomes "5".
    list.push_back({number, value.is_string() ? value.get<std::string>() : value.is_null() ? "" : value.dump()});
  }
  return list;
}

void DiroBibleRepository::requireLoaded() const {
  if (!loaded()) throw StateError(kNotLoaded);
}

// The list is built on the first request for a book and kept, so a reference can be returned. The
// numbers ascend because the index orders chapters by number. An unknown book throws, whereas
// verses answers with an empty list.
const std::vector<int>& DiroBibleRepository::chapters(const std::string& book) {
  requireLoaded();
  auto found = index_->find(book);
  if (found == index_->end()) throw FormatError("Bible book is unavailable: " + book);
  auto [list, created] = chapterLists_.try_emplace(book);
  if (created) {
    for (const auto& entry : found->second) list->second.push_back(entry.first);
  }
  return list->second;
}

std::vector<DiroBibleVerse> DiroBibleRepository::verses(const std::string& book, int chapter) {
  requireLoaded();
  auto books = index_->find(book);
  if (books == index_->end()) return {};
  auto slice = books->second.find(chapter);
  if (slice == books->second.end()) return {};
  const std::string key = book + ":" + std::to_string(chapter);
  auto cached = std::find_if(decoded_.begin(), decoded_.end(), [&](const auto& entry) { return entry.first == key; });
  if (cached != decoded_.end()) {
    // Splicing moves the entry to the back without copying it, which leaves the least recently
    // read chapter at the front, where eviction takes it.
    decoded_.splice(decoded_.end(), decoded_, cached);  // now the most recently read
    return decoded_.back().second;
  }
  // Counts decoding attempts only; a chapter found in the cache has already returned.
  ++decodings_;
  std::vector<DiroBibleVerse> list = decodeBibleChapter(*text_, slice->second, book, chapter);
  // Stored after decoding succeeds, so a chapter that throws leaves the cache unchanged.
  decoded_.emplace_back(key, list);
  while (decoded_.size() > kDecodedChapters) decoded_.pop_front();
  return list;
}

}  // namespace diro::bible
