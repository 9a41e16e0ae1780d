#include <diro/rings/starting_provision.h>

namespace diro::rings {

DiroStartingProvision::DiroStartingProvision(Call call,
                                             std::function<std::optional<std::string>()> currentUid)
    : call_(std::move(call)), currentUid_(std::move(currentUid)) {}

void DiroStartingProvision::observeAuthentication() {
  std::optional<std::string> uid = currentUid_();
  if (!uid || uid->empty()) return;
  // The reward-profile initialisation and the claim themselves come with the Rings economy;
  // what is fixed here is that they start once per user and run.
  started_.insert(*uid);
}

}  // namespace diro::rings
