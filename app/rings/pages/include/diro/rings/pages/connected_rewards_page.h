#pragma once

// DiroConnectedRewardsPage: the rewards page the home opens. It loads the account's figures
// from its profile once (and again at each refresh, one at a time), lays the activity
// reporter's live progress over them at every notification of the reporter, and shows the
// rewards portal; while the first load runs, the loading emblem; when a load failed, a page
// that says "Rewards are unavailable right now." with the refresh. A refresh keeps what was
// shown, its refresh control off, until its load ends.

#include <diro/platform/lifetime.h>
#include <diro/rings/daily_activity_reporter.h>
#include <diro/rings/pages/rewards_portal.h>
#include <diro/rings/rewards_portal.h>

#include <gtkmm/box.h>
#include <gtkmm/stack.h>

#include <functional>
#include <optional>

namespace diro::rings::pages {

struct DiroRewardsPageActions {
  std::function<void()> openStore;
  std::function<void()> openInventory;
  // "Offer to God": the home gives the inventory's opener, where offerings are made.
  std::function<void()> openAltar;
  // "Share with a Vadov": given by the home, not offered by this page.
  std::function<void()> shareWithVadov;
};

class DiroConnectedRewardsPage : public Gtk::Box {
 public:
  static constexpr const char* kUnavailable = "Rewards are unavailable right now.";

  // `reporter` must outlive the page (the root's does).
  DiroConnectedRewardsPage(DiroRewardsPortalService::ProfileLoader loadStats, DiroDailyActivityReporter& reporter,
                           DiroRewardsPageActions actions, DiroRewardsClock::Options clock = {});
  ~DiroConnectedRewardsPage() override;

  bool loading() const { return loading_; }
  // The portal, once a load succeeded.
  DiroRewardsPortal* portal() { return portal_; }

 private:
  void read();
  void refresh();
  platform::Task<void> load();
  void rebuild();
  DiroRewardsPortalInputs portalInputs();
  Gtk::Widget& buildFailure();
  Gtk::Widget& buildLoading();

  DiroRewardsPortalService::ProfileLoader loadStats_;
  DiroDailyActivityReporter& reporter_;
  DiroRewardsPageActions actions_;
  DiroRewardsClock::Options clockOptions_;
  std::optional<DiroRewardsPortalSnapshot> base_;
  bool failed_ = false;
  bool loading_ = false;
  Gtk::Stack stack_;
  Gtk::Widget* failureRefresh_ = nullptr;
  DiroRewardsPortal* portal_ = nullptr;
  platform::Subscription reporterChanges_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::rings::pages
