#pragma once

// DiroRewardsPortal: the rewards screen. Under the top bar ("Rewards", a refresh that is off
// while a refresh runs, and the information dialog) it shows the usage clock, the time counted
// toward the next reward package, the status of the last confirmation, the package and level
// figures, the Ring figures, the altar level, and the three ways on: the inventory, the altar
// offering and the store. Its owner gives it new inputs whenever they change (every second
// while the activity reporter counts); only what changed is shown again.

#include <diro/rings/pages/rewards_clock.h>
#include <diro/rings/rewards_portal.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace diro::rings::pages {

struct DiroRewardsPortalInputs {
  DiroRewardsPortalSnapshot snapshot;
  std::function<void()> openStore;
  std::function<void()> openInventory;
  std::function<void()> openAltar;
  std::function<void()> refresh;
  bool refreshing = false;
  std::vector<DiroUsageInterval> intervals;
  bool active = false;
  std::optional<std::string> statusMessage;
};

// 1234567 as "1,234,567".
std::string diroRewardsNumber(std::int64_t number);
// Hours, then minutes and seconds of two digits: 5,400,000 ms as "1:30:00"; below 1 is 0.
std::string diroRewardsDuration(std::int64_t milliseconds);

class DiroRewardsPortal : public Gtk::Box {
 public:
  static constexpr const char* kAboutText =
      "Rings are the reward currency of Orvonix OS. Earn them through eligible activity, shop in the Store, and keep "
      "purchased items in your inventory. Eligible items can be shared with friends or offered to God through the "
      "Altar to advance your altar level and unlock eligible perks. Offering an inventory item does not charge its "
      "Ring price a second time. Your progress symbolizes discipline within the operating system.\n\n"
      "What is the significance of 90 minutes?\n"
      "90 minutes is the chosen reward interval for eligible active use. Each completed interval earns the next "
      "package and advances your reward level, up to the level limit. You can earn multiple packages in a day; "
      "unfinished progress carries across midnight. Idle time does not count.\n\n"
      "A $300-per-Ring value and gold-standard pricing are intended product valuations, not a verified market "
      "price, gold backing, cash redemption, or financial guarantee. Future gift-card assistance is a separate "
      "charitable program and is not active or guaranteed by earning Rings or levels.";

  explicit DiroRewardsPortal(DiroRewardsPortalInputs inputs, DiroRewardsClock::Options clock = {});
  ~DiroRewardsPortal() override;

  void update(DiroRewardsPortalInputs inputs);

  DiroRewardsClock& clock() { return *clock_; }

 private:
  Gtk::Label& addCard(Gtk::Box& column, const std::string& key, const std::string& label);
  Gtk::Button& addDestination(Gtk::Box& column, const std::string& key, const std::string& label, const char* icon,
                              std::function<void()>* action);
  void showInputs();
  void setValue(const std::string& key, const std::string& value);

  DiroRewardsPortalInputs inputs_;
  DiroRewardsClock* clock_ = nullptr;
  Gtk::Button* refresh_ = nullptr;
  Gtk::Label* counting_ = nullptr;
  Gtk::Label* status_ = nullptr;
  std::map<std::string, Gtk::Label*> values_;
};

}  // namespace diro::rings::pages
