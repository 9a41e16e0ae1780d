#pragma once

// A loopback fake of the public library, served by a FakeFirebaseBackend: the static files under
// the library host, and "codexSearch" / "codexRead" as public functions over a small corpus.
// Any file path can be scripted (a 301, a 404, an oversized or chunked body).
//
//   FakeFirebaseBackend backend(FakePublicLibrary::hosts(libraryHost, functionsHost));
//   FakePublicLibrary library(backend, libraryHost);
//   library.putJson("/restored/catalog.json", {{"books", Json::array({...})}});
//   library.addCodexWork({{"id", "w1"}, {"title", "Grace"}}, {{"id", "w1"}, {"pages", ...}});
//   auto client = backend.httpClientFactory()();

#include <diro/platform/json.h>
#include <diro/testing/fake_firebase_backend.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace diro::testing {

class FakePublicLibrary {
 public:
  // Backend hosts whose server also answers the library host.
  static FakeFirebaseHosts hosts(const std::string& libraryHost, const std::string& functionsHost);

  FakePublicLibrary(FakeFirebaseBackend& backend, std::string libraryHost);
  FakePublicLibrary(const FakePublicLibrary&) = delete;
  FakePublicLibrary& operator=(const FakePublicLibrary&) = delete;

  // A file at `path` (beginning with "/") of the library host. Unknown paths answer 404.
  void putFile(const std::string& path, std::string bytes,
               const std::string& contentType = "application/octet-stream");
  void putJson(const std::string& path, const Json& value);
  // The next request of `path` gets `response` instead (several are used in order).
  void scriptNext(const std::string& path, ScriptedResponse response);

  // A work of the searchable corpus: its search entry and the book codexRead returns for its id.
  void addCodexWork(Json entry, Json book);
  // The search matches the query's words against titles, descriptions and authors, without
  // regard to case; a query of "*" matches every work.

  const std::string& libraryHost() const { return libraryHost_; }
  // Requests to the library host, in order (path without the query).
  std::vector<RecordedRequest> fileRequests() const;

 private:
  struct File {
    std::string bytes;
    std::string contentType;
  };
  struct Work {
    Json entry;
    Json book;
  };

  ScriptedResponse serveFile(const RecordedRequest& request);
  ScriptedResponse search(const FakeCallableRequest& call) const;
  ScriptedResponse read(const FakeCallableRequest& call) const;

  FakeFirebaseBackend& backend_;
  std::string libraryHost_;
  std::map<std::string, File> files_;
  std::map<std::string, std::deque<ScriptedResponse>> scripted_;
  std::vector<Work> works_;
};

}  // namespace diro::testing
