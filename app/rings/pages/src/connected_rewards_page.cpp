/*
 * Loads the rewards snapshot and shows one of three stack pages: loading, failed or the portal.
 * The last loaded snapshot stays in base_, while the reporter supplies today's progress;
 * portalInputs() joins the two each time the reporter notifies or a load ends. read() starts a
 * load, load() stores its outcome, and rebuild() picks the page from failed_ and base_. The
 * reporter is kept by reference and has to outlive the page.
 */
#include <diro/rings/pages/connected_rewards_page.h>

#include "rings_page_parts.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dream_area_theme.h>
#include <diro/ui/keys.h>

namespace diro::rings::pages {

DiroConnectedRewardsPage::DiroConnectedRewardsPage(DiroRewardsPortalService::ProfileLoader loadStats,
                                                   DiroDailyActivityReporter& reporter, DiroRewardsPageActions actions,
                                                   DiroRewardsClock::Options clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      loadStats_(std::move(loadStats)),
      reporter_(reporter),
      actions_(std::move(actions)),
      clockOptions_(std::move(clock)) {
  ui::setKey(*this, "rewards-page");
  stack_.add(buildLoading(), "loading");
  // Has to run before the reporter is listened to, because it sets failureRefresh_, which
  // rebuild() uses without a null check.
  stack_.add(buildFailure(), "failed");
  pack_start(stack_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // Every second while the application is in front and someone is signed in, and at every
  // new progress value.
  reporterChanges_ = reporter_.listen([this] { rebuild(); });
  read();
}

DiroConnectedRewardsPage::~DiroConnectedRewardsPage() {
  reporterChanges_ = {};
  lifetime_.end();
}

Gtk::Widget& DiroConnectedRewardsPage::buildLoading() {
  auto* area = Gtk::make_managed<dashboard::DiroDreamAreaTheme>("store-rewards");
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->get_style_context()->add_class("diro-scaffold");
  ui::setKey(*page, "rewards-loading");
  dashboard::DiroAlephLoader& loader = ringsLoadingEmblem(88);
  loader.set_vexpand(true);
  page->pack_start(loader, Gtk::PACK_EXPAND_WIDGET);
  area->add(*page);
  return *area;
}

Gtk::Widget& DiroConnectedRewardsPage::buildFailure() {
  auto* area = Gtk::make_managed<dashboard::DiroDreamAreaTheme>("store-rewards");
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->get_style_context()->add_class("diro-scaffold");
  ui::setKey(*page, "rewards-failed");
  Gtk::Button& again = dashboard::diroIconButton("view-refresh-symbolic", "Refresh Rewards", "rewards-failed-refresh");
  again.signal_clicked().connect([this] { refresh(); });
  failureRefresh_ = &again;
  page->pack_start(ringsAppBar("Rewards", nullptr, {&again}), Gtk::PACK_SHRINK);
  Gtk::Label& sentence = ringsLabel(kUnavailable, "diro-body-large", "rewards-unavailable", true);
  sentence.set_valign(Gtk::ALIGN_CENTER);
  sentence.set_vexpand(true);
  sentence.set_margin_start(24);
  sentence.set_margin_end(24);
  page->pack_start(sentence, Gtk::PACK_EXPAND_WIDGET);
  area->add(*page);
  return *area;
}

void DiroConnectedRewardsPage::read() {
  // Set before the load starts: if the load finished at once, setting it afterwards would leave it
  // true and refresh() would return early from then on.
  loading_ = true;
  lifetime_.spawn(load(), "Loading the rewards");
}

// Lets one load run at a time; the rebuild after read() turns the refresh button off while it
// runs.
void DiroConnectedRewardsPage::refresh() {
  if (loading_) return;
  read();
  rebuild();
}

platform::Task<void> DiroConnectedRewardsPage::load() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  DiroRewardsPortalService service(loadStats_);
  std::optional<DiroRewardsPortalSnapshot> loaded;
  try {
    platform::Task<DiroRewardsPortalSnapshot> loading = service.load();
    loaded = co_await std::move(loading);
  } catch (const std::exception&) {
    // Whatever went wrong (nobody signed in, another community account, the network, a figure
    // that breaks the rule), the page says the same and offers the refresh.
  }
  // The page may have closed during the wait, so this comes before any member is written.
  ticket.check();
  // A failed refresh also clears an earlier snapshot, so the failure page replaces a portal that
  // was already showing.
  base_ = std::move(loaded);
  failed_ = !base_;
  loading_ = false;
  rebuild();
}

DiroRewardsPortalInputs DiroConnectedRewardsPage::portalInputs() {
  DiroRewardsPortalInputs inputs;
  // Needs a loaded base_. The progress is applied to the stored snapshot afresh each time and the
  // result is not written back, so repeated updates do not add up.
  inputs.snapshot = base_->withDailyProgress(reporter_.value());
  inputs.openStore = actions_.openStore;
  inputs.openInventory = actions_.openInventory;
  inputs.openAltar = actions_.openAltar;
  inputs.refresh = [this] { refresh(); };
  inputs.refreshing = loading_;
  inputs.intervals = reporter_.timeline().intervals();
  inputs.active = reporter_.timeline().isActive();
  inputs.statusMessage = reporter_.statusMessage();
  return inputs;
}

void DiroConnectedRewardsPage::rebuild() {
  failureRefresh_->set_sensitive(!loading_);
  // Tested before base_, which is empty after a failure too. During a retry failed_ is still true,
  // so the failure page stays up with its button off instead of changing to the loading page.
  if (failed_) {
    stack_.set_visible_child("failed");
    return;
  }
  if (!base_) {
    stack_.set_visible_child("loading");
    return;
  }
  if (!portal_) {
    portal_ = Gtk::make_managed<DiroRewardsPortal>(portalInputs(), clockOptions_);
    // The constructor's show_all_children() ran before this widget existed, and a Gtk::Stack does
    // not switch to a hidden child.
    portal_->show();
    stack_.add(*portal_, "portal");
  } else {
    portal_->update(portalInputs());
  }
  stack_.set_visible_child("portal");
}

}  // namespace diro::rings::pages
