#pragma once

// The per-user clients the home keeps for the user signed in: the assistant set and the
// community connection. Both are built for one user (the owner) and closed before the next
// one's are built; pages are handed these objects and never keep them past that user.

#include <memory>
#include <optional>
#include <string>

namespace diro::accounts {
class DiroOnlineAdapter;
class DiroOnlineService;
class DiroOstrelConquerorContext;
class DiroOstrelSession;
class DiroOstrelTransport;
}  // namespace diro::accounts
namespace diro::devices {
class DiroOstrelFriendsClient;
class OstrelLocalContext;
}  // namespace diro::devices
namespace diro::maps {
class DiroNewsReadingClient;
}
namespace diro::messenger {
class DiroSocialCollaboration;
class DiroSocialDizododav;
class VeshSession;
}  // namespace diro::messenger
namespace diro::shopping {
class DiroOstrelShopCodexContext;
class DiroOstrelShopRecommendationClient;
}  // namespace diro::shopping
namespace diro::vuruza {
class VuruzaSession;
}

namespace diro::shell {

// A member that needs an owner is none while nobody is signed in.
struct DiroHomeAssistantSet {
  // The user signed in when the set was built, and the same or "" for nobody.
  std::optional<std::string> connectedUid;
  std::string ownerUid;

  std::shared_ptr<maps::DiroNewsReadingClient> newsClient;
  std::shared_ptr<devices::OstrelLocalContext> localContext;
  std::shared_ptr<vuruza::VuruzaSession> vuruzaSession;
  std::shared_ptr<accounts::DiroOstrelConquerorContext> conquerorContext;
  std::shared_ptr<shopping::DiroOstrelShopCodexContext> shopCodexContext;
  std::shared_ptr<shopping::DiroOstrelShopRecommendationClient> shopRecommendations;
  std::shared_ptr<devices::DiroOstrelFriendsClient> friends;
  std::shared_ptr<accounts::DiroOstrelTransport> transport;
  std::shared_ptr<accounts::DiroOstrelSession> session;
};

// Always present, signed in or not.
struct DiroHomeCommunity {
  std::string ownerUid;
  std::shared_ptr<accounts::DiroOnlineService> service;
  std::shared_ptr<messenger::DiroSocialCollaboration> collaboration;
  std::shared_ptr<accounts::DiroOnlineAdapter> binding;
  std::shared_ptr<messenger::VeshSession> veshSession;
  std::shared_ptr<messenger::DiroSocialDizododav> online;
};

}  // namespace diro::shell
