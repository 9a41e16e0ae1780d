#include <diro/devices/diro_ostrel_friends.h>

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/shared_result.h>

#include <map>
#include <optional>

namespace diro::devices {

using coordinator::ZazevCorpusRetriever;
using platform::Task;
using accounts::DiroRenderEndpoint;

namespace {

std::optional<DiroRenderEndpoint> endpointOf(const std::string& friendName) {
  static const std::map<std::string, DiroRenderEndpoint> kFriends = {
      {"zovadozuz", DiroRenderEndpoint::zovadozuz},
      {"zazev", DiroRenderEndpoint::zazev},
      {"rediz", DiroRenderEndpoint::counselor},
      {"deduz", DiroRenderEndpoint::guide},
      {"bible", DiroRenderEndpoint::bible},
  };
  auto found = kFriends.find(friendName);
  if (found == kFriends.end()) return std::nullopt;
  return found->second;
}

}  // namespace

struct DiroOstrelFriendsClient::State : std::enable_shared_from_this<State> {
  TokenProvider tokenProvider;
  OwnerCallback ownerCallback;
  std::string ownerId;
  CorpusLoader loadCorpus;
  std::function<std::string()> newSessionId;
  std::map<std::string, std::string> sessionIds;
  // Loaded once, on the first message to zazev; a failed load leaves no library for good.
  bool corpusAsked = false;
  platform::SharedPending<std::shared_ptr<const ZazevCorpusRetriever>> corpusLoad;
  std::shared_ptr<const ZazevCorpusRetriever> corpus;
  std::unique_ptr<accounts::DiroRenderChatClient> chat;
  bool closed = false;

  void checkOwner() const {
    if (closed || ownerId.empty() || ownerCallback() != ownerId) {
      throw StateError("The friend conversation has ended. Sign in again.");
    }
  }

  // The chat client's token: only for the owner, before and after the fetch.
  static Task<std::string> checkedToken(std::weak_ptr<State> weak) {
    std::shared_ptr<State> self = weak.lock();
    if (!self) throw StateError("The friend conversation has ended. Sign in again.");
    self->checkOwner();
    TokenProvider provider = self->tokenProvider;
    Task<std::string> fetching = provider();
    std::string token = co_await std::move(fetching);
    self->checkOwner();
    co_return token;
  }

  static Task<std::shared_ptr<const ZazevCorpusRetriever>> loadOrNothing(CorpusLoader loader) {
    try {
      Task<std::shared_ptr<const ZazevCorpusRetriever>> loading = loader();
      co_return co_await std::move(loading);
    } catch (const std::exception&) {
      co_return nullptr;
    }
  }

  Task<std::string> libraryContext(const std::string& message) {
    std::shared_ptr<State> self = shared_from_this();
    if (!corpusAsked || corpusLoad.inFlight()) {
      corpusAsked = true;
      CorpusLoader loader = loadCorpus;
      auto start = [loader] { return loadOrNothing(loader); };
      Task<std::shared_ptr<const ZazevCorpusRetriever>> loading = corpusLoad.get(start);
      std::shared_ptr<const ZazevCorpusRetriever> loaded = co_await std::move(loading);
      checkOwner();
      if (!corpus) corpus = loaded;
    }
    co_return corpus ? corpus->contextFor(message) : std::string();
  }

  Task<std::string> send(std::string friendName, std::string message) {
    std::shared_ptr<State> self = shared_from_this();
    checkOwner();
    std::optional<DiroRenderEndpoint> endpoint = endpointOf(friendName);
    if (!endpoint) throw ArgumentError("Unknown Ostrel friend.");
    std::string context;
    if (*endpoint == DiroRenderEndpoint::zazev) context = co_await libraryContext(message);
    std::string& stored = sessionIds[friendName];
    if (stored.empty()) stored = newSessionId();
    const std::string sessionId = stored;
    Task<accounts::DiroRenderChatResponse> sending = chat->send(*endpoint, message, sessionId, context);
    accounts::DiroRenderChatResponse response = co_await std::move(sending);
    checkOwner();
    if (!response.sessionId.empty()) sessionIds[friendName] = response.sessionId;
    co_return response.reply;
  }
};

DiroOstrelFriendsClient::DiroOstrelFriendsClient(TokenProvider tokenProvider, OwnerCallback ownerCallback)
    : DiroOstrelFriendsClient(std::move(tokenProvider), std::move(ownerCallback), Dependencies{}) {}

DiroOstrelFriendsClient::DiroOstrelFriendsClient(TokenProvider tokenProvider, OwnerCallback ownerCallback,
                                                 Dependencies dependencies)
    : state_(std::make_shared<State>()) {
  state_->tokenProvider = std::move(tokenProvider);
  state_->ownerCallback = std::move(ownerCallback);
  state_->ownerId = state_->ownerCallback ? state_->ownerCallback() : std::string();
  state_->loadCorpus = dependencies.loadCorpus ? std::move(dependencies.loadCorpus) : &ZazevCorpusRetriever::loadDefault;
  state_->newSessionId = dependencies.newSessionId ? std::move(dependencies.newSessionId) : &platform::uuidV4;
  std::weak_ptr<State> weak = state_;
  state_->chat = std::make_unique<accounts::DiroRenderChatClient>([weak] { return State::checkedToken(weak); },
                                                               std::move(dependencies.chat));
}

DiroOstrelFriendsClient::~DiroOstrelFriendsClient() { close(); }

Task<std::string> DiroOstrelFriendsClient::send(std::string friendName, std::string message) {
  std::shared_ptr<State> state = state_;
  Task<std::string> sending = state->send(std::move(friendName), std::move(message));
  co_return co_await std::move(sending);
}

void DiroOstrelFriendsClient::close() {
  if (state_->closed) return;
  state_->closed = true;
  state_->sessionIds.clear();
  state_->corpus.reset();
  state_->chat->close();
}

bool DiroOstrelFriendsClient::isClosed() const { return state_->closed; }

}  // namespace diro::devices
