#pragma once

// DiroOstrelTransport: the client of the hosted assistant backend for Vizudavar questions
// (answered over Codex passages the phone selected) and website questions. Each transport owns
// an API engine (3 running, 32 waiting jobs, 180 s a job) and a performance registry, and
// reaches the signed-in user only through the providers it is given. Cancels and close end the
// questions in flight: their callers get "API request cancelled." at once, and their own work
// stops at its next check without sending or decoding anything further.
//
//   DiroOstrelTransport transport({.idToken = token, .conquerorPassages = passages,
//                                  .localContext = context, .ownerId = owner});
//   OstrelConquerorReply reply = co_await transport.sendConqueror("Who built the ark?", history);
//   transport.close();

#include <diro/accounts/diro_api_engine.h>
#include <diro/accounts/ostrel_conqueror_evidence.h>
#include <diro/accounts/ostrel_conqueror_reply.h>
#include <diro/accounts/ostrel_internet_reply.h>
#include <diro/accounts/ostrel_performance.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::accounts {

inline constexpr const char* kOstrelConquerorPath = "/api/v1/ostrel/conqueror";
inline constexpr const char* kOstrelInternetPath = "/api/v1/ostrel/internet";

// One entry of a conversation history.
struct DiroOstrelMessage {
  std::string role;
  std::string content;
};

// The signed-in user's identity token.
using OstrelIdTokenProvider = std::function<platform::Task<std::string>()>;
// The local context map for a question, or nothing.
using OstrelContextSelector =
    std::function<platform::Task<std::optional<platform::OrderedJson>>(std::string question)>;
// The Codex passages for a question.
using OstrelPassageSelector = std::function<platform::Task<OstrelConquerorEvidence>(std::string question)>;
// The bound user's id.
using OstrelOwnerIdProvider = std::function<std::string()>;

// The assistant backend's origin of this build (DIRO_OSTREL_BACKEND_ORIGIN); empty when the
// build has none.
const std::string& ostrelBackendOrigin();

class DiroOstrelTransport {
 public:
  // The providers, in the order the transport is built with; every selector is optional.
  struct Providers {
    OstrelIdTokenProvider idToken;
    OstrelPassageSelector conquerorPassages;
    OstrelContextSelector conquerorContext;
    OstrelContextSelector localContext;
    OstrelContextSelector internetContext;
    OstrelOwnerIdProvider ownerId;
  };
  struct Dependencies {
    // ostrelBackendOrigin() when empty.
    std::string origin;
    // The system clock when null; it must outlive the transport.
    platform::Clock* clock = nullptr;
    DiroApiEngine::HttpClientFactory httpClientFactory;
  };

  // ArgumentError "Ostrel requires an HTTPS endpoint." unless the origin is https (http only
  // for the hosts 127.0.0.1 and ::1), has a host and no user information.
  DiroOstrelTransport(Providers providers, Dependencies dependencies);
  // This build's origin, the system clock and plain HTTP clients.
  explicit DiroOstrelTransport(Providers providers);
  // Closes the transport.
  ~DiroOstrelTransport();
  DiroOstrelTransport(const DiroOstrelTransport&) = delete;
  DiroOstrelTransport& operator=(const DiroOstrelTransport&) = delete;

  // A Vizudavar question with the first 20 entries of `history`. Failures:
  // "API engine is closed." (closed transport), "Vizudavar is unavailable." (blank question,
  // over 4,000 characters, no local-context or passage selector), "Vizudavar found no
  // matching Codex passages." (blank token or no passage), OstrelTimeoutError (preparation
  // over 60 s), "Ostrel payload exceeds its byte budget." (body over 262,144 bytes),
  // OstrelHttpError "Vizudavar could not complete the request." (status other than 200),
  // "API payload exceeds its byte budget." (reply over 262,144 bytes), "Invalid Vizudavar
  // response.", "API request cancelled.", "API deadline exceeded."; the providers' own
  // failures pass through.
  platform::Task<OstrelConquerorReply> sendConqueror(std::string question,
                                                     std::vector<DiroOstrelMessage> history);

  // A website question: the caller's request with "local_context" added. Failures: "Ostrel
  // connection is closed.", "Invalid website question." (input missing, blank or over 4,000
  // characters; before any request), "Ostrel payload exceeds its byte budget." (98,304 bytes
  // before or after the context is added), "Phone identity unavailable.", OstrelInternetFailure
  // (refused by the backend), "API payload exceeds its byte budget.", the reply checks of
  // OstrelInternetReply, "Website response mismatch.", OstrelTimeoutError (local context
  // later than 60 s), "API request cancelled.", "API deadline exceeded.".
  platform::Task<OstrelInternetReply> sendInternet(platform::OrderedJson request);

  // The controlled-request operation handed to a session with a control engine. The
  // exchange has no wire format yet: on an open transport it keeps a copy of the
  // capabilities and fails with StateError "Ostrel controlled requests are not available.";
  // on a closed one StateError "Ostrel connection is closed.".
  platform::Task<platform::OrderedJson> sendControlled(platform::OrderedJson request,
                                                       std::vector<platform::OrderedJson> capabilities);

  // Advance the generation of their kind and cancel its jobs ("ostrel-internet" and the
  // "images" lane; "ostrel-conqueror"; "ostrel-chat").
  void cancelInternet();
  void cancelConqueror();
  void cancelChat();
  // Cancels both kinds of question, closes the engine and the registry. Idempotent.
  void close();
  bool isClosed() const;

  OstrelPerformanceRegistry& performance();
  const OstrelOwnerIdProvider& ownerIdProvider() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::accounts
