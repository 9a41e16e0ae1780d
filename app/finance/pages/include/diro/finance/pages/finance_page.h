#pragma once

// ZuVaderezuzPage: the finance research app's screen. It shows the shared list of the backend in
// two rankings (projected increase, historical hits) with kind chips, a search and the list of
// assets awaiting fresh review; links each asset to its market source and to the app's own
// analysis; searches the web for any other asset; and hosts the Portfolio tab.
//
// The shared list loads only while the page is on screen: once each time it comes into view
// (its tab shown, no route over it, mapped, the application in the foreground), then 300
// seconds after each request ends while it stays in view. Hiding it cancels the timer; a
// request in flight is never doubled.
//
// Everything is in one list: the panels and the tab's controls in its kept header, and one row
// per ranked asset ("wi-ranked-" + id) or Portfolio entry, built as it scrolls into view. A
// save in progress is kept by the page per asset id, not by its row.

#include <diro/finance/pages/asset_actions.h>
#include <diro/finance/pages/report_body.h>
#include <diro/finance/pages/saved_panel.h>
#include <diro/finance/zu_vaderezuz_account.h>
#include <diro/finance/zu_vaderezuz_feed.h>
#include <diro/finance/zu_vaderezuz_links.h>
#include <diro/finance/zu_vaderezuz_saved.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/timer.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/list_model.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>
#include <gtkmm/togglebutton.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace diro::ui {
class ListView;
class TextField;
}
namespace diro::page_services {
class DiroRingPressScope;
}

namespace diro::finance {

class FinancePanel;

struct ZuVaderezuzPageDependencies {
  ZuVaderezuzFeedDependencies feed;
  ZuVaderezuzSavedDependencies saved;
  // Nothing: the system clock. It runs the reload timer and dates each received list.
  platform::Clock* clock = nullptr;
  ZuVaderezuzSearchSettings search;
};

class ZuVaderezuzPage : public Gtk::Box {
 public:
  static constexpr std::chrono::seconds kReloadInterval{300};
  static constexpr int kLookupLength = 160;
  static constexpr int kBottomGap = 48;

  ZuVaderezuzPage(std::shared_ptr<ZuVaderezuzAccount> account, ZuVaderezuzOpenSource openLink,
                  ZuVaderezuzPageDependencies dependencies = {});
  ~ZuVaderezuzPage() override;

  // The page bound to another account: the Portfolio opens again for it.
  void setAccount(std::shared_ptr<ZuVaderezuzAccount> account);
  const std::shared_ptr<ZuVaderezuzAccount>& account() const { return account_; }

  // Whether the page counts as on screen for its reloads, and whether a request runs.
  bool shownForReloads() const { return visible_; }
  bool loading() const { return loading_; }

  // One listed row of the ranking in view: the entry and its rank in the unfiltered list.
  struct Listed {
    const ZuVaderezuzListedEntry* entry;
    int rank;
  };

 private:
  enum class RowKind { ranked, saved, stewardship, sources, smallPrint, bottomGap };
  struct Row {
    RowKind kind;
    std::string key;
    int index = 0;
    std::uint64_t revision = 0;
    bool tablet = false;
    bool operator==(const Row&) const = default;
  };

  // Visibility and reloads.
  void scheduleVisibilityCheck();
  void readVisibilityInputs();
  void followScope();
  void syncVisibility();
  void refresh();
  platform::Task<void> readFeed();

  // The Portfolio.
  void loadSaved();
  platform::Task<void> runLoadSaved(platform::LifetimeTicket ticket);
  void accountChanged();
  void listenToAccount();
  void setSaved(std::shared_ptr<ZuVaderezuzSaved> saved);

  // Links, searches and pages opened from here.
  void openMarketLink(const OrderedJson& asset, const char* member);
  void openAnalysis(const OrderedJson& asset);
  void openSnapshot(const OrderedJson& asset, const std::string& status);
  void findMarketAsset(bool crypto);
  void showMethods();

  // What the screen shows.
  std::unique_ptr<Gtk::Widget> buildHeader();
  Gtk::Widget& buildTopRow();
  Gtk::Widget& buildLookup();
  Gtk::Widget& buildTabs();
  Gtk::Widget& buildResearchControls();
  FinancePanel& panel(std::unique_ptr<Gtk::Widget> content);
  void rebuildStatistics();
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  std::unique_ptr<Gtk::Widget> buildCard(const Listed& listed);
  std::unique_ptr<Gtk::Widget> buildStewardship(bool tablet);
  std::unique_ptr<Gtk::Widget> buildSources();
  void selectTab(int index);
  void show();
  void showStatus();
  void showTabArea();
  void showRows();
  std::vector<Listed> content() const;
  void updateSaves();
  void updateSavedPanel();
  void followTablet();

  std::shared_ptr<ZuVaderezuzAccount> account_;
  ZuVaderezuzOpenSource openLink_;
  ZuVaderezuzPageDependencies dependencies_;
  platform::Clock& clock_;

  // The shared list.
  std::shared_ptr<const ZuVaderezuzFeed> lastFeed_;
  std::optional<std::chrono::system_clock::time_point> receivedAt_;
  bool lastFailed_ = false;
  bool finishedOnce_ = false;
  std::uint64_t feedRevision_ = 0;
  platform::TimerHandle refreshTimer_;
  bool loading_ = false;
  bool visible_ = false;
  bool routeCurrent_ = false;
  bool tickerEnabled_ = false;
  bool tabShown_ = false;
  bool resumed_ = true;

  // The screen's choices.
  std::string kindFilter_ = "All";
  std::string query_;
  platform::TextEditingController lookup_;
  platform::TextEditingController research_;
  bool showStale_ = false;
  int tabIndex_ = 0;

  // The Portfolio.
  std::shared_ptr<ZuVaderezuzSaved> saved_;
  bool savedLoading_ = false;
  std::optional<std::string> savedError_;
  std::unique_ptr<ZuVaderezuzSavedPanel> savedPanel_;
  std::set<std::string> savedIds_;
  std::uint64_t savedRevision_ = 0;
  // Save buttons of the ranked rows, by asset id.
  std::map<std::string, std::shared_ptr<ZuVaderezuzAssetSave>> saves_;

  // Widgets of the kept header.
  Gtk::Button* refreshButton_ = nullptr;
  Gtk::Label* status_ = nullptr;
  std::vector<FinancePanel*> panels_;
  FinancePanel* tabStrip_ = nullptr;
  std::vector<Gtk::ToggleButton*> tabs_;
  Gtk::Box* tabArea_ = nullptr;
  Gtk::Widget* failurePanel_ = nullptr;
  Gtk::Widget* loadingView_ = nullptr;
  Gtk::Box* researchControls_ = nullptr;
  Gtk::Box* statistics_ = nullptr;
  std::unique_ptr<Gtk::Widget> statisticsContent_;
  std::uint64_t statisticsRevision_ = 0;
  bool statisticsTablet_ = false;
  std::vector<std::pair<std::string, Gtk::ToggleButton*>> chips_;
  Gtk::Switch* staleSwitch_ = nullptr;
  Gtk::Widget* emptyPanel_ = nullptr;
  Gtk::Label* emptyTitle_ = nullptr;
  bool tablet_ = false;
  bool syncingTabs_ = false;

  std::vector<Listed> listed_;
  ui::VectorListModel<Row> rows_;
  ui::ListView* list_ = nullptr;
  std::unique_ptr<Gtk::Widget> frame_;

  // What the page's visibility follows.
  ui::AppLifecycle lifecycle_{*this};
  page_services::DiroRingPressScope* scope_ = nullptr;
  platform::Subscription lifecycleChanges_;
  platform::Subscription anchoring_;
  platform::Subscription scopeChanges_;
  platform::Subscription coveredChanges_;
  platform::Subscription accountChanges_;
  sigc::connection mapped_;
  sigc::connection unmapped_;
  sigc::connection sizeAllocated_;
  sigc::connection pendingTablet_;
  ui::ScheduledStep visibilityCheck_;
  platform::Subscription panelEntries_;
  // Its generations outdate Portfolio reads.
  platform::Lifetime savedLifetime_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::finance
