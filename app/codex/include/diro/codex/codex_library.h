#pragma once

// DiroCodexLibrary: the only way to the public library. It lists the restored and artifacts
// catalogues, searches the codex corpus a page of 20 at a time, reads the book of any entry and
// turns catalogue paths into safe library URLs. Every exchange goes through the JSON fetcher
// given to it (by default the built-in HTTPS fetcher); the request shapes, byte caps and reply
// checks hold whichever fetcher runs them. Nothing is cached, kept or retried.
//
//   DiroCodexLibrary library;
//   DiroCodexSearchPage page = co_await library.search("grace", 20);
//   DiroCodexBook book = co_await library.read(page.results.at(0));

#include <diro/codex/codex_records.h>
#include <diro/platform/http.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::codex {

// (uri, body or none, maximum body bytes) -> the reply's JSON object.
using DiroCodexFetchJson = std::function<platform::Task<OrderedJson>(
    std::string uri, std::optional<OrderedJson> body, std::size_t maxBytes)>;

struct DiroCodexSearchPage {
  // In reply order, at most 20, collection "codex".
  std::vector<DiroCodexEntry> results;
  // What the library reports, or the page's result count when it reports no whole number.
  std::int64_t totalMatches = 0;
  // The library says more follow, and this page is not empty.
  bool hasMore = false;
  // The requested offset plus the result count.
  std::int64_t nextOffset = 0;
};

// A reply of the library with a status other than 200 (redirects included).
class DiroCodexHttpError : public platform::HttpError {
 public:
  DiroCodexHttpError(std::string url, int status);
  DiroCodexHttpError(std::string url, int status, const std::string& message);
  const std::string& url() const { return url_; }
  int status() const { return status_; }

 private:
  std::string url_;
  int status_;
};

// How the built-in fetcher reaches the network; tests hand in clients that reach their fake.
struct DiroCodexHttpsDependencies {
  // A new client for one exchange; by default one with a 25-second connection time-out.
  std::function<std::shared_ptr<platform::HttpClient>()> makeHttpClient;
  platform::Clock* clock = nullptr;
};

class DiroCodexLibrary {
 public:
  static constexpr std::size_t kCatalogBytes = 2 * 1024 * 1024;
  static constexpr std::size_t kSearchBytes = 2 * 1024 * 1024;
  static constexpr std::size_t kBookBytes = 16 * 1024 * 1024;
  static constexpr int kPageSize = 20;
  static constexpr int kQueryLimit = 500;
  static constexpr platform::Milliseconds kExchangeLimit{25000};

  // With the built-in fetcher.
  DiroCodexLibrary();
  explicit DiroCodexLibrary(DiroCodexFetchJson fetchJson);

  platform::Task<std::vector<DiroCodexEntry>> restored() const;
  platform::Task<std::vector<DiroCodexEntry>> artifacts() const;
  // ArgumentError naming "offset" for a negative offset and "Search is too long." for a query
  // over 500 code units, both before any request.
  platform::Task<DiroCodexSearchPage> search(std::string query, std::int64_t offset = 0) const;
  platform::Task<DiroCodexBook> read(DiroCodexEntry entry) const;

  // The safe https URL on the library host of a catalogue path or library URL, which must lie
  // below `prefix` and end with `extension`; FormatError "Unsafe catalog asset URL." or
  // "Unsafe catalog asset path." otherwise.
  static std::string assetUri(std::string_view value, std::string_view extension,
                              std::string_view prefix);

  // The built-in fetcher: GET, or POST with a JSON body, to the library host or the functions'
  // host only; redirects are not followed; 25 s for the whole exchange.
  static DiroCodexFetchJson httpsFetcher(DiroCodexHttpsDependencies dependencies = {});
  static platform::Task<OrderedJson> httpsJson(std::string uri, std::optional<OrderedJson> body,
                                               std::size_t maxBytes,
                                               DiroCodexHttpsDependencies dependencies = {});
  // Reads the body with the cap enforced chunk by chunk, then decodes it on a worker as one
  // JSON object.
  static platform::Task<OrderedJson> decodeJsonStream(platform::HttpBodyStream& response,
                                                      std::size_t maxBytes);

  const DiroCodexFetchJson& fetchJson() const { return fetchJson_; }

 private:
  platform::Task<std::vector<DiroCodexEntry>> catalog(std::string collection,
                                                      std::string member) const;

  DiroCodexFetchJson fetchJson_;
};

}  // namespace diro::codex
