#pragma once

// The phone's apps as report capabilities: each id of the map drives one app's client with the
// operation's input text and answers a text. Every call first checks that the job is still open
// and its owner still signed in ("Account changed." otherwise); tokens and backend calls pass
// the same check, so nothing is sent for an account that is gone. boost.3d and boost.ministry
// journal each of their ten model calls, so a resumed report replays finished phases and never
// sends a phase whose outcome is unknown. tube.search answers the first eight lesson videos.
//
//   RiduzovivCapabilityMap map;
//   addRiduzovivLocalCapabilities(map, locals);
//   riduzovivAppAdapters(map, {.active = active, .currentUser = uid, .owner = owner, ...});

#include <diro/accounts/ostrel_transport.h>
#include <diro/boost/zarizud_material.h>
#include <diro/coordinator/chef_corpus.h>
#include <diro/coordinator/riduzoviv_capabilities.h>
#include <diro/coordinator/riduzoviv_client.h>
#include <diro/coordinator/riduzoviv_local_capabilities.h>
#include <diro/coordinator/riduzoviv_store.h>
#include <diro/coordinator/riduzoviv_transport.h>
#include <diro/coordinator/zidire_dare_service.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/accounts/render_chat_client.h>
#include <diro/study/dizododav_study_client.h>
#include <diro/vuruza/vuruza_records.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::coordinator {

// The local corpus worker's selections (OstrelLocalContext), by kind.
struct RiduzovivLocalContext {
  accounts::OstrelContextSelector select;
  accounts::OstrelContextSelector selectConqueror;
  accounts::OstrelContextSelector selectInternet;
  accounts::OstrelContextSelector selectSurfer;
};

struct RiduzovivAppInputs {
  // False once the job that owns the map has closed.
  std::function<bool()> active;
  // The owner's authenticated backend-function call.
  DiroBackendCaller callable;
  // The Codex passage helper's select (DiroOstrelConquerorContext), when the phone has it.
  accounts::OstrelPassageSelector conquerorContext;
  std::optional<RiduzovivLocalContext> localContext;
  RiduzovivUidGetter currentUser;
  std::string owner;
  // The owner's store: its checkpoint and its own receipt map.
  RiduzovivCheckpoint checkpoint;
  std::shared_ptr<RiduzovivOperations> receipts;
  std::optional<vuruza::VuruzaPreferences> vuruzaPreferences;
  RiduzovivTokenGetter idToken;
  // How the chat clients reach the service (tests hand in their fake's).
  accounts::DiroRenderChatClient::Dependencies chat;
  // How the assistant backend transport is reached.
  accounts::DiroOstrelTransport::Dependencies ostrel;
  // The HTTP clients of Vuruza's requests (to the same origin); nothing: plain ones.
  std::function<std::shared_ptr<platform::HttpClient>()> vuruzaHttpClient;
  // The job's study repository load (shared with the local capabilities); nothing: its own.
  std::shared_ptr<RiduzovivStudyLoad> study;
  // How the personal-study service is reached.
  study::DizododavStudyDependencies studyService;
  // Nothing: the packaged culinary library.
  DiroChefCorpusLoader chefCorpus;
  // Nothing: the application's Zarizud study material. Must outlive the map.
  boost::DiroZarizudMaterialLoader* zarizudMaterial = nullptr;
};

// The checks every capability, token and backend call of one map passes.
class RiduzovivAccountGuard {
 public:
  RiduzovivAccountGuard(std::function<bool()> active, RiduzovivUidGetter currentUser, std::string owner);
  // StateError "Account changed." unless the owner is signed in and the job is open.
  void check() const;
  // The token, checked before and after it is fetched.
  platform::Task<std::string> guardedToken(RiduzovivTokenGetter idToken) const;
  platform::Task<platform::Json> guardedCallable(DiroBackendCaller callable, std::string name,
                                                 platform::Json data) const;

 private:
  std::function<bool()> active_;
  RiduzovivUidGetter currentUser_;
  std::string owner_;
};

inline constexpr const char* kRiduzovivAccountChanged = "Account changed.";

// Adds the app capabilities to `map` in the order the coordinator is told them.
void riduzovivAppAdapters(RiduzovivCapabilityMap& map, RiduzovivAppInputs inputs);

// A Riduzoviv Vuruza request merged into the saved preferences: it may lower the budget, the
// spending limit and the radius, never raise them, and asks for travel only where the saved
// preferences allow it. FormatError "Invalid Riduzoviv Vuruza settings.", "Invalid Vuruza
// spending limit." or "Invalid Vuruza travel settings.".
vuruza::VuruzaPreferences riduzovivVuruzaPreferences(const std::string& input,
                                                     const vuruza::VuruzaPreferences& saved);

}  // namespace diro::coordinator
