/*
 * Keeps the finance page's state: it loads the shared feed, opens the saved Portfolio and turns
 * both into list rows. The feed is requested only while the app is resumed, the route current, the
 * widget mapped and the tab shown; changes to these queue a check that recomputes visibility and
 * starts or stops reloading. State changes end in show(), which computes listed_ first and then
 * the status, panels and rows that depend on it. lifetime_ guards the page's own tasks, while
 * savedLifetime_ is renewed for each Portfolio load, so a late result for an earlier account or
 * load is dropped.
 */
#include <diro/finance/pages/finance_page.h>

#include <diro/dashboard/community_colors.h>
#include <diro/finance/pages/asset_detail_page.h>
#include <diro/finance/pages/finance_frame.h>
#include <diro/finance/zu_vaderezuz_json.h>
#include <diro/page_services/ring_press_binding.h>
#include <diro/finance/zu_vaderezuz_format.h>
#include <diro/platform/iso_time.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/widget_tree.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <glibmm/main.h>

#include <set>

#include "finance_panel.h"
#include "page_parts.h"

namespace diro::finance {

namespace {

using platform::LifetimeTicket;

const OrderedJson& member(const OrderedJson& object, std::string_view key) { return zuVaderezuzMember(object, key); }

}  // namespace

ZuVaderezuzPage::ZuVaderezuzPage(std::shared_ptr<ZuVaderezuzAccount> account, ZuVaderezuzOpenSource openLink,
                                 ZuVaderezuzPageDependencies dependencies)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      account_(std::move(account)),
      openLink_(std::move(openLink)),
      dependencies_(std::move(dependencies)),
      clock_(dependencies_.clock ? *dependencies_.clock : platform::systemClock()),
      rows_([](const Row& row) { return row.key; }) {
  ui::setKey(*this, "zu-vaderezuz-page");
  // buildHeader() runs inside this call, so the widgets it stores, such as refreshButton_ and
  // tabArea_, exist before the first show() uses them.
  auto list = std::make_unique<ui::ListView>(rows_, [this](int index) { return buildRow(index); },
                                            ui::ListViewOptions{.header = buildHeader(),
                                                                .rowSpacing = 12,
                                                                .padding = {16, 12, 16, 0}});
  // Ownership moves on into frame_; this plain pointer also tells show() that the screen has been
  // built.
  list_ = list.get();
  ui::setKey(*list_, "zu-vaderezuz-list");
  list_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);  // always scrollable
  list_->set_vexpand(true);
  frame_ = zuVaderezuzPageFrame(std::move(list));
  pack_start(*frame_, Gtk::PACK_EXPAND_WIDGET);

  // Nothing loads yet: the first request goes out once the page is on screen.
  resumed_ = !lifecycle_.state() || *lifecycle_.state() == ui::AppLifecycleState::resumed;
  lifecycleChanges_ = lifecycle_.listen([this](ui::AppLifecycleState state) {
    resumed_ = state == ui::AppLifecycleState::resumed;
    scheduleVisibilityCheck();
  });
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    followScope();
    scheduleVisibilityCheck();
  }, [this] { scheduleVisibilityCheck(); });
  mapped_ = signal_map().connect([this] { scheduleVisibilityCheck(); });
  unmapped_ = signal_unmap().connect([this] { scheduleVisibilityCheck(); });
  listenToAccount();
  loadSaved();
  show();
  show_all_children();
}

ZuVaderezuzPage::~ZuVaderezuzPage() {
  // Ending the lifetimes comes first, so tasks and queued checks that still hold a ticket find it
  // void instead of using a page that is being taken apart.
  lifetime_.end();
  savedLifetime_.end();
  visibilityCheck_.cancel();
  refreshTimer_.cancel();
  mapped_.disconnect();
  unmapped_.disconnect();
  sizeAllocated_.disconnect();
  pendingTablet_.disconnect();
  panelEntries_.cancel();
  // The list and its rows go before the models and states they show.
  if (frame_) remove(*frame_);
  frame_.reset();
}

// ---------------------------------------------------------------------------------------------
// Visibility and reloads.

void ZuVaderezuzPage::scheduleVisibilityCheck() {
  // Maps, unmaps and scope changes arrive while GTK lays out or moves the tree: the page looks
  // again right after.
  visibilityCheck_.cancel();
  // The previous check was just cancelled, so a burst of events ends in one check that reads the
  // final state. The ticket covers the page going away before it runs.
  visibilityCheck_ = ui::scheduleMicrotask([this, ticket = lifetime_.ticket()] {
    if (!ticket.holds()) return;
    readVisibilityInputs();
    syncVisibility();
  });
}

// Holds two subscriptions, one to the scope and one to its covered value. The scope can replace
// that value, so each change it reports subscribes to the current one again. With no scope both
// become empty, which drops the old listeners.
void ZuVaderezuzPage::followScope() {
  page_services::DiroRingPressScope* scope = page_services::DiroRingPressScope::maybeOf(*this);
  // An unchanged scope keeps its subscriptions; readVisibilityInputs() comes through here on each
  // check.
  if (scope == scope_) return;
  scope_ = scope;
  scopeChanges_ = scope ? scope->listen([this] {
    coveredChanges_ = scope_ && scope_->covered()
                          ? scope_->covered()->listen([this] { scheduleVisibilityCheck(); })
                          : platform::Subscription();
    scheduleVisibilityCheck();
  })
                        : platform::Subscription();
  coveredChanges_ = scope && scope->covered() ? scope->covered()->listen([this] { scheduleVisibilityCheck(); })
                                              : platform::Subscription();
}

void ZuVaderezuzPage::readVisibilityInputs() {
  followScope();
  const ui::Route* route = ui::Route::maybeOf(*this);
  // A page outside any route counts as current, and one outside any scope counts as shown, so it
  // can still load when used alone.
  routeCurrent_ = route == nullptr || route->isCurrent();
  tickerEnabled_ = get_mapped();
  tabShown_ = scope_ == nullptr || (scope_->visible() && !(scope_->covered() && scope_->covered()->value()));
}

// Acts only when the combined answer changes: becoming visible reloads at once, becoming hidden
// stops the timer. A load already under way is left to finish.
void ZuVaderezuzPage::syncVisibility() {
  const bool visible = resumed_ && routeCurrent_ && tickerEnabled_ && tabShown_;
  if (visible == visible_) return;
  visible_ = visible;
  refreshTimer_.cancel();
  if (visible_) refresh();
}

void ZuVaderezuzPage::refresh() {
  // The timer, the refresh button, the retry button and visibility changes all arrive here, so
  // this line keeps it to one load at a time and none while hidden.
  if (lifetime_.ended() || !visible_ || loading_) return;
  refreshTimer_.cancel();
  // Set before the task starts, so a second call is turned away by the guard above.
  loading_ = true;
  lifetime_.spawn(readFeed(), "Reading the shared finance list");
  show();
}

// Loads the feed once and records the outcome. A failure leaves lastFeed_ and receivedAt_
// untouched, so the last received list stays on screen beside the failure text.
platform::Task<void> ZuVaderezuzPage::readFeed() {
  LifetimeTicket ticket = lifetime_.ticket();
  std::optional<ZuVaderezuzFeed> feed;
  try {
    auto loading = ZuVaderezuzFeed::load(dependencies_.feed);
    feed = co_await std::move(loading);
  } catch (const platform::OperationCancelled&) {
    // Cancellation is passed on rather than treated as a failed refresh, so none of the fields
    // below change.
    throw;
  } catch (const std::exception&) {
    // The page says only that the list could not be checked; the reason is not shown.
  }
  // The page may have ended during the wait, so the ticket is checked before any member is
  // written.
  ticket.check();
  if (feed) {
    // Held as a shared const feed: cards, save states and click handlers keep pointers into it,
    // and an older feed lives on until the last of them lets go.
    lastFeed_ = std::make_shared<const ZuVaderezuzFeed>(std::move(*feed));
    receivedAt_ = clock_.now();
    // Counts successful loads only, so after a failed refresh the ranked rows and statistics keep
    // their revision and are not rebuilt.
    ++feedRevision_;
  }
  lastFailed_ = !feed;
  finishedOnce_ = true;
  loading_ = false;
  // The interval counts from the end of a load, after success and failure alike. If the page was
  // hidden and shown again during the load, refresh() was turned away then, and this timer resumes
  // the cycle.
  if (visible_) {
    refreshTimer_ = clock_.startTimer(std::chrono::duration_cast<platform::Milliseconds>(kReloadInterval),
                                      [this] { refresh(); });
  }
  show();
}

// ---------------------------------------------------------------------------------------------
// The Portfolio.

void ZuVaderezuzPage::listenToAccount() {
  // Assigning also drops the listener on the previous account; without a controller the
  // subscription is empty.
  accountChanges_ = account_ && account_->controller()
                        ? account_->controller()->listen([this] { accountChanged(); })
                        : platform::Subscription();
}

void ZuVaderezuzPage::setAccount(std::shared_ptr<ZuVaderezuzAccount> account) {
  if (account == account_) return;
  account_ = std::move(account);
  // Voids the ticket of a load still running for the old account before the saved state is
  // cleared, so its entries cannot appear under the new one.
  savedLifetime_.nextGeneration();
  setSaved(nullptr);
  savedError_.reset();
  savedLoading_ = false;
  listenToAccount();
  loadSaved();
  show();
}

// Opens the Portfolio again, from the start, after an account change, a reload request or a
// completed save. Each call begins a new generation, so when calls overlap only the latest may
// store its result. While loading, the earlier entries stay in place.
void ZuVaderezuzPage::loadSaved() {
  savedLifetime_.nextGeneration();
  LifetimeTicket ticket = savedLifetime_.ticket();
  // Without an active account there is nothing to open; entries and the loading flag are cleared
  // at once and no task starts.
  if (!account_ || !account_->active()) {
    setSaved(nullptr);
    savedLoading_ = false;
    show();
    return;
  }
  savedLoading_ = true;
  savedError_.reset();
  show();
  savedLifetime_.spawn(runLoadSaved(ticket), "Opening the Portfolio");
}

platform::Task<void> ZuVaderezuzPage::runLoadSaved(LifetimeTicket ticket) {
  // setAccount() may replace account_ during the wait; this copy keeps the account that was opened
  // alive and lets the check below ask about that same one.
  std::shared_ptr<ZuVaderezuzAccount> account = account_;
  try {
    auto opening = ZuVaderezuzSaved::open(account->uid(), dependencies_.saved);
    std::shared_ptr<ZuVaderezuzSaved> saved = co_await std::move(opening);
    // The ticket shows that no newer load has begun; active() shows that the account did not end
    // meanwhile. If only the account ended, the result is dropped but the loading flag is still
    // cleared below.
    if (ticket.holds() && account->active()) {
      setSaved(std::move(saved));
    }
  } catch (const platform::OperationCancelled&) {
    throw;
  } catch (const std::exception&) {
    if (ticket.holds()) savedError_ = "Unable to read Portfolio. Existing material is retained.";
  }
  // A superseded load must stop here, or it would clear the loading flag that the newer load has
  // set.
  ticket.check();
  savedLoading_ = false;
  show();
}

void ZuVaderezuzPage::accountChanged() {
  // Only the loss of an active account matters here; other changes leave the entries as they are.
  if (account_ && account_->active()) return;
  savedLifetime_.nextGeneration();
  setSaved(nullptr);
  savedLoading_ = false;
  show();
}

// Replaces saved_ and rebuilds savedIds_ from it in one step, because the cards take their saved
// mark from the ids. Null empties both.
void ZuVaderezuzPage::setSaved(std::shared_ptr<ZuVaderezuzSaved> saved) {
  saved_ = std::move(saved);
  savedIds_.clear();
  if (saved_) {
    for (const ZuVaderezuzSavedItem& entry : saved_->entries()) savedIds_.insert(entry.id());
  }
}

// ---------------------------------------------------------------------------------------------
// Links, searches and pages opened from here.

void ZuVaderezuzPage::openMarketLink(const OrderedJson& asset, const char* memberName) {
  std::optional<std::string> address = zuVaderezuzHttpsAddress(member(asset, memberName));
  // Only sourceUrl has a fallback; an unusable googleUrl or attributionUrl does nothing.
  if (!address) {
    // The app's own analysis stands in for a market page that cannot be opened safely.
    if (std::string_view(memberName) == "sourceUrl") openAnalysis(asset);
    return;
  }
  lifetime_.spawn(parts::openOrSay(openLink_, *address, lifetime_.ticket(), *this, "Unable to open this source."),
                  "Opening a market link");
}

void ZuVaderezuzPage::openAnalysis(const OrderedJson& asset) {
  auto* navigator = ui::Navigator::maybeOf(*this);
  if (!navigator) return;
  (void)navigator->push(std::make_shared<ui::PageRoute>(
      std::make_unique<ZuVaderezuzAssetLoader>(ZuVaderezuzFormat::text(member(asset, "key")), openLink_,
                                               dependencies_.feed),
      ui::RouteSettings{"zu-vaderezuz-analysis"}));
}

void ZuVaderezuzPage::openSnapshot(const OrderedJson& asset, const std::string& status) {
  auto* navigator = ui::Navigator::maybeOf(*this);
  if (!navigator) return;
  std::optional<ZuVaderezuzAsset> parsed;
  try {
    parsed = ZuVaderezuzAsset::fromMap(asset);
  } catch (const FormatError&) {
    return;  // the store and the feed hold only assets that pass, so this is never shown
  }
  (void)navigator->push(std::make_shared<ui::PageRoute>(
      std::make_unique<ZuVaderezuzDetailPage>(std::move(*parsed), status, openLink_),
      ui::RouteSettings{"zu-vaderezuz-snapshot"}));
}

void ZuVaderezuzPage::findMarketAsset(bool crypto) {
  // Blank input counts as empty, so pressing search on spaces opens nothing.
  const std::string text = platform::diroTrimmedText(lookup_.text());
  if (text.empty()) return;
  lifetime_.spawn(parts::openOrSay(openLink_, zuVaderezuzAssetSearchAddress(dependencies_.search, text, crypto),
                                   lifetime_.ticket(), *this, "Unable to open asset search. Try again."),
                  "Opening an asset search");
}

// ---------------------------------------------------------------------------------------------
// What the screen shows.

std::vector<ZuVaderezuzPage::Listed> ZuVaderezuzPage::content() const {
  std::vector<Listed> listed;
  if (!lastFeed_ || tabIndex_ == 2) return listed;
  // The stale switch outranks the tab: while it is on, both research tabs list the same stale
  // entries.
  const std::vector<ZuVaderezuzListedEntry>& source =
      showStale_ ? lastFeed_->stale() : tabIndex_ == 0 ? lastFeed_->projected() : lastFeed_->historical();
  const std::string query = platform::diroLowerCased(query_);
  for (std::size_t i = 0; i < source.size(); ++i) {
    const ZuVaderezuzAsset& asset = source[i].asset;
    if (kindFilter_ != "All" && asset.kind() != kindFilter_) continue;
    // Name and symbol are joined by a space, so "coin btc" finds "Bitcoin BTC". An empty query is
    // found at position 0 and lets everything through.
    if (platform::diroLowerCased(asset.name() + " " + asset.symbol()).find(query) == std::string::npos) continue;
    // The rank comes from the position in the unfiltered source: if a filter leaves the third and
    // seventh entries, they show as 3 and 7.
    listed.push_back({&source[i], static_cast<int>(i) + 1});
  }
  return listed;
}

void ZuVaderezuzPage::show() {
  // Until the constructor has built the list there are no widgets to update.
  if (!list_) return;
  refreshButton_->set_sensitive(!loading_);
  // listed_ holds plain pointers into lastFeed_, so it is rebuilt before anything below reads it.
  // readFeed() likewise calls show() right after replacing the feed.
  listed_ = content();
  showStatus();
  updateSavedPanel();
  showTabArea();
  showRows();
}

void ZuVaderezuzPage::showStatus() {
  std::optional<std::string> received =
      receivedAt_ ? std::optional<std::string>(ZuVaderezuzFormat::date(OrderedJson(platform::formatIsoUtc(
                        std::chrono::time_point_cast<std::chrono::microseconds>(*receivedAt_)))))
                  : std::nullopt;
  std::string text;
  // Loading outranks an earlier failure. A first load that fails has neither a feed nor a time, so
  // it falls through to the last text while the failure panel explains the rest.
  if (loading_) {
    text = "Checking the shared list\u2026";
  } else if (lastFailed_ && lastFeed_) {
    text = "Refresh failed. Showing the last received list.";
  } else if (received) {
    text = "Shared list checked: " + *received;
  } else {
    text = "The shared list has not been received yet.";
  }
  // The normal text already carries the time; it is added only where the first line speaks of
  // loading or failure.
  if (received && (loading_ || lastFailed_)) text += "\nLast received: " + *received + ". ";
  text += "\nChecks retrieve published research; market observations keep their own dates.";
  status_->set_text(text);
}

// The panel exists only while the Portfolio tab is shown. It is made on entering the tab, updated
// on each show() and given up on leaving.
void ZuVaderezuzPage::updateSavedPanel() {
  if (tabIndex_ != 2) {
    if (savedPanel_) {
      panelEntries_.cancel();
      // Its rows leave the list before it goes.
      std::unique_ptr<ZuVaderezuzSavedPanel> panel = std::move(savedPanel_);
      // savedPanel_ is already null here, so a saved row built at this moment would become an
      // empty box instead of reaching into the departing panel.
      rows_.assign({});
      ui::destroyLater(std::move(panel));
    }
    return;
  }
  if (!savedPanel_) {
    savedPanel_ = std::make_unique<ZuVaderezuzSavedPanel>(ZuVaderezuzSavedPanel::Actions{
        .reload = [this] { loadSaved(); },
        .openSnapshot = [this](const OrderedJson& asset, const std::string& status) { openSnapshot(asset, status); },
        .loadAsset = [this](std::string key) -> platform::Task<ZuVaderezuzCheckedAsset> {
          // Copied before the coroutine suspends; nothing after the wait reads the page.
          ZuVaderezuzFeedDependencies feed = dependencies_.feed;
          ZuVaderezuzListedEntry entry = co_await ZuVaderezuzFeed::loadAsset(std::move(key), std::move(feed));
          co_return ZuVaderezuzCheckedAsset{entry.asset.data(), entry.status};
        },
        .openLink = openLink_,
        .store = dependencies_.saved});
    panelEntries_ = savedPanel_->entriesChanged().subscribe([this] {
      // The revision is part of each saved row, so entries whose key and index stay the same still
      // count as changed.
      ++savedRevision_;
      showRows();
    });
    tabArea_->pack_start(*savedPanel_, Gtk::PACK_SHRINK);
    savedPanel_->show();
  }
  savedPanel_->update({.account = account_, .saved = saved_, .loading = savedLoading_, .error = savedError_});
}

// Before any feed arrives the spinner shows until the first load ends, then the failure panel if
// it failed. lastFailed_ is not reset by a retry, so that panel stays until a load succeeds, after
// which the research controls take over.
void ZuVaderezuzPage::showTabArea() {
  const bool portfolio = tabIndex_ == 2;
  failurePanel_->set_visible(!portfolio && !lastFeed_ && lastFailed_);
  loadingView_->set_visible(!portfolio && !lastFeed_ && !finishedOnce_);
  researchControls_->set_visible(!portfolio && lastFeed_ != nullptr);
  if (!lastFeed_ || portfolio) return;
  rebuildStatistics();
  const bool empty = listed_.empty();
  emptyPanel_->set_visible(empty);
  if (empty) {
    // A source with entries but nothing listed means the kind filter or the search removed them
    // all, which gets a different title from a source that is empty itself.
    const auto& source = tabIndex_ == 0 ? lastFeed_->projected() : lastFeed_->historical();
    emptyTitle_->set_text(showStale_          ? "No assets awaiting review"
                          : !source.empty()  ? "No matching assets"
                                             : "No ranked assets yet");
  }
}

void ZuVaderezuzPage::showRows() {
  std::vector<Row> rows;
  if (tabIndex_ == 2) {
    if (savedPanel_) {
      const auto& entries = savedPanel_->shownEntries();
      for (std::size_t i = 0; i < entries.size(); ++i) {
        rows.push_back({RowKind::saved, ZuVaderezuzSavedPanel::rowKey(entries[i]), static_cast<int>(i),
                        savedRevision_});
      }
    }
  } else if (lastFeed_) {
    // Must precede the row update: buildCard() looks its save state up with at(), which throws
    // when there is none.
    updateSaves();
    // Ranked rows come first and in the order of listed_, because buildRow() uses the row's index
    // to look up the entry there.
    for (std::size_t i = 0; i < listed_.size(); ++i) {
      // The row's revision packs feed, tab and switch into one number: feed revision 3, tab 1 and
      // the switch on give 12 + 2 + 1 = 15. The tab is 0 or 1 here, so different combinations
      // cannot collide.
      const OrderedJson& asset = listed_[i].entry->asset.data();
      // A row shows its rank in the unfiltered list, so a filter change leaves it as it is.
      rows.push_back({RowKind::ranked, "wi-ranked-" + ZuVaderezuzFormat::text(member(asset, "id")), listed_[i].rank,
                      feedRevision_ * 4 + static_cast<std::uint64_t>(tabIndex_) * 2 + (showStale_ ? 1 : 0)});
    }
    // Carries tablet_, so a change of form makes this a different row and its panel is built anew.
    rows.push_back({RowKind::stewardship, "zu-vaderezuz-stewardship", 0, 0, tablet_});
    rows.push_back({RowKind::sources, "zu-vaderezuz-market-sources", 0, feedRevision_});
    rows.push_back({RowKind::smallPrint, "zu-vaderezuz-small-print"});
  }
  // The gap closes every tab's list, so the list always has a row to scroll by.
  rows.push_back({RowKind::bottomGap, "zu-vaderezuz-bottom-gap"});
  rows_.assign(std::move(rows));
}

void ZuVaderezuzPage::updateSaves() {
  // States of assets that left the shared list go; every other one stays, filtered or not.
  std::set<std::string> listedIds;
  for (const auto* list : {&lastFeed_->projected(), &lastFeed_->historical(), &lastFeed_->stale()}) {
    for (const ZuVaderezuzListedEntry& entry : *list) listedIds.insert(zuVaderezuzAssetId(entry.asset.data()));
  }
  std::erase_if(saves_, [&](const auto& pair) { return !listedIds.contains(pair.first); });
  for (const Listed& listed : listed_) {
    const OrderedJson& data = listed.entry->asset.data();
    const std::string id = zuVaderezuzAssetId(data);
    std::shared_ptr<ZuVaderezuzAssetSave>& save = saves_[id];
    // An existing state is reused across refreshes and card rebuilds; only an asset seen for the
    // first time gets a new one.
    if (!save) {
      save = std::make_shared<ZuVaderezuzAssetSave>([this](const std::string& text) { parts::showMessage(*this, text); },
                                                    dependencies_.saved);
    }
    // The asset pointer refers to this entry's data but shares ownership of the whole feed, so the
    // state can outlast a refresh. A finished save calls loadSaved(), which renews savedIds_ and,
    // through show(), this saved flag.
    save->update({.asset = std::shared_ptr<const OrderedJson>(lastFeed_, &data),
                  .status = listed.entry->status,
                  .account = account_,
                  .saved = savedIds_.contains(id),
                  .onSaved = [this] { loadSaved(); }});
  }
}

}  // namespace diro::finance
