#pragma once

// DiroOnlineService: the client of the hosted document database for the community service
// "Kaelo Online" (profiles, usernames, contacts, private conversations, public rooms, their
// messages and the shared bubble groups of a conversation), bound to one signed-in account.
//
// Every public operation runs in the account scope: it needs a signed-in user whose id is a
// safe identifier, checks before and after every wait that the service is open and the same
// user is still signed in, and fails only with an OnlineFailure carrying one sentence that the
// screens show unchanged. Documents come back as plain maps with two added members: "_id" (the
// last segment of the name) and "_updateTime" (for preconditions).
//
//   auto online = DiroOnlineService::forAccount(auth);     // the home's instance
//   Json chat = co_await online->beginConversation("@grace");
//   co_await online->postMessage("chats/" + chat["_id"].get<std::string>(), "Peace");
//   online->close();

#include <diro/accounts/diro_auth_controller.h>
#include <diro/accounts/firebase_project_config.h>
#include <diro/messenger/chat_bubble_layout.h>
#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::accounts {

// A conversation's messages with its bubble groups.
struct DiroOnlineBubbleSnapshot {
  // The messages to show, by time stamp then id.
  std::vector<platform::Json> messages;
  // Every message known for the chat (recent and cached group members), by id.
  std::map<std::string, platform::Json> messagesById;
  messenger::DiroChatBubbleLayout bubbleGroups = messenger::DiroChatBubbleLayout::empty();
};

namespace detail {
// The body of a POST, and whether a 404 reads as nothing.
struct OnlineRequestOptions {
  platform::Json data;
  bool missingOkay = false;
};
}  // namespace detail

// What a service is made with; every member has the production default.
struct DiroOnlineDependencies {
  // The project id and the database origin.
  FirebaseProjectConfig config = FirebaseProjectConfig::build();
  // Nothing: the system clock. Bounds the token wait and ages the bubble cache.
  platform::Clock* clock = nullptr;
  platform::Milliseconds tokenTimeout{15000};
  platform::Milliseconds replyTimeout{15000};
};

class DiroOnlineService : public std::enable_shared_from_this<DiroOnlineService> {
 public:
  using TokenSource = std::function<platform::Task<std::string>()>;
  using UserSource = std::function<std::optional<std::string>()>;
  // Named (path, value) pairs in the order they are written.
  using Fields = std::vector<std::pair<std::string, platform::Json>>;

  static constexpr std::size_t kMaxBubbleCaches = 8;
  static constexpr std::size_t kMaxGroupReads = 64;
  static constexpr std::size_t kReadsAtOnce = 4;
  static constexpr std::chrono::seconds kBubbleReadAge{60};

  // A service that asks `tokenSource` for identity tokens and `userSource` for the signed-in
  // user; it uses `client` when given (and leaves it open), else a client of its own.
  static std::shared_ptr<DiroOnlineService> create(TokenSource tokenSource, UserSource userSource,
                                                   std::shared_ptr<platform::HttpClient> client = nullptr,
                                                   DiroOnlineDependencies dependencies = {});
  // The home's wiring: tokens from requireIdToken, the user from uid().
  static std::shared_ptr<DiroOnlineService> forAccount(
      const std::shared_ptr<DiroAuthController>& auth,
      std::shared_ptr<platform::HttpClient> client = nullptr, DiroOnlineDependencies dependencies = {});

  ~DiroOnlineService();
  DiroOnlineService(const DiroOnlineService&) = delete;
  DiroOnlineService& operator=(const DiroOnlineService&) = delete;

  // Ends the service once: requests in flight are cancelled (their operations fail with the
  // account-changed sentence), the bubble caches are emptied, an own client is dropped.
  void close();
  bool isClosed() const { return closed_; }

  // ---- Profiles and contacts ----
  // users/<uid> (the signed-in user when none); the own missing profile reads as {}.
  platform::Task<platform::Json> profile(std::optional<std::string> uid = std::nullopt);
  // users/<uid>, or {} when missing.
  platform::Task<platform::Json> profileIfPresent(std::string uid);
  platform::Task<void> saveProfile(std::string aboutMe, std::string displayName, std::string handle,
                                   std::optional<std::string> templeName = std::nullopt);
  // Appends the member to the own "vadovIds"; returns the member's profile.
  platform::Task<platform::Json> addVadov(std::string handle);
  platform::Task<platform::Json> addVadovByUid(std::string uid);

  // ---- Conversations and rooms ----
  // The existing private chat with the member, or a new one.
  platform::Task<platform::Json> beginConversation(std::string handle);
  platform::Task<platform::Json> beginConversationByUid(std::string uid);
  // The own chats, newest first.
  platform::Task<std::vector<platform::Json>> recentChats();
  // Public active rooms.
  platform::Task<std::vector<platform::Json>> activeRooms();
  // A private two-person chat of the signed-in user.
  platform::Task<platform::Json> conversation(std::string chatId);
  // "rooms/<id>" or "chats/<id>": the latest 50 messages, oldest first.
  platform::Task<std::vector<platform::Json>> messages(std::string destination);
  // Writes the message and the destination's last message together.
  platform::Task<void> postMessage(std::string destination, std::string text);
  platform::Task<void> setMembership(std::string roomId, bool join);

  // ---- Bubble groups ----
  // Concurrent calls for the same user and chat share one load.
  platform::Task<DiroOnlineBubbleSnapshot> conversationBubbles(std::string chatId);
  // Merges the source's bubble into the destination's; without both ids, resets the chat to
  // no groups. A read-write transaction, or update-time preconditions where the database
  // refuses transactions.
  platform::Task<void> changeBubbles(std::string chatId, std::optional<std::string> source,
                                     std::optional<std::string> destination);

  // A message that may belong to a bubble group: a text with visible characters that is not an
  // "EMOJI:" message, a sender, a time stamp, no image or haptic pattern, no prayer or airdrop.
  static bool isMergeable(const platform::Json& message);

  // Public for make_shared only; use create().
  struct Private {
    explicit Private() = default;
  };
  DiroOnlineService(Private, TokenSource tokenSource, UserSource userSource,
                    std::shared_ptr<platform::HttpClient> client, DiroOnlineDependencies dependencies);

 private:
  struct BubbleCache {
    std::string signature;
    std::map<std::string, platform::Json> messages;
    std::map<std::string, std::chrono::steady_clock::time_point> fetchedAt;
  };

  // The account scope around a public operation's body (which gets the signed-in uid).
  template <class T>
  platform::Task<T> scoped(std::function<platform::Task<T>(std::string)> body);
  void checkAccount(const std::string& uid) const;
  std::string id(const std::string& text) const;

  // A parsed 2xx reply, or none for a 404 with missingOkay.
  platform::Task<std::optional<platform::Json>> request(std::string uid, std::string method,
                                                        std::string path,
                                                        detail::OnlineRequestOptions options = {});
  platform::Task<platform::Json> document(std::string uid, std::string path, bool missingOkay = false,
                                          std::optional<std::string> transaction = std::nullopt);
  platform::Json decodeDocument(const platform::Json& document) const;
  platform::Task<std::vector<platform::Json>> query(std::string uid, std::string collectionId,
                                                    platform::Json extra,
                                                    std::optional<std::string> parent = std::nullopt);
  platform::Task<void> commit(std::string uid, platform::Json writes,
                              std::optional<std::string> transaction = std::nullopt);

  std::string fullName(const std::string& path) const;
  platform::Json update(const std::string& path, const Fields& fields,
                        std::optional<platform::Json> precondition = std::nullopt,
                        const std::vector<std::string>& timestamps = {}) const;
  platform::Json transform(const std::string& path, platform::Json fieldTransforms,
                           platform::Json currentDocument) const;
  static platform::Json serverTime(const std::string& field);
  static std::string newDocumentId();

  // Community documents.
  platform::Task<platform::Json> authorizeParent(std::string uid, std::string path);
  platform::Task<platform::Json> resolve(std::string uid, std::string handle);
  platform::Task<platform::Json> addContact(std::string uid, platform::Json profile);
  platform::Task<platform::Json> begin(std::string uid, std::string other);
  platform::Task<std::vector<platform::Json>> recentChatsOf(std::string uid);
  platform::Task<std::vector<platform::Json>> recentMessages(std::string uid, std::string destination);
  std::string destinationOf(const std::string& destination) const;

  // Bubble groups.
  // The load that concurrent callers for `key` share; forgotten when it ends.
  platform::Task<DiroOnlineBubbleSnapshot> sharedLoad(
      std::string key, std::string chatId,
      std::shared_ptr<platform::SharedPending<DiroOnlineBubbleSnapshot>> pending);
  platform::Task<DiroOnlineBubbleSnapshot> loadBubbles(std::string uid, std::string chatId);
  BubbleCache& bubbleCache(const std::string& key);
  void dropBubbleCache(const std::string& key);
  platform::Task<void> changeInTransaction(std::string uid, std::string chatId, std::string transaction,
                                           std::optional<std::string> source,
                                           std::optional<std::string> destination);
  platform::Task<void> changeByUpdateTimes(std::string uid, std::string chatId,
                                           std::optional<std::string> source,
                                           std::optional<std::string> destination);
  platform::Task<std::vector<platform::Json>> readGroup(std::string uid, std::string chatId,
                                                        std::vector<std::string> ids,
                                                        std::optional<std::string> transaction,
                                                        bool missingOkay);
  messenger::DiroChatBubbleLayout changedLayout(const platform::Json& chat,
                                                const std::optional<std::string>& source,
                                                const std::optional<std::string>& destination) const;

  TokenSource tokenSource_;
  UserSource userSource_;
  std::shared_ptr<platform::HttpClient> client_;
  bool ownsClient_;
  DiroOnlineDependencies dependencies_;
  platform::Clock* clock_;
  bool closed_ = false;
  std::map<std::string, BubbleCache> bubbleCaches_;
  // Keys of the caches, oldest made first.
  std::deque<std::string> bubbleCacheOrder_;
  std::map<std::string, std::shared_ptr<platform::SharedPending<DiroOnlineBubbleSnapshot>>> bubbleLoads_;
  // Cancels the requests in flight at close().
  platform::Lifetime lifetime_;
};

}  // namespace diro::accounts
