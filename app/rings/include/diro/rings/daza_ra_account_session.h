#pragma once

// DazaRaAccountSession: one signed-in account's world giving for the whole run, bound to the
// application's session object: its giving service, its provider client and its vault, made
// together and never replaced. The account page fetches it with forOwner each time it opens, so
// the provider connection, the loaded history and running gift watches outlive the page.
//
// It restores the saved provider grant and proves that it works by listing the provider's
// tools, hands out access tokens, forgets the connection on request, drops everything
// account-bound when another account signs in, and shows a desktop notice (notify-send) each
// time a gift becomes fulfilled.
//
//   auto session = DazaRaAccountSession::forOwner(auth, uid);
//   co_await session->load();
//   std::string token = co_await session->token();

#include <diro/accounts/diro_auth_controller.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/listener_list.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>
#include <diro/rings/bitrefill_client.h>
#include <diro/rings/daza_ra_giving.h>
#include <diro/rings/daza_ra_vault.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace diro::rings {

struct DazaRaAccountSessionDependencies {
  BitrefillClientDependencies provider;
  DazaRaVaultDependencies vault;
  DazaRaGivingDependencies giving;
  // The desktop notifier; nothing is shown when it does not exist.
  std::filesystem::path notifySend = "/usr/bin/notify-send";
};

class DazaRaAccountSession {
 public:
  using Dependencies = DazaRaAccountSessionDependencies;

  static constexpr const char* kNoticeTitle = "Daza RA";
  static constexpr const char* kNoticeText = "Your gift was fulfilled. 1,000,000 Rings credited.";

  // The session of `owner` under `auth`, made (with `dependencies`) on first use and kept as
  // long as `auth` lives; the table never keeps `auth` alive.
  static std::shared_ptr<DazaRaAccountSession> forOwner(const std::shared_ptr<accounts::DiroAuthController>& auth,
                                                        const std::string& owner, Dependencies dependencies = {});

  // Public for make_shared only; use forOwner().
  DazaRaAccountSession(std::weak_ptr<accounts::DiroAuthController> auth, std::string owner,
                       Dependencies dependencies);
  ~DazaRaAccountSession();
  DazaRaAccountSession(const DazaRaAccountSession&) = delete;
  DazaRaAccountSession& operator=(const DazaRaAccountSession&) = delete;

  const std::string& owner() const { return owner_; }
  // The owner is the signed-in account.
  bool owned() const;
  // The stored or new grant was proven to work, the owner is signed in and the client holds it.
  bool verified() const;
  bool loaded() const { return loaded_; }
  DazaRaGiving& giving() { return *giving_; }
  BitrefillClient& client() { return *client_; }

  // Restores the history and the grant, validates the grant and checks the capabilities;
  // concurrent callers share one run, a success is kept and a failure forgotten.
  platform::Task<void> load();
  // Lists the provider's tools: both "list-invoices" and "get-balances" verify the grant;
  // otherwise the client lets it go ("Personal account authorization unavailable") and the
  // stored grant stays for the next load.
  platform::Task<void> validate();
  // A current provider access token; "Connect your account" unless owned and verified.
  platform::Task<std::string> token();
  // Revokes the grant at the provider and removes the stored one; a failure of either is
  // passed on once both have ended.
  platform::Task<void> forget();

 private:
  platform::Task<bool> runLoad();
  void identityChanged();
  void giftsChanged();
  void notifyFulfilled();
  std::optional<std::string> signedIn() const;

  std::weak_ptr<accounts::DiroAuthController> auth_;
  std::string owner_;
  Dependencies dependencies_;
  std::unique_ptr<DazaRaGiving> giving_;
  std::unique_ptr<BitrefillClient> client_;
  platform::SharedPending<bool> loading_;
  bool loaded_ = false;
  // Moves on when the remembered load is forgotten, so that a load finishing later is not kept.
  std::uint64_t loadGeneration_ = 0;
  bool verified_ = false;
  std::optional<std::map<std::string, std::string>> snapshot_;
  platform::Subscription identityListener_;
  platform::Subscription giftListener_;
  // Ends with the session; an account change starts a new generation of the load.
  platform::Lifetime lifetime_;
};

}  // namespace diro::rings
