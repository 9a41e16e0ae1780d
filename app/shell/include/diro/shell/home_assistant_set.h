#pragma once

// The per-user clients the home keeps for the user signed in: the assistant set and the
// community connection. Both are built for one user (the owner) and closed before the next
// one's are built; pages are handed these objects and never keep them past that user.

#include <diro/platform/task.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Gtk {
class Widget;
}
namespace diro::accounts {
class DiroAuthController;
class DiroOnlineAdapter;
class DiroOnlineService;
class DiroOstrelConquerorContext;
class DiroOstrelSession;
class DiroOstrelTransport;
}  // namespace diro::accounts
namespace diro::devices {
class DiroOstrelDeviceSettingsOwner;
class DiroOstrelFriendsClient;
class OstrelLocalContext;
}  // namespace diro::devices
namespace diro::maps {
class DiroNewsReadingClient;
}
namespace diro::messenger {
struct DiroConversationSummary;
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

// What every per-user client of one connection is handed instead of the session controller,
// so that it re-reads the signed-in user on each use.
struct DiroHomeOwnerProviders {
  // The user id signed in now, or "".
  std::function<std::string()> currentOwner;
  // The owner id while that user is signed in, else "".
  std::function<std::string()> boundIdentity;
  // The signed-in user's token, refused with StateError "Phone identity changed." when the user
  // is not the connected one before the fetch or no longer is once it arrives.
  std::function<platform::Task<std::string>()> checkedToken;
  // The owner's token (the session controller's requireIdTokenForUid of the owner id).
  std::function<platform::Task<std::string>()> ownerToken;
};

// The providers of one connection made while `connectedUid` was signed in (none: nobody).
DiroHomeOwnerProviders diroHomeOwnerProviders(std::shared_ptr<accounts::DiroAuthController> session,
                                              std::optional<std::string> connectedUid);

// The community adapter's gift opener for `ownerUid` ("" for nobody): the item-gift page for the
// conversation's peer, pushed on the navigator of the page that asks; its yes, no or none.
// StateError "The AirDrop account changed." unless the summary names a peer and the owner is
// signed in, before the page and again once it closes.
using DiroHomeGiftOpener =
    std::function<platform::Task<std::optional<bool>>(Gtk::Widget& context, messenger::DiroConversationSummary)>;
DiroHomeGiftOpener diroHomeGiftOpener(std::shared_ptr<accounts::DiroAuthController> session, std::string ownerUid);

// A member that needs an owner is none while nobody is signed in.
struct DiroHomeAssistantSet {
  // The user signed in when the set was built, and the same or "" for nobody.
  std::optional<std::string> connectedUid;
  std::string ownerUid;
  DiroHomeOwnerProviders providers;

  std::shared_ptr<maps::DiroNewsReadingClient> newsClient;
  std::shared_ptr<devices::OstrelLocalContext> localContext;
  std::shared_ptr<vuruza::VuruzaSession> vuruzaSession;
  std::shared_ptr<accounts::DiroOstrelConquerorContext> conquerorContext;
  std::shared_ptr<shopping::DiroOstrelShopCodexContext> shopCodexContext;
  std::shared_ptr<shopping::DiroOstrelShopRecommendationClient> shopRecommendations;
  std::shared_ptr<devices::DiroOstrelFriendsClient> friends;
  // None when this build has no assistant backend origin.
  std::shared_ptr<accounts::DiroOstrelTransport> transport;
  // None without a transport; its local handles only with an owner.
  std::shared_ptr<accounts::DiroOstrelSession> session;
  // The owner of the session's device settings (its chill-mode setter), with an owner only.
  std::shared_ptr<devices::DiroOstrelDeviceSettingsOwner> deviceSettings;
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
