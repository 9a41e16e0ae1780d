/*
 * Answers library file requests and the two codex functions from data a test puts in memory. The
 * constructor registers handlers with the backend, and these read the maps and the list of works
 * when a request arrives, so a test can add data after construction. A file request takes a
 * scripted response first, then a stored file, then a 404. Search filters and pages the works by
 * their entries, while read hands out the book stored beside the entry.
 */
#include <diro/testing/fake_public_library.h>

#include <glib.h>

#include <algorithm>

namespace diro::testing {

namespace {

// GLib returns a newly allocated string, so it is copied and then freed here.
std::string lowered(const std::string& text) {
  char* lower = g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size()));
  std::string result(lower);
  g_free(lower);
  return result;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> found;
  std::string word;
  // The added space ends the last word, which would otherwise never be stored: "Amazing  Grace"
  // gives "amazing" and "grace", and the double space adds no empty word.
  for (char c : lowered(text) + " ") {
    if (c == ' ' || c == '\t' || c == '\n') {
      if (!word.empty()) found.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return found;
}

// Every query word must occur, in any order and also inside a longer word: "grac" finds "Grace". A
// blank query has no words, so it matches every work.
bool matches(const Json& entry, const std::vector<std::string>& queryWords) {
  if (queryWords.size() == 1 && queryWords[0] == "*") return true;
  std::string haystack;
  // The space before each field keeps a word from matching across the end of one field and the
  // start of the next.
  for (const char* key : {"title", "description", "author"}) {
    if (entry.contains(key) && entry[key].is_string()) haystack += " " + entry[key].get<std::string>();
  }
  if (entry.contains("authors") && entry["authors"].is_array()) {
    for (const Json& author : entry["authors"]) {
      if (author.is_string()) haystack += " " + author.get<std::string>();
    }
  }
  haystack = lowered(haystack);
  return std::all_of(queryWords.begin(), queryWords.end(), [&haystack](const std::string& word) {
    return haystack.find(word) != std::string::npos;
  });
}

}  // namespace

FakeFirebaseHosts FakePublicLibrary::hosts(const std::string& libraryHost,
                                           const std::string& functionsHost) {
  FakeFirebaseHosts hosts;
  hosts.functionsHost = functionsHost;
  hosts.otherHosts.push_back(libraryHost);
  return hosts;
}

FakePublicLibrary::FakePublicLibrary(FakeFirebaseBackend& backend, std::string libraryHost)
    : backend_(backend), libraryHost_(std::move(libraryHost)) {
  // The handlers keep a pointer to this object, so it must be alive whenever the backend serves a
  // request for them.
  backend_.serveHost(libraryHost_, [this](const RecordedRequest& request) { return serveFile(request); });
  backend_.publicFunction("codexSearch", [this](const FakeCallableRequest& call) { return search(call); });
  backend_.publicFunction("codexRead", [this](const FakeCallableRequest& call) { return read(call); });
}

void FakePublicLibrary::putFile(const std::string& path, std::string bytes,
                                const std::string& contentType) {
  files_[path] = File{std::move(bytes), contentType};
}

void FakePublicLibrary::putJson(const std::string& path, const Json& value) {
  putFile(path, value.dump(), "application/json");
}

void FakePublicLibrary::scriptNext(const std::string& path, ScriptedResponse response) {
  scripted_[path].push_back(std::move(response));
}

void FakePublicLibrary::addCodexWork(Json entry, Json book) {
  works_.push_back(Work{std::move(entry), std::move(book)});
}

std::vector<RecordedRequest> FakePublicLibrary::fileRequests() const {
  return backend_.requests(libraryHost_);
}

ScriptedResponse FakePublicLibrary::serveFile(const RecordedRequest& request) {
  // A scripted response is used up by one request and leaves the stored file alone: after one
  // scripted 404, the second request gets the file again.
  if (auto queued = scripted_.find(request.path); queued != scripted_.end() && !queued->second.empty()) {
    ScriptedResponse response = std::move(queued->second.front());
    queued->second.pop_front();
    return response;
  }
  auto found = files_.find(request.path);
  if (found == files_.end()) return ScriptedResponse::text("Not found", 404);
  ScriptedResponse response;
  response.body = found->second.bytes;
  response.headers.set("Content-Type", found->second.contentType);
  return response;
}

ScriptedResponse FakePublicLibrary::search(const FakeCallableRequest& call) const {
  const Json& data = call.data;
  if (!data.is_object() || !data.contains("query") || !data["query"].is_string()) {
    return FakeFirebaseBackend::callableError("INVALID_ARGUMENT", "A query is required.");
  }
  const std::int64_t limit = data.value("limit", 20);
  const std::int64_t offset = data.value("offset", 0);
  std::vector<std::string> queryWords = words(data["query"].get<std::string>());
  Json results = Json::array();
  std::int64_t total = 0;
  for (const Work& work : works_) {
    if (!matches(work.entry, queryWords)) continue;
    // Here total is the index of this match. With five matches, offset 2 and limit 2, those at 2
    // and 3 are returned; counting goes on to 5, and hasMore is true because 4 < 5.
    if (total >= offset && total < offset + limit) results.push_back(work.entry);
    ++total;
  }
  return FakeFirebaseBackend::result({{"query", data["query"]},
                                      {"results", results},
                                      {"totalMatches", total},
                                      {"hasMore", offset + limit < total}});
}

ScriptedResponse FakePublicLibrary::read(const FakeCallableRequest& call) const {
  const Json& data = call.data;
  if (!data.is_object() || !data.contains("id") || !data["id"].is_string()) {
    return FakeFirebaseBackend::callableError("INVALID_ARGUMENT", "An id is required.");
  }
  // The id is looked up in the search entry, not in the book, and the first work added wins when
  // two share an id.
  for (const Work& work : works_) {
    if (work.entry.value("id", "") == data["id"].get<std::string>()) {
      return FakeFirebaseBackend::result(work.book);
    }
  }
  return FakeFirebaseBackend::callableError("NOT_FOUND", "No such work.");
}

}  // namespace diro::testing
