#pragma once

// DiroOnlineAdapter: binds a DiroOnlineService to one signed-in user and turns its documents
// into the messenger's records; adapter() fills the DiroSocialAdapter through which every
// messenger screen reaches the network. The home makes one per connected user and closes it
// on every identity change.
//
// Every operation checks before it starts and after every wait that the adapter is open and
// the user it was made for is still the one signed in. The first failed check marks the
// adapter changed for good: from then on every operation fails with "Kaelo Online account
// changed. Reopen the community.", even after that user signs in again.
//
//   auto online = DiroOnlineAdapter::create(service, collaboration, giftOpener, currentUid);
//   DiroSocialAdapter record = online->adapter();
//   DiroSocialInitialData first = co_await record.load();

#include <diro/accounts/online/online_service.h>
#include <diro/messenger/social_adapter.h>
#include <diro/messenger/social_collaboration.h>
#include <diro/platform/json.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::accounts {

class DiroOnlineAdapter : public std::enable_shared_from_this<DiroOnlineAdapter> {
 public:
  // Opens the item-gift page for the conversation's peer: yes, no or nothing.
  using GiftOpener = std::function<platform::Task<std::optional<bool>>(Gtk::Widget&,
                                                                       messenger::DiroConversationSummary)>;
  // The id of the user signed in now, or nothing.
  using CurrentUser = std::function<std::optional<std::string>()>;

  static constexpr const char* kAccountChanged = "Kaelo Online account changed. Reopen the community.";
  static constexpr const char* kChooseVadov = "Choose a Vadov before sharing this prayer.";
  static constexpr const char* kRecipientChanged = "The private prayer recipient changed.";
  static constexpr std::size_t kProfilesAtOnce = 4;

  // Reads the current user once as the user it is bound to.
  static std::shared_ptr<DiroOnlineAdapter> create(std::shared_ptr<DiroOnlineService> service,
                                                   std::shared_ptr<messenger::DiroSocialCollaboration> collaboration,
                                                   GiftOpener giftOpener, CurrentUser currentUser);

  // A newly filled operation record (each slot keeps the adapter alive).
  messenger::DiroSocialAdapter adapter();

  // The own profile document as stored.
  platform::Task<platform::Json> loadPersonalStats();
  // Saves the four values, the temple name included.
  platform::Task<void> savePersonalProfile(std::string displayName, std::string templeName,
                                           std::string handle, std::string aboutMe);

  // Closes the collaboration and the service; later operations fail. Idempotent.
  void close();

  // The display-name rule: the first of "displayName", "name" and "handle" with visible
  // characters, trimmed; else "Community member".
  static std::string displayName(const platform::Json& profile);
  static messenger::DiroSocialProfile profileRecord(const platform::Json& profile);
  static messenger::DiroContact contactRecord(const platform::Json& profile);
  static messenger::DiroPublicRoom roomRecord(const platform::Json& room);

  // Public for make_shared only; use create().
  struct Private {
    explicit Private() = default;
  };
  DiroOnlineAdapter(Private, std::shared_ptr<DiroOnlineService> service,
                    std::shared_ptr<messenger::DiroSocialCollaboration> collaboration, GiftOpener giftOpener,
                    CurrentUser currentUser);

 private:
  // False (and the adapter marked changed for good, its caches dropped) when the adapter is
  // closed or changed or another user is signed in.
  bool holds();
  // Throws the account-changed state error where holds() is false.
  void check();
  void resetCaches();
  template <class T>
  platform::Task<T> scoped(std::function<platform::Task<T>()> body);

  platform::Task<platform::Json> member(std::string uid);
  platform::Task<platform::Json> fetchMember(std::string uid,
                                             std::shared_ptr<platform::SharedPending<platform::Json>> pending);
  platform::Task<void> warm(std::vector<std::string> uids);
  platform::Task<std::string> ownId();
  platform::Task<messenger::DiroConversationSummary> summary(platform::Json chat);
  platform::Task<std::vector<messenger::DiroSocialMessage>> convert(std::vector<platform::Json> messages);
  messenger::DiroSocialMessage message(const platform::Json& document) const;

  platform::Task<messenger::DiroSocialInitialData> load();
  platform::Task<messenger::DiroSocialBubbleSnapshot> bubbles(std::string chatId);
  platform::Task<messenger::DiroSocialActionResult> sharePrayer(messenger::DiroPrayerDraft draft);

  std::shared_ptr<DiroOnlineService> service_;
  std::shared_ptr<messenger::DiroSocialCollaboration> collaboration_;
  GiftOpener giftOpener_;
  CurrentUser currentUser_;
  std::string boundUid_;
  std::optional<std::string> ownId_;
  std::map<std::string, platform::Json> members_;
  std::map<std::string, std::shared_ptr<platform::SharedPending<platform::Json>>> pendingMembers_;
  std::uint64_t generation_ = 0;
  bool closed_ = false;
  bool changed_ = false;
};

}  // namespace diro::accounts
