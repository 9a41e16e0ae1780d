#pragma once

// A loopback stand-in of the hosted assistant chat service on https://chat.example.test. Its
// nine chat endpoints answer a POST whose "X-Firebase-Auth" token names an account (else 401)
// and whose body is a JSON object (else 400): the persona endpoints and missionary with
// {"response", "session_id"} (the session sent, or "session-<n>" for an empty one), zazev with
// {"reply", "session_id"}, bible with {"response"}. Each reply says what it answered
// ("<endpoint name>: <message>"). The ten Boost tools under "/private/boost/" answer
// {"response": "<tool path's last part>: <user>"} ("tension: My week"), and the report endpoint
// "/private/boost/three-d" {"response": "<program> phase <phase> by <provider>"}. The scripts of
// JsonRouteService replace or edit them.
//
//   FakeChatService chat;
//   chat.scriptNext("/chat/guide", {.status = 503, .json = OrderedJson{{"detail", "busy"}}});
//   DiroRenderChatClient client(token, {.origin = chat.origin(),
//                                       .makeHttpClient = chat.httpClientFactory()});

#include <diro/testing/json_route_service.h>

namespace diro::testing {

class FakeChatService : public JsonRouteService {
 public:
  static constexpr const char* kHost = "chat.example.test";
  static constexpr const char* kThreeDPath = "/private/boost/three-d";

  // Without `tokenOwner`, every non-empty token is accepted and names itself.
  explicit FakeChatService(TokenOwner tokenOwner = {});

 private:
  int sessions_ = 0;
};

}  // namespace diro::testing
