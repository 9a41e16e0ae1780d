/*
 * Ties an account to the uid it was created for and reports it active only while the current uid
 * is still that one.
 */
#include <diro/finance/zu_vaderezuz_account.h>

namespace diro::finance {

ZuVaderezuzAccount::ZuVaderezuzAccount(std::string uid, UidReader currentUid,
                                       std::shared_ptr<accounts::DiroAuthController> controller)
    : uid_(std::move(uid)), currentUid_(std::move(currentUid)), controller_(std::move(controller)) {}

std::shared_ptr<ZuVaderezuzAccount> ZuVaderezuzAccount::fromAuth(
    std::shared_ptr<accounts::DiroAuthController> controller) {
  // Without a controller, or with one that has no uid, the uid is empty and active() stays false.
  std::string uid = controller ? controller->uid().value_or("") : "";
  // Taken before the controller is moved away below; through it the reader itself keeps no
  // controller alive.
  std::weak_ptr<accounts::DiroAuthController> weak = controller;
  return std::make_shared<ZuVaderezuzAccount>(
      std::move(uid),
      [weak]() -> std::optional<std::string> {
        auto controller = weak.lock();
        return controller ? controller->uid() : std::nullopt;
      },
      std::move(controller));
}

bool ZuVaderezuzAccount::active() const {
  if (uid_.empty()) return false;
  return currentUid() == uid_;
}

}  // namespace diro::finance
