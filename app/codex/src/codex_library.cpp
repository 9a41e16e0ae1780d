/*
 * Talks to the public library: catalogues and the books of two collections are static JSON files,
 * while search and all other books go through callable functions. Every request runs through
 * fetchJson_, which is given a byte limit per kind of reply, and the replies are turned into
 * entries, a search page or a book. A malformed list or object fails the whole call.
 */
#include <diro/codex/codex_library.h>
#include <diro/codex/codex_settings.h>

#include "codex_json_readers.h"
#include "utf16_units.h"

#include <glib.h>

namespace diro::codex {

namespace {

// Strips Unicode white space from both ends, stepping by whole characters so that no multi-byte
// one is cut. The GLib calls expect valid UTF-8. Text of white space alone gives an empty string.
std::string trimmed(const std::string& text) {
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  while (begin < end && g_unichar_isspace(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
  while (end > begin) {
    const char* last = g_utf8_find_prev_char(begin, end);
    if (!last || !g_unichar_isspace(g_utf8_get_char(last))) break;
    end = last;
  }
  return std::string(begin, end);
}

// Wraps the arguments as {"data": ...}, the shape both function calls send; their answers are read
// from "result".
OrderedJson callableBody(OrderedJson data) {
  OrderedJson body = OrderedJson::object();
  body["data"] = std::move(data);
  return body;
}

}  // namespace

// Without a fetcher of the caller's own, requests go through httpsFetcher with its default
// dependencies.
DiroCodexLibrary::DiroCodexLibrary() : fetchJson_(httpsFetcher()) {}

DiroCodexLibrary::DiroCodexLibrary(DiroCodexFetchJson fetchJson) : fetchJson_(std::move(fetchJson)) {}

platform::Task<std::vector<DiroCodexEntry>> DiroCodexLibrary::catalog(std::string collection,
                                                                      std::string member) const {
  std::string uri = "https://" + DiroCodexSettings::libraryHost() + "/" + collection + "/catalog.json";
  auto fetched = fetchJson_(std::move(uri), std::nullopt, kCatalogBytes);
  OrderedJson reply = co_await std::move(fetched);
  std::vector<DiroCodexEntry> entries;
  // `member` names the list within the reply. An absent list gives no entries, but one element
  // that is not an object fails the catalogue.
  for (const OrderedJson& object : detail::maps(detail::member(reply, member.c_str()))) {
    entries.push_back(DiroCodexEntry::fromJson(object, collection));
  }
  co_return entries;
}

platform::Task<std::vector<DiroCodexEntry>> DiroCodexLibrary::restored() const {
  return catalog(kRestoredCollection, "books");
}

platform::Task<std::vector<DiroCodexEntry>> DiroCodexLibrary::artifacts() const {
  return catalog(kArtifactsCollection, "artifacts");
}

platform::Task<DiroCodexSearchPage> DiroCodexLibrary::search(std::string query,
                                                             std::int64_t offset) const {
  if (offset < 0) throw ArgumentError("offset", std::to_string(offset), "Must not be negative");
  query = trimmed(query);
  // The default is chosen after trimming, so a query of spaces alone uses it too. The length limit
  // then applies to the text that is really sent.
  if (query.empty()) query = DiroCodexSettings::defaultQuery();
  if (detail::unitsBefore(query, query.size()) > kQueryLimit) throw ArgumentError("Search is too long.");

  OrderedJson data = OrderedJson::object();
  data["query"] = query;
  data["limit"] = kPageSize;
  data["offset"] = offset;
  data["groupEditions"] = true;
  auto fetched = fetchJson_(DiroCodexSettings::functionsOrigin() + "codexSearch",
                            callableBody(std::move(data)), kSearchBytes);
  OrderedJson reply = co_await std::move(fetched);
  const OrderedJson& result = detail::requireMap(detail::member(reply, "result"));

  DiroCodexSearchPage page;
  for (const OrderedJson& object : detail::maps(detail::member(result, "results"))) {
    page.results.push_back(DiroCodexEntry::fromJson(object, kCodexCollection));
  }
  // The request asked for at most kPageSize results, so a longer list breaks the agreement and is
  // refused rather than cut.
  if (page.results.size() > static_cast<std::size_t>(kPageSize)) {
    throw FormatError("Search page exceeds limit.");
  }
  const auto count = static_cast<std::int64_t>(page.results.size());
  // Without a usable total, the number of results on this page stands in for it.
  page.totalMatches = detail::integer(detail::member(result, "totalMatches")).value_or(count);
  const OrderedJson& hasMore = detail::member(result, "hasMore");
  // An empty page reports no more results whatever the reply says; its nextOffset equals the
  // offset, so a caller paging on would ask for the same page again.
  page.hasMore = hasMore.is_boolean() && hasMore.get<bool>() && count > 0;
  // Advances by the results received, not by the page size: offset 40 with 7 results gives 47.
  page.nextOffset = offset + count;
  co_return page;
}

platform::Task<DiroCodexBook> DiroCodexLibrary::read(DiroCodexEntry entry) const {
  const int idUnits = detail::unitsBefore(entry.id(), entry.id().size());
  if (idUnits < 1 || idUnits > 500) throw FormatError("Book identity is missing or invalid.");
  OrderedJson book;
  if (entry.collection() == kRestoredCollection || entry.collection() == kArtifactsCollection) {
    const bool restored = entry.collection() == kRestoredCollection;
    // The file's path comes from the entry's own source object. An absent one becomes an empty
    // string, and assetUri is given the ending and folder expected for the collection.
    std::string value =
        detail::stringOr(detail::member(entry.source(), restored ? "storagePath" : "json"));
    std::string uri =
        assetUri(value, ".json", restored ? "restored/books/" : "artifacts/works/");
    auto fetched = fetchJson_(std::move(uri), std::nullopt, kBookBytes);
    book = co_await std::move(fetched);
  } else {
    OrderedJson data = OrderedJson::object();
    data["id"] = entry.id();
    auto fetched = fetchJson_(DiroCodexSettings::functionsOrigin() + "codexRead",
                              callableBody(std::move(data)), kBookBytes);
    OrderedJson reply = co_await std::move(fetched);
    // A function's reply carries the book under "result", whereas a static file is the book
    // itself.
    book = detail::requireMap(detail::member(reply, "result"));
  }
  co_return DiroCodexBook::fromJson(book);
}

}  // namespace diro::codex
