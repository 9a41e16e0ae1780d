/*
 * Reads both Aleph volumes from a paged document store over HTTP and turns their documents into
 * readings. load() gets the root and the token, then walks each volume's numbered chapter
 * collections from 1 until one comes back empty. Reader fetches one collection at a time, and
 * entryOf keeps the documents that hold a usable reading. A single table supplies both the
 * collection paths and the names the pages show. A failure while reading ends the whole load, so
 * the caller gets either the full list or the exception, never part of a list.
 */
#include <diro/dashboard/aleph_library.h>

#include <diro/platform/document_pages.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

#include <glib.h>

#include <charconv>
#include <exception>
#include <set>

namespace diro::dashboard {
namespace {

using platform::Json;
using platform::Task;

// Applies only to the client that load() makes itself. A client from the factory keeps its own
// connect limit, while the reply limit below goes with each collection's request in both cases.
constexpr platform::Milliseconds kConnectLimit{20000};
constexpr platform::Milliseconds kReplyLimit{30000};

struct VolumeRecord {
  const char* key;
  const char* topCollection;
  const char* versesCollection;
  const char* shownName;
  const char* letter;
};

// The records are static, so the returned reference stays valid. Any value other than aleph gets
// the Revelation record.
const VolumeRecord& recordOf(DiroAlephVolume volume) {
  static const VolumeRecord kAleph{"aleph", "aleph_book", "aleph_verses", "Aleph", "\u2135"};
  static const VolumeRecord kRevelation{"revelation", "revelation_book", "reveal_verses", "Revelation", "R"};
  return volume == DiroAlephVolume::aleph ? kAleph : kRevelation;
}

struct Reader {
  std::shared_ptr<platform::HttpClient> client;
  std::string token;
  std::string root;

  // Every document of one collection, page by page.
  Task<std::vector<Json>> documents(std::string collection) {
    std::vector<Json> all;
    platform::DocumentPagesRequest request{
        .client = client,
        .root = root,
        .collection = std::move(collection),
        .idToken = token,
        .timeout = kReplyLimit,
        .subject = "library",
        .unavailable = [](int status) { return "Library unavailable (HTTP " + std::to_string(status) + ")"; },
        .repeatedPage = DiroAlephLibrary::kRepeatedPage};
    // Holds a reference to all, which lives in this coroutine's frame and so outlasts the awaited
    // reading. One document that is not an object throws and fails the whole collection.
    auto take = [&all](Json document) {
      if (!document.is_object()) throw FormatError("A library document is not an object.");
      all.push_back(std::move(document));
    };
    Task<void> reading = platform::readDocumentPages(std::move(request), take);
    co_await std::move(reading);
    co_return all;
  }
};

// The reading a document holds, if it is one.
std::optional<DiroAlephEntry> entryOf(DiroAlephVolume volume, std::int64_t collectionChapter, const Json& document) {
  // Static because fields below is bound by reference: a document without fields then reads as an
  // empty object and is skipped as no reading, instead of failing the load.
  static const Json kNoFields = Json::object();
  const Json& fields = document.contains("fields") ? document["fields"] : kNoFields;
  if (!fields.is_object()) throw FormatError("A library document's fields are not an object.");
  const Json* text = nullptr;
  if (auto field = fields.find("text"); field != fields.end() && field->is_object()) {
    if (auto value = field->find("stringValue"); value != field->end()) text = &*value;
  }
  // A missing or unreadable number becomes 0, which the test below rejects together with blank
  // text, so entries have a global number of at least 1.
  const std::int64_t globalId = fields.contains("global_id") ? diroAlephInteger(fields["global_id"]) : 0;
  if (!text || !text->is_string() || platform::diroTrimmedText(text->get<std::string>()).empty() || globalId < 1) {
    return std::nullopt;
  }
  // "chapter" wins when both fields are present. A value below 1 gives way to the number of the
  // collection the document came from: a document in chapter_3 whose chapter reads as 0 gets
  // chapter 3.
  const char* chapterField = fields.contains("chapter") ? "chapter" : "revelation";
  std::int64_t chapter = fields.contains(chapterField) ? diroAlephInteger(fields[chapterField]) : 0;
  if (chapter < 1) chapter = collectionChapter;
  return DiroAlephEntry{volume, globalId, chapter, text->get<std::string>()};
}

}  // namespace

std::string diroAlephVolumeKey(DiroAlephVolume volume) { return recordOf(volume).key; }
std::string diroAlephVolumeName(DiroAlephVolume volume) { return recordOf(volume).shownName; }
std::string diroAlephVolumeLetter(DiroAlephVolume volume) { return recordOf(volume).letter; }

std::string DiroAlephEntry::heading() const {
  const std::string verse = " \u00B7 VERSE " + std::to_string(globalId);
  if (volume == DiroAlephVolume::aleph) return "ALEPH CHAPTER " + std::to_string(chapter) + verse;
  return "REVELATION " + std::to_string(chapter) + verse;
}

// Takes a typed field value, preferring integerValue, which may be held as a string or as a
// number. The whole text must parse: "12" gives 12, while "12a", an empty string or a number too
// large for 64 bits gives 0, which callers treat as absent.
std::int64_t diroAlephInteger(const Json& value) {
  if (!value.is_object()) return 0;
  auto found = value.find("integerValue");
  if (found == value.end()) found = value.find("doubleValue");
  if (found == value.end()) return 0;
  const std::string text = found->is_string() ? found->get<std::string>() : found->dump();
  std::int64_t result = 0;
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (failure != std::errc() || end != text.data() + text.size()) return 0;
  return result;
}

DiroAlephLibrary::DiroAlephLibrary(DocumentsRoot documentsRoot, IdToken idToken, HttpClientFactory makeClient)
    : documentsRoot_(std::move(documentsRoot)), idToken_(std::move(idToken)), makeClient_(std::move(makeClient)) {}

Task<std::vector<DiroAlephEntry>> DiroAlephLibrary::load() const {
  // Copies: the library may go before the load ends.
  const std::string root = documentsRoot_();
  IdToken idToken = idToken_;
  HttpClientFactory makeClient = makeClient_;
  Reader reader;
  reader.root = root;
  // Fetched once and used for every collection of this load. It is awaited before the client
  // exists, so a failure here leaves nothing to abort.
  reader.token = co_await idToken();
  reader.client = makeClient ? makeClient()
                             : std::make_shared<platform::HttpClient>(
                                   platform::HttpClientOptions{.connectTimeout = kConnectLimit});
  std::vector<DiroAlephEntry> entries;
  // Holds the exception until the client's requests have been aborted, so both outcomes pass
  // through the same cleanup before the rethrow.
  std::exception_ptr failure;
  try {
    for (DiroAlephVolume volume : kDiroAlephVolumes) {
      const VolumeRecord& record = recordOf(volume);
      // The first empty collection ends the volume: with chapters 1 and 2 filled and 3 empty,
      // chapter 4 is not asked for. A collection whose documents are all skipped by entryOf is not
      // empty and the walk goes on.
      for (std::int64_t chapter = 1;; ++chapter) {
        std::string collection = std::string(record.topCollection) + "/chapter_" + std::to_string(chapter) + "/" +
                                 record.versesCollection;
        std::vector<Json> documents = co_await reader.documents(std::move(collection));
        if (documents.empty()) break;
        for (const Json& document : documents) {
          if (auto entry = entryOf(volume, chapter, document)) entries.push_back(std::move(*entry));
        }
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Whatever happened, nothing of this load stays in flight.
  reader.client->abortAll();
  if (failure) std::rethrow_exception(failure);
  co_return entries;
}

}  // namespace diro::dashboard
