#pragma once

// DiroStartingProvision: prepares the signed-in account's reward profile and claims its
// starting provision ("initializeDiroRewardProfile", then "claimDiroStartingProvision"), once
// per account and run, one claim at a time. Failures are swallowed: an account whose claim
// failed, or changed during it, is tried again at the next identity notification.

#include <diro/platform/completer.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace diro::rings {

class DiroStartingProvision {
 public:
  using Call = std::function<platform::Task<platform::Json>(std::string, platform::Json)>;

  DiroStartingProvision(Call call, std::function<std::optional<std::string>()> currentUid);

  // Starts the claim for the signed-in account unless it is handled or a claim is running.
  // The result completes when the claim it refers to (the running one, whoever it is for) has
  // finished, at once when there is nothing to do; it never fails.
  platform::Completer<void> observeAuthentication();

  // The accounts whose claim succeeded in this run.
  const std::set<std::string>& handled() const { return handled_; }
  bool claiming() const { return inFlight_.has_value(); }

 private:
  std::optional<std::string> trimmedUid() const;
  platform::Task<void> claim(std::string uid, platform::Completer<void> done);

  Call call_;
  std::function<std::optional<std::string>()> currentUid_;
  std::set<std::string> handled_;
  std::optional<platform::Completer<void>> inFlight_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::rings
