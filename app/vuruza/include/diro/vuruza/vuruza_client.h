#pragma once

// VuruzaClient runs Vuruza discoveries for one signed-in user: it gathers the user's personal
// context from the local assistant context, authenticates with the user's identity token,
// posts one "ostrel.vuruza.v1" request to the assistant backend and returns the experiences
// of a bounded reply that pass every rule. It stores nothing. Every step re-checks that the
// client is open and its owner is still the one signed in; close() aborts what is in flight.
//
//   auto client = VuruzaClient::create(selectSurfer, [&] { return auth->uid(); }, uid,
//                                      [auth, uid] { return auth->requireIdTokenForUid(uid); });
//   auto experiences = co_await client->discover({.preferences = store->preferences()});

#include <diro/platform/cancellation.h>
#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/vuruza/vuruza_records.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::vuruza {

inline constexpr const char* kVuruzaProtocol = "ostrel.vuruza.v1";
inline constexpr const char* kVuruzaPath = "/api/v1/ostrel/vuruza";
inline constexpr const char* kVuruzaAccountChanged = "Vuruza account changed or session ended.";
inline constexpr std::size_t kVuruzaReplyLimit = 262144;
inline constexpr platform::Milliseconds kVuruzaDiscoveryTimeLimit{90000};

// What one discovery asks for; the same arguments the session shares in-flight requests by.
struct VuruzaDiscoveryRequest {
  VuruzaPreferences preferences = VuruzaPreferences();
  // "discover", "switch" or "ultra".
  std::string mode = "discover";
  // What happened, in mode "switch".
  std::string issue;
  // "event" or "ongoing".
  std::string issueKind = "event";
  // Notes the user wrote after finished experiences.
  std::vector<std::string> reflections;
  // Ids and links of experiences already saved.
  std::vector<std::string> previous;
};

// The local context selector: a query to the user's personal corpus, answered with a JSON
// object.
using VuruzaContextSelector = std::function<platform::Task<platform::OrderedJson>(std::string)>;
using VuruzaUidReader = std::function<std::optional<std::string>()>;
using VuruzaTokenSource = std::function<platform::Task<std::string>()>;

struct VuruzaClientDependencies {
  // https://host[:port] of the assistant backend; the build's origin when empty.
  std::string origin;
  // The HTTP client of the client's requests; a plain one when none.
  std::function<std::shared_ptr<platform::HttpClient>()> makeHttpClient;
  // Request ids, the Ultra departure test and the time limit; the system clock when none.
  platform::Clock* clock = nullptr;
};

class VuruzaClient : public std::enable_shared_from_this<VuruzaClient> {
 public:
  static std::shared_ptr<VuruzaClient> create(VuruzaContextSelector selectContext,
                                              VuruzaUidReader currentUid, std::string owner,
                                              VuruzaTokenSource idToken,
                                              VuruzaClientDependencies dependencies = {});
  ~VuruzaClient();

  const std::string& owner() const { return owner_; }

  platform::Task<std::vector<VuruzaExperience>> discover(VuruzaDiscoveryRequest request);
  // Ends the client for good and aborts the requests in flight.
  void close();

  // Public for make_shared only; use create().
  struct Private {
    explicit Private() = default;
  };
  VuruzaClient(Private, VuruzaContextSelector selectContext, VuruzaUidReader currentUid,
               std::string owner, VuruzaTokenSource idToken,
               VuruzaClientDependencies dependencies);

 private:
  static platform::Task<std::vector<VuruzaExperience>> run(std::shared_ptr<VuruzaClient> self,
                                                           VuruzaDiscoveryRequest request);
  static platform::Task<std::vector<VuruzaExperience>> exchange(
      std::shared_ptr<VuruzaClient> self, std::shared_ptr<platform::HttpClient> http,
      platform::HttpRequest request, std::string requestId, VuruzaDiscoveryRequest discovery);
  // StateError kVuruzaAccountChanged unless open and still owned.
  void check() const;
  bool owned() const;
  platform::Clock& clock() const;

  VuruzaContextSelector selectContext_;
  VuruzaUidReader currentUid_;
  std::string owner_;
  VuruzaTokenSource idToken_;
  VuruzaClientDependencies dependencies_;
  std::shared_ptr<platform::HttpClient> http_;
  bool closed_ = false;
  std::uint64_t sequence_ = 0;
  std::vector<std::shared_ptr<platform::CancellationSource>> pending_;
};

}  // namespace diro::vuruza
