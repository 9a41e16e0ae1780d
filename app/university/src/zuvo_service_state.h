#pragma once

// What FirebaseZuvoUniversityService and its loads share: the settings, the one HTTP client,
// the document reads in flight and the book index.

#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/shared_result.h>
#include <diro/university/firebase_zuvo_university_service.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace diro::university {

using ZuvoBookIndex = std::map<std::string, std::string>;

struct FirebaseZuvoUniversityService::State {
  FirebaseZuvoUniversityDependencies dependencies;
  std::shared_ptr<platform::HttpClient> client;
  // (document path, Authorization value) -> the read still running for it.
  std::map<std::pair<std::string, std::string>, std::shared_ptr<platform::SharedPending<platform::Json>>> inFlight;
  std::optional<ZuvoBookIndex> bookIndex;
  platform::SharedPending<ZuvoBookIndex> bookIndexLoad;
  // Names the materials' temporary files apart.
  std::uint64_t downloads = 0;
};

namespace detail {

// The reply's JSON object, after the checks every read and call makes in this order: JSON
// ("ZUVO service returned invalid JSON (<status>)."), a status of 200 to 299 ("ZUVO service
// request failed (<status>)."), an object ("ZUVO service response must be an object.").
platform::Json zuvoReplyObject(const platform::HttpResponse& reply);
// The document's "fields" object ("ZUVO Firestore document has no fields.").
platform::Json zuvoDocumentFields(const platform::Json& document);
// The text of a string field ("ZUVO Firestore field <name> is invalid.").
std::string zuvoTextField(const platform::Json& fields, const std::string& name);
// `collection` + "/" + the id as one percent-encoded segment; FormatError kInvalidPath for an
// empty, "." or ".." id.
std::string zuvoDocumentPath(const std::string& collection, const std::string& id);

// The text of a remote pdf or document material, downloaded into the cache when it is not
// there yet.
platform::Task<std::string> zuvoMaterialText(std::shared_ptr<FirebaseZuvoUniversityService::State> state,
                                             std::string address, std::string kind);
std::filesystem::path zuvoMaterialFile(const FirebaseZuvoUniversityService::State& state, const std::string& address,
                                       const std::string& kind);

}  // namespace detail
}  // namespace diro::university
