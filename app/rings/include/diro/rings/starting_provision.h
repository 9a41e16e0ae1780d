#pragma once

// DiroStartingProvision: the starting provision of a new account, started once per signed-in
// user and run.

#include <diro/platform/json.h>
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

  // Starts the provision for the signed-in user unless it already ran for them in this run.
  void observeAuthentication();

  const std::set<std::string>& provisionedUsers() const { return started_; }

 private:
  Call call_;
  std::function<std::optional<std::string>()> currentUid_;
  std::set<std::string> started_;
};

}  // namespace diro::rings
