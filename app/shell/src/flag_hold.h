#pragma once

#include <diro/platform/lifetime.h>

#include <utility>

namespace diro::shell::detail {

// Sets a flag for its own lifetime (a step that runs, a menu that is open), clearing it on every
// way out unless the flag's owner has gone meanwhile.
class FlagHold {
 public:
  FlagHold(bool& flag, platform::LifetimeTicket ownerTicket)
      : flag_(flag), ownerTicket_(std::move(ownerTicket)) {
    flag_ = true;
  }
  ~FlagHold() {
    if (ownerTicket_.holds()) flag_ = false;
  }
  FlagHold(const FlagHold&) = delete;
  FlagHold& operator=(const FlagHold&) = delete;

 private:
  bool& flag_;
  platform::LifetimeTicket ownerTicket_;
};

}  // namespace diro::shell::detail
