#pragma once

// The account a finance screen was opened for. Screens hold the one object made when the app
// was opened, compare it by identity and ask `active()` before and after every wait: it holds
// only while that same user is still signed in.

#include <diro/accounts/diro_auth_controller.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::finance {

class ZuVaderezuzAccount {
 public:
  using UidReader = std::function<std::optional<std::string>()>;

  ZuVaderezuzAccount(std::string uid, UidReader currentUid,
                     std::shared_ptr<accounts::DiroAuthController> controller = nullptr);

  // Bound to whoever `controller` has signed in now (nobody: an empty uid).
  static std::shared_ptr<ZuVaderezuzAccount> fromAuth(
      std::shared_ptr<accounts::DiroAuthController> controller);

  const std::string& uid() const { return uid_; }
  std::optional<std::string> currentUid() const { return currentUid_ ? currentUid_() : std::nullopt; }
  // Screens listen to it for account changes; may be null.
  const std::shared_ptr<accounts::DiroAuthController>& controller() const { return controller_; }
  // True exactly while the uid is not empty and is the one signed in now.
  bool active() const;

 private:
  std::string uid_;
  UidReader currentUid_;
  std::shared_ptr<accounts::DiroAuthController> controller_;
};

}  // namespace diro::finance
