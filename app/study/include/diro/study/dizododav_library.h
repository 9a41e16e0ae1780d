#pragma once

// DizododavLibrary: the study library client. It fetches study modules that do not ship with
// the application (per-book commentaries, the dictionary, others) from the backend function
// "dizododavLibrary", verifies them and keeps the verified copies in a cache below the
// application's support directory ("dizododav/library"), so that a module once downloaded
// stays readable when the service cannot be reached. It holds no state between calls.
//
//   DizododavLibrary library;
//   StudyModule commentary = co_await library.load("elvar-notes-jhn");
//
// Cache files per module id: "<id>.json" (the service's module envelope, compact JSON) and
// "<id>.manifest.json" (the manifest's canonical form). Writes go through ".<name>-<µs>.tmp"
// and a rename; a symbolic link in the cache, or on the way to it, is refused.

#include <diro/platform/http.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/study/study_module.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::study {

inline constexpr std::size_t kDizododavReplyByteLimit = 31457280;
inline constexpr std::size_t kDizododavBase64Limit = 27962028;
inline constexpr std::size_t kDizododavCatalogLimit = 1000;
inline constexpr std::size_t kDizododavManifestFileLimit = 16384;

struct DizododavCommentary {
  std::string id;
  std::string label;
};

// The commentaries a user may choose, the first being the default. Each is stored per Bible
// book: module id = commentary id + "-" + the book's USFM code in lower case ("-gen").
class DizododavCommentaries {
 public:
  static const std::vector<DizododavCommentary>& all();
  static const DizododavCommentary& defaultCommentary() { return all().front(); }
  static bool contains(std::string_view id);
  // ArgumentError (argument "commentary") for an unknown commentary; nothing for a book
  // outside 1 to 66 or none.
  static std::optional<std::string> moduleId(std::string_view commentary, std::optional<std::int64_t> book);
};

// The dictionary's module id (one module, not per book).
inline constexpr const char* kDizododavDictionaryId = "bible-dictionary";

// Whether `id` is a study module id: ^[a-z][a-z0-9-]{0,79}$.
bool isStudyModuleId(std::string_view id);

// The study library's refusing HTTP status ("Divizivir library unavailable.").
class DizododavHttpError : public std::runtime_error {
 public:
  DizododavHttpError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

class DizododavLibrary {
 public:
  using HttpClientFactory =
      std::function<std::shared_ptr<platform::HttpClient>(const platform::HttpClientOptions&)>;

  struct Setup {
    // The function's URI; the build's functions origin + "/dizododavLibrary" when empty.
    std::string endpoint;
    // The application's support directory (platform::diroDataDirectory()) when empty.
    std::filesystem::path supportDirectory;
    // A plain HttpClient with the given options when empty.
    HttpClientFactory makeHttpClient;
    // The connection, response-head and chunk-gap limit.
    platform::Milliseconds timeout{20000};
    // Times the response head and the gaps between chunks; the system clock when null.
    platform::Clock* clock = nullptr;
  };

  DizododavLibrary() : DizododavLibrary(Setup{}) {}
  explicit DizododavLibrary(Setup setup);

  // The service's catalogue, or the cached manifests when fetching or checking it fails in
  // any way. Never fails.
  platform::Task<std::vector<StudyModuleManifest>> catalog();
  // The manifests of the cached modules, sorted by id; rebuilds a lost manifest file from its
  // module. Never fails: an unusable cache gives what was gathered.
  platform::Task<std::vector<StudyModuleManifest>> cachedManifests();
  // The module: the cached copy while the catalogue lists it unchanged, else a fresh
  // download that replaces both cache files; on any failure the cached copy when there is
  // one. FormatError "Invalid Divizivir resource ID." for another id form; "Divizivir
  // resource unavailable." when the catalogue lacks it; the service's, the envelope's and the
  // cache's errors otherwise.
  platform::Task<StudyModule> load(std::string id);
  // Nothing when defaultResourceId gives no id, else the one module.
  platform::Task<std::vector<StudyModule>> loadDefault(std::optional<std::int64_t> book, bool dictionary,
                                                       std::string commentary = DizododavCommentaries::defaultCommentary().id);
  static std::optional<std::string> defaultResourceId(std::optional<std::int64_t> book, bool dictionary,
                                                      std::string_view commentary =
                                                          DizododavCommentaries::defaultCommentary().id);

  // Writes `bytes` as `name` in `directory` through an exclusive temporary file, flushed and
  // renamed. files::DiroFileSystemError "Unsafe Divizivir cache entry." when the target is a
  // symbolic link (before and after writing); the temporary file never outlives a failure.
  // `flush` makes the temporary file durable (fsync when empty): 0, or -1 with errno set.
  static void atomicWrite(const std::filesystem::path& directory, const std::string& name, std::string_view bytes,
                          const std::function<int(int fd)>& flush = {});
  // The cache directory, created when missing. files::DiroFileSystemError "Unsafe Divizivir
  // cache directory." when it or any parent is a symbolic link or not a directory.
  std::filesystem::path cacheDirectory() const;

  const std::string& endpoint() const { return setup_.endpoint; }

  // The "result" object of a reply body of the service: FormatError "Invalid resource JSON."
  // (not strict UTF-8, not JSON, not an object) or "Invalid callable response.".
  static platform::OrderedJson readReply(std::string_view body);
  // The module of an envelope (a module reply's result or a cached "<id>.json"): "manifest" (an
  // object) and "bytesBase64" (a string of at most the Base64 length of 20 MiB), checked against
  // each other. FormatError "Invalid resource response." / "Resource exceeds size limit.", and
  // the errors of the manifest, the Base64 and StudyModule::fromBytes.
  static StudyModule decodeEnvelope(const platform::OrderedJson& envelope);

 private:
  platform::Task<platform::OrderedJson> call(platform::OrderedJson data);
  platform::Task<std::vector<StudyModuleManifest>> remoteCatalog();
  platform::Task<StudyModule> download(StudyModuleManifest listed, std::filesystem::path directory);

  Setup setup_;
};

}  // namespace diro::study
