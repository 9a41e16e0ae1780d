/*
 * Fetches study modules from a remote callable endpoint and keeps a copy of each on disk to fall
 * back on when the endpoint fails. Every request goes through call, which gathers a size-capped
 * body under time limits and lets readReply unwrap it; the catalog and module paths then apply
 * their own checks to the result. In load the cached copy is read first, the catalog is asked
 * second, and a download follows only when the two manifests differ. A module is cached as its
 * reply envelope plus a small manifest file, and the second can be rebuilt from the first.
 */
#include <diro/accounts/firebase_project_config.h>
#include <diro/files/file_system_error.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/paths.h>
#include <diro/platform/time_limit.h>
#include <diro/platform/unique_fd.h>
#include <diro/platform/worker.h>
#include <diro/study/dizododav_library.h>
#include <diro/study/study_text.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace diro::study {
namespace {

constexpr const char* kTimedOut = "Divizivir library timed out.";

// The reply head, and the next chunk of a reply: each owns what it waits on, so that a wait
// given up on its time limit (the client is then aborted) ends on its own.
platform::Task<std::shared_ptr<platform::HttpBodyStream>> openOn(std::shared_ptr<platform::HttpClient> client,
                                                                platform::HttpRequest request) {
  auto opening = client->open(std::move(request));
  platform::HttpBodyStream stream = co_await std::move(opening);
  co_return std::make_shared<platform::HttpBodyStream>(std::move(stream));
}

// No value marks the end of the body, which is what ends the reading loop in call.
platform::Task<std::optional<std::string>> nextChunk(std::shared_ptr<platform::HttpBodyStream> stream) {
  auto reading = stream->readChunk(64 * 1024);
  std::optional<std::string> chunk = co_await std::move(reading);
  co_return chunk;
}

namespace fs = std::filesystem;
using platform::Json;
using platform::OrderedJson;

// Position carries the meaning: book n is entry n - 1, so 1 gives "gen", 40 gives "mat" and 66
// gives "rev". Reordering the list would make moduleId name the wrong modules.
constexpr std::array<std::string_view, 66> kUsfmBooks = {
    "gen", "exo", "lev", "num", "deu", "jos", "jdg", "rut", "1sa", "2sa", "1ki", "2ki", "1ch", "2ch",
    "ezr", "neh", "est", "job", "psa", "pro", "ecc", "sng", "isa", "jer", "lam", "ezk", "dan", "hos",
    "jol", "amo", "oba", "jon", "mic", "nam", "hab", "zep", "hag", "zec", "mal", "mat", "mrk", "luk",
    "jhn", "act", "rom", "1co", "2co", "gal", "eph", "php", "col", "1th", "2th", "1ti", "2ti", "tit",
    "phm", "heb", "jas", "1pe", "2pe", "1jn", "2jn", "3jn", "jud", "rev"};

const char* const kUnsafeEntry = "Unsafe Divizivir cache entry.";
const char* const kUnsafeDirectory = "Unsafe Divizivir cache directory.";

// `id` is written only on a match: "classic-commentary-gen.json" gives "classic-commentary-gen".
// The id part admits no dot, so a manifest file name does not match.
bool isModuleFileName(const std::string& name, std::string& id) {
  static const std::regex pattern("^([a-z][a-z0-9-]{0,79})\\.json$");
  std::smatch match;
  if (!std::regex_match(name, match, pattern)) return false;
  id = match[1].str();
  return true;
}

bool isManifestFileName(const std::string& name) {
  static const std::regex pattern("^[a-z][a-z0-9-]{0,79}\\.manifest\\.json$");
  return std::regex_match(name, pattern);
}

// The status is that of the entry itself, so a link to a regular file gives false, as does an
// absent path.
bool isRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

// The whole file when it is a regular file (a link is not) of at most `limit` bytes.
std::optional<std::string> readRegularFile(const fs::path& path, std::size_t limit) {
  // O_NOFOLLOW makes the open itself fail when the last path component is a link, leaving no gap
  // between a check and the use.
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  struct stat info {};
  // Asks the open descriptor, not the path, so type and size belong to the very file that is read
  // below.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > limit) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  // A read may return fewer bytes than asked for. Reaching the end early means the file shrank
  // after its size was taken, and that gives nothing instead of padded text. An empty file skips
  // the loop and gives an empty string.
  while (done < bytes.size()) {
    ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

// Crosses from the order-keeping JSON type to the plain one that manifests are read from, by
// writing the value out and parsing it again.
Json plainJson(const OrderedJson& value) { return Json::parse(value.dump()); }

// The cached module of `id`, or nothing when it is absent, unusable or for another id.
std::optional<StudyModule> readCachedModule(const fs::path& directory, const std::string& id) {
  // A damaged cache file must look the same as a missing one: load then goes on to the catalog,
  // and listCache moves on to the next name.
  try {
    auto bytes = readRegularFile(directory / (id + ".json"), kDizododavReplyByteLimit);
    if (!bytes || !isStrictUtf8(*bytes)) return std::nullopt;
    StudyModule module = DizododavLibrary::decodeEnvelope(platform::parseOrderedJson(*bytes, "The cached module"));
    // The file name alone proves nothing: an envelope stored under another module's name would
    // otherwise be returned for the wrong id.
    if (module.manifest().id() != id) return std::nullopt;
    return module;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The map already iterates in key order, so moving its values out in turn gives a list sorted by
// id with no id twice.
std::vector<StudyModuleManifest> sortedById(std::map<std::string, StudyModuleManifest> byId) {
  std::vector<StudyModuleManifest> manifests;
  for (auto& [id, manifest] : byId) manifests.push_back(std::move(manifest));
  return manifests;
}

// Works in two passes: manifest files first, as they are small, then module files that the first
// pass did not account for. Those are decoded in full, and their manifest is written back so that
// the next listing can take the short way.
std::vector<StudyModuleManifest> listCache(const DizododavLibrary& library) {
  std::map<std::string, StudyModuleManifest> found;
  try {
    const fs::path directory = library.cacheDirectory();
    // Names are gathered before any file is handled because the second pass adds files to this
    // directory, and whether a running directory iterator sees such additions is unspecified.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    for (const std::string& name : names) {
      if (!isManifestFileName(name)) continue;
      try {
        auto text = readRegularFile(directory / name, kDizododavManifestFileLimit);
        if (!text || !isStrictUtf8(*text)) continue;
        StudyModuleManifest manifest = StudyModuleManifest::fromJson(platform::parseJson(*text, "The manifest"));
        // A manifest counts only under its own id's name and next to a regular module file.
        // Without the second test the listing could offer a module that has no cached content.
        if (name != manifest.id() + ".manifest.json" || !isRegularFile(directory / (manifest.id() + ".json"))) continue;
        found.emplace(manifest.id(), manifest);
      } catch (const std::exception&) {
      }
    }
    for (const std::string& name : names) {
      std::string id;
      // Skipping ids already found avoids decoding whole modules for nothing. A module whose
      // manifest was rejected above does get here, and so has its manifest replaced.
      if (!isModuleFileName(name, id) || name.ends_with(".manifest.json") || found.contains(id)) continue;
      try {
        std::optional<StudyModule> module = readCachedModule(directory, id);
        if (!module) continue;
        // The write comes before the entry is added, so a module whose manifest cannot be written
        // is left out of this listing.
        DizododavLibrary::atomicWrite(directory, id + ".manifest.json", module->manifest().canonicalForm());
        found.emplace(id, module->manifest());
      } catch (const std::exception&) {
      }
    }
  } catch (const std::exception&) {
    // An unsafe or unreadable cache ends the listing with what was gathered.
  }
  return sortedById(std::move(found));
}

}  // namespace

// Accepts 1 to 80 characters: a lower-case letter, then up to 79 letters, digits or hyphens. With
// no dot or slash allowed, an accepted id stays a single file name when load joins it to the cache
// directory.
bool isStudyModuleId(std::string_view id) {
  static const std::regex pattern("^[a-z][a-z0-9-]{0,79}$");
  return std::regex_match(id.begin(), id.end(), pattern);
}

const std::vector<DizododavCommentary>& DizododavCommentaries::all() {
  static const std::vector<DizododavCommentary> commentaries = {
      {"elvar-notes", "Elvar Study Notes"},
      {"classic-commentary", "Classic Commentary"},
      {"selvith-commentary", "Selvith Commentary"},
  };
  return commentaries;
}

bool DizododavCommentaries::contains(std::string_view id) {
  return std::any_of(all().begin(), all().end(), [&](const DizododavCommentary& c) { return c.id == id; });
}

// An unknown commentary is a caller's error and throws, while a missing book or one outside 1 to
// 66 just has no module. "classic-commentary" with book 40 gives "classic-commentary-mat". The
// range test must stay ahead of the table lookup, which has no check of its own.
std::optional<std::string> DizododavCommentaries::moduleId(std::string_view commentary,
                                                           std::optional<std::int64_t> book) {
  if (!contains(commentary)) throw ArgumentError("commentary", std::string(commentary), "Unknown commentary");
  if (!book || *book < 1 || *book > 66) return std::nullopt;
  return std::string(commentary) + "-" + std::string(kUsfmBooks[static_cast<std::size_t>(*book - 1)]);
}

// Fills only the settings left empty, so a caller can replace the endpoint, the directory or the
// client factory separately. call relies on the factory being set here.
DizododavLibrary::DizododavLibrary(Setup setup) : setup_(std::move(setup)) {
  if (setup_.endpoint.empty()) {
    setup_.endpoint = accounts::FirebaseProjectConfig::build().functionsOrigin + "/dizododavLibrary";
  }
  if (setup_.supportDirectory.empty()) setup_.supportDirectory = platform::diroDataDirectory();
  if (!setup_.makeHttpClient) {
    setup_.makeHttpClient = [](const platform::HttpClientOptions& options) {
      return std::make_shared<platform::HttpClient>(options);
    };
  }
}

// The dictionary flag wins: the book is then ignored and the commentary is not even checked for
// being known.
std::optional<std::string> DizododavLibrary::defaultResourceId(std::optional<std::int64_t> book, bool dictionary,
                                                               std::string_view commentary) {
  if (dictionary) return std::string(kDizododavDictionaryId);
  return DizododavCommentaries::moduleId(commentary, book);
}

// Walks from the cache directory up to the root and throws if a component is a link, is something
// other than a directory, or cannot be examined. Components that do not exist yet are accepted,
// since they are created afterwards.
fs::path DizododavLibrary::cacheDirectory() const {
  // Made absolute so that repeated parent_path calls reach the root; a relative path would end the
  // walk early and leave its upper directories unchecked.
  const fs::path directory = fs::absolute(setup_.supportDirectory / "dizododav" / "library");
  for (fs::path at = directory;; at = at.parent_path()) {
    std::error_code error;
    fs::file_status status = fs::symlink_status(at, error);
    if (status.type() == fs::file_type::symlink ||
        (status.type() != fs::file_type::not_found && status.type() != fs::file_type::directory)) {
      throw files::DiroFileSystemError(kUnsafeDirectory, at.string());
    }
    if (at == at.root_path() || at.parent_path() == at) break;
  }
  fs::create_directories(directory);
  return directory;
}

// Writes a temporary file beside the target and renames it over the target, so a reader finds
// either the old content or the complete new one. Both must share a directory, because a rename
// cannot cross file systems. A given `flush` takes the place of fsync, and a non-zero result from
// it counts as failure.
void DizododavLibrary::atomicWrite(const fs::path& directory, const std::string& name, std::string_view bytes,
                                    const std::function<int(int fd)>& flush) {
  const fs::path target = directory / name;
  auto refuseLink = [&] {
    std::error_code error;
    if (fs::symlink_status(target, error).type() == fs::file_type::symlink) {
      throw files::DiroFileSystemError(kUnsafeEntry, target.string());
    }
  };
  refuseLink();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  // The leading dot and the ".tmp" ending keep a leftover from matching either cache name pattern,
  // so listCache passes over it. "a.json" written at microsecond 17 goes through ".a.json-17.tmp".
  const fs::path temporary = directory / ("." + name + "-" + std::to_string(micros) + ".tmp");
  // O_EXCL turns a clash of temporary names into an error instead of letting two writers share a
  // file. Mode 0600 limits access to the owning user.
  platform::UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) files::throwFileSystemError("Cannot create the cache file.", temporary.string(), "open", errno);
  try {
    std::size_t done = 0;
    while (done < bytes.size()) {
      // A write may take only part of the bytes, so the loop carries on from the count accepted so
      // far.
      ssize_t wrote = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) files::throwFileSystemError("Cannot write the cache file.", temporary.string(), "write", errno);
      done += static_cast<std::size_t>(wrote);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on incomplete content.
    if ((flush ? flush(fd.get()) : ::fsync(fd.get())) != 0) {
      files::throwFileSystemError("Cannot flush the cache file.", temporary.string(), "fsync", errno);
    }
    // Releasing the descriptor first keeps its holder from closing the same number a second time.
    // Closing by hand lets a late write error stop the rename.
    if (::close(fd.release()) != 0) {
      files::throwFileSystemError("Cannot close the cache file.", temporary.string(), "close", errno);
    }
    // Another program may have put a link in the target's place while the file was written.
    refuseLink();
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      files::throwFileSystemError("Cannot replace the cache file.", target.string(), "rename", errno);
    }
  } catch (...) {
    // Removal uses the overload that reports through an error code, so a failed clean-up cannot
    // displace the exception being passed on.
    if (isRegularFile(temporary)) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
    }
    throw;
  }
  if (isRegularFile(temporary)) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
  }
}

// Sends one request and returns its "result" object. The time limit is applied afresh to the reply
// head and to each chunk, so a long body that keeps arriving is not cut off by these limits.
platform::Task<OrderedJson> DizododavLibrary::call(OrderedJson data) {
  platform::HttpClientOptions options;
  options.connectTimeout = setup_.timeout;
  std::shared_ptr<platform::HttpClient> client = setup_.makeHttpClient(options);
  platform::HttpRequest request = platform::HttpRequest::postJson(setup_.endpoint, OrderedJson{{"data", data}});
  // With redirects off, a redirect arrives as a status other than 200 and is reported as the
  // library being unavailable.
  request.followRedirects = false;
  request.timeout = setup_.timeout;
  platform::Clock& clock = setup_.clock ? *setup_.clock : platform::systemClock();
  // Exceptions are held here so that the client is aborted after success and failure alike, and
  // only then passed on.
  std::exception_ptr failure;
  std::string body;
  try {
    auto opening = platform::withTimeLimit(openOn(client, std::move(request)), clock, setup_.timeout, kTimedOut);
    std::shared_ptr<platform::HttpBodyStream> stream = co_await std::move(opening);
    std::optional<std::string> declared = stream->headers().get("content-length");
    bool declaredTooLong = false;
    // An oversized reply is refused before its body is read. A length that cannot be parsed counts
    // as too long; an absent one is left to the running count below.
    if (declared) {
      try {
        declaredTooLong = std::stoull(*declared) > kDizododavReplyByteLimit;
      } catch (const std::exception&) {
        declaredTooLong = true;
      }
    }
    if (stream->status() != 200 || declaredTooLong) {
      throw DizododavHttpError(stream->status(), "Divizivir library unavailable.");
    }
    while (true) {
      auto reading = platform::withTimeLimit(nextChunk(stream), clock, setup_.timeout, kTimedOut);
      std::optional<std::string> chunk = co_await std::move(reading);
      if (!chunk) break;
      // Tested before appending, so the body never grows past the limit whatever length was
      // declared. A body of exactly the limit is accepted.
      if (body.size() + chunk->size() > kDizododavReplyByteLimit) {
        throw FormatError("Resource response exceeds size limit.");
      }
      body += *chunk;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  client->abortAll();
  if (failure) std::rethrow_exception(failure);
  // Parsing a large reply is left to a worker. The closure owns the body, so nothing in it refers
  // back to this coroutine's locals.
  auto decoding = platform::runOnWorker([body = std::move(body)] { return readReply(body); });
  co_return co_await std::move(decoding);
}

// Bad UTF-8 and bad JSON give the same message, whatever the parser reported. A valid object
// without an object under "result" gets a different one.
OrderedJson DizododavLibrary::readReply(std::string_view body) {
  OrderedJson reply;
  try {
    if (!isStrictUtf8(body)) throw FormatError("Invalid resource JSON.");
    reply = platform::parseOrderedJson(body, "The resource reply");
  } catch (const std::exception&) {
    throw FormatError("Invalid resource JSON.");
  }
  if (!reply.is_object()) throw FormatError("Invalid resource JSON.");
  auto result = reply.find("result");
  if (result == reply.end() || !result->is_object()) throw FormatError("Invalid callable response.");
  return OrderedJson(std::move(*result));
}

// Serves both fresh replies and cached files, which share one shape: a "manifest" object and a
// "bytesBase64" string. For a value that is not an object both lookups become end(), so the single
// test below covers that case too.
StudyModule DizododavLibrary::decodeEnvelope(const OrderedJson& envelope) {
  auto manifest = envelope.is_object() ? envelope.find("manifest") : envelope.end();
  auto encoded = envelope.is_object() ? envelope.find("bytesBase64") : envelope.end();
  if (manifest == envelope.end() || !manifest->is_object() || encoded == envelope.end() || !encoded->is_string()) {
    throw FormatError("Invalid resource response.");
  }
  const auto& base64 = encoded->get_ref<const std::string&>();
  // The limit is on the encoded text, so an oversized module is refused before memory is spent on
  // decoding it.
  if (base64.size() > kDizododavBase64Limit) throw FormatError("Resource exceeds size limit.");
  StudyModuleManifest parsed = StudyModuleManifest::fromJson(plainJson(*manifest));
  platform::Bytes bytes = platform::base64Decode(base64);
  return StudyModule::fromBytes(parsed, platform::asString(bytes));
}

// A wrong schema or an overlong list rejects the whole catalog, but a faulty element is merely
// dropped. Three elements of which one is malformed and two share an id give a single manifest.
// The length limit counts elements before any are dropped.
platform::Task<std::vector<StudyModuleManifest>> DizododavLibrary::remoteCatalog() {
  auto calling = call(OrderedJson{{"action", "catalog"}});
  OrderedJson reply = co_await std::move(calling);
  auto schema = reply.find("schema");
  auto modules = reply.find("modules");
  if (schema == reply.end() || *schema != kStudyCatalogSchema || modules == reply.end() || !modules->is_array() ||
      modules->size() > kDizododavCatalogLimit) {
    throw FormatError("Invalid Divizivir catalog.");
  }
  std::map<std::string, StudyModuleManifest> byId;
  for (const OrderedJson& element : *modules) {
    if (!element.is_object()) continue;
    try {
      StudyModuleManifest manifest = StudyModuleManifest::fromJson(plainJson(element));
      // Copied before the move below, because the order in which call arguments are evaluated is
      // not fixed.
      const std::string id = manifest.id();
      byId.emplace(id, std::move(manifest));  // an earlier element with the id wins
    } catch (const std::exception&) {
    }
  }
  co_return sortedById(std::move(byId));
}

// The cache is listed only when the remote request throws; an empty remote catalog is returned as
// it is. The listing stands after the handler because a coroutine cannot await inside a catch
// block.
platform::Task<std::vector<StudyModuleManifest>> DizododavLibrary::catalog() {
  try {
    auto fetching = remoteCatalog();
    co_return co_await std::move(fetching);
  } catch (const std::exception&) {
  }
  auto listing = cachedManifests();
  co_return co_await std::move(listing);
}

platform::Task<std::vector<StudyModuleManifest>> DizododavLibrary::cachedManifests() {
  // The worker gets its own copy of the library, so the listing does not depend on this object
  // still existing.
  DizododavLibrary library(setup_);
  auto listing = platform::runOnWorker([library] { return listCache(library); });
  co_return co_await std::move(listing);
}

platform::Task<StudyModule> DizododavLibrary::download(StudyModuleManifest listed, fs::path directory) {
  auto calling = call(OrderedJson{{"action", "module"}, {"id", listed.id()}});
  OrderedJson reply = co_await std::move(calling);
  auto decoding = platform::runOnWorker([reply] { return DizododavLibrary::decodeEnvelope(reply); });
  StudyModule module = co_await std::move(decoding);
  // Compared before anything is stored, so a module replaced between the catalog request and this
  // one is refused and leaves the cache untouched.
  if (!(module.manifest() == listed)) throw FormatError("Catalog and resource identity differ.");
  const std::string id = listed.id();
  // The envelope goes first and the manifest second. If a first download stops between them,
  // listCache can still rebuild the manifest from the envelope, whereas a manifest alone would be
  // ignored.
  auto storing = platform::runOnWorker([reply, directory, id] {
    DizododavLibrary::atomicWrite(directory, id + ".json", reply.dump());
    StudyModuleManifest manifest = StudyModuleManifest::fromJson(plainJson(reply.at("manifest")));
    DizododavLibrary::atomicWrite(directory, id + ".manifest.json", manifest.canonicalForm());
  });
  co_await std::move(storing);
  co_return module;
}

// Prefers the catalog's current version and falls back on the cached one. The id is checked before
// it becomes part of a path, and a refused cache directory ends the load before any request is
// made.
platform::Task<StudyModule> DizododavLibrary::load(std::string id) {
  if (!isStudyModuleId(id)) throw FormatError("Invalid Divizivir resource ID.");
  const fs::path directory = cacheDirectory();
  auto reading = platform::runOnWorker([directory, id] { return readCachedModule(directory, id); });
  std::optional<StudyModule> cached = co_await std::move(reading);
  std::exception_ptr failure;
  try {
    auto fetching = remoteCatalog();
    std::vector<StudyModuleManifest> catalog = co_await std::move(fetching);
    auto listed = std::find_if(catalog.begin(), catalog.end(),
                               [&](const StudyModuleManifest& manifest) { return manifest.id() == id; });
    if (listed == catalog.end()) throw FormatError("Divizivir resource unavailable.");
    // Equal manifests mean the cached copy is current, which saves the download.
    if (cached && cached->manifest() == *listed) co_return *cached;
    auto downloading = download(*listed, directory);
    co_return co_await std::move(downloading);
  } catch (...) {
    failure = std::current_exception();
  }
  // Covers every failure above, including an id that has left the catalog and a cache write that
  // failed. The original error reaches the caller only when there is no cached copy.
  if (cached) co_return *cached;
  std::rethrow_exception(failure);
}

// Gives an empty list, without any request, when the book has no module, and otherwise a list of
// exactly one. An unknown commentary still throws.
platform::Task<std::vector<StudyModule>> DizododavLibrary::loadDefault(std::optional<std::int64_t> book,
                                                                      bool dictionary, std::string commentary) {
  std::optional<std::string> id = defaultResourceId(book, dictionary, commentary);
  if (!id) co_return std::vector<StudyModule>{};
  auto loading = load(*id);
  StudyModule module = co_await std::move(loading);
  co_return std::vector<StudyModule>{std::move(module)};
}

}  // namespace diro::study
