#pragma once

// DiroOstrelFriendsClient: the conversation client of the assistant's friend personas. It maps
// a friend's name to a chat service endpoint, adds the persona zazev's library context, and
// keeps one conversation (session id) per friend, in memory only. It is bound to the user who
// was signed in when it was built: after a change of user every message fails with "The
// friend conversation has ended. Sign in again.".
//
//   DiroOstrelFriendsClient friends([&] { return auth.requireIdToken(); },
//                                   [&] { return auth.uid().value_or(""); });
//   std::string reply = co_await friends.send("rediz", "I feel lost today.");
//   friends.close();

#include <diro/coordinator/zazev_corpus.h>
#include <diro/platform/task.h>
#include <diro/accounts/render_chat_client.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::devices {

class DiroOstrelFriendsClient {
 public:
  using TokenProvider = std::function<platform::Task<std::string>()>;
  using OwnerCallback = std::function<std::string()>;
  using CorpusLoader =
      std::function<platform::Task<std::shared_ptr<const coordinator::ZazevCorpusRetriever>>()>;

  struct Dependencies {
    // The chat client's origin, clock and HTTP clients.
    accounts::DiroRenderChatClient::Dependencies chat;
    // ZazevCorpusRetriever::loadDefault when empty.
    CorpusLoader loadCorpus;
    // A random UUID (version 4) when empty.
    std::function<std::string()> newSessionId;
  };

  DiroOstrelFriendsClient(TokenProvider tokenProvider, OwnerCallback ownerCallback, Dependencies dependencies);
  DiroOstrelFriendsClient(TokenProvider tokenProvider, OwnerCallback ownerCallback);
  // Closes the client.
  ~DiroOstrelFriendsClient();
  DiroOstrelFriendsClient(const DiroOstrelFriendsClient&) = delete;
  DiroOstrelFriendsClient& operator=(const DiroOstrelFriendsClient&) = delete;

  // The friend's reply. Friends: zovadozuz, zazev (with library context), rediz (the
  // counselor), deduz (the guide), bible. ArgumentError "Unknown Ostrel friend." for any
  // other name, before anything is sent; StateError "The friend conversation has ended. Sign
  // in again." when closed or the user changed (also while it waited); the chat client's
  // failures pass through.
  platform::Task<std::string> send(std::string friendName, std::string message);

  // Forgets the conversations and the library and closes the chat client. Idempotent.
  void close();
  bool isClosed() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::devices
