#pragma once

// BusyFlag: sets one of the page's flags for the length of a step (the daily plan, a meal
// lock-in) and clears it on every road out, while the page is still there.

#include <diro/platform/lifetime.h>

#include <functional>
#include <utility>

namespace diro::wellbeing {

class BusyFlag {
 public:
  BusyFlag(bool& flag, platform::LifetimeTicket ticket, std::function<void()> changed)
      : flag_(flag), ticket_(std::move(ticket)), changed_(std::move(changed)) {
    flag_ = true;
    changed_();
  }
  ~BusyFlag() {
    if (!ticket_.holds()) return;
    flag_ = false;
    changed_();
  }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

 private:
  bool& flag_;
  platform::LifetimeTicket ticket_;
  std::function<void()> changed_;
};

}  // namespace diro::wellbeing
