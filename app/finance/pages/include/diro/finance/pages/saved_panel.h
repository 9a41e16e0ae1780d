#pragma once

// The Portfolio tab: the saved entries with their saved reports, a check of each entry's
// current status against the shared list, removal, and the ways into the snapshot page, the
// saved Summary report page and the Formulas page.
//
// The panel is the tab's part of the finance page's list header: its sentence, or its
// introduction while there are entries. The entry cards are rows of that page's list, built
// by buildEntryCard() as they scroll into view; what they show (checks in flight, failed
// checks, the last check of each entry, saves in progress) is kept here by asset id, so it
// survives a card being built again. It lives as long as the Portfolio tab is shown.

#include <diro/finance/pages/asset_actions.h>
#include <diro/finance/pages/report_body.h>
#include <diro/finance/zu_vaderezuz_account.h>
#include <diro/finance/zu_vaderezuz_saved.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/signal.h>

#include <gtkmm/box.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace diro::finance {

// An asset's data map with its status, as a status check returns it.
struct ZuVaderezuzCheckedAsset {
  OrderedJson asset;
  std::string status;
};

class ZuVaderezuzSavedPanel : public Gtk::Box {
 public:
  struct Actions {
    // Reopens the Portfolio (the page's reload).
    std::function<void()> reload;
    // Opens the snapshot page of an asset data map and status.
    std::function<void(const OrderedJson& asset, const std::string& status)> openSnapshot;
    // Fetches the current record of one asset by its key.
    std::function<platform::Task<ZuVaderezuzCheckedAsset>(std::string key)> loadAsset;
    ZuVaderezuzOpenSource openLink;
    ZuVaderezuzSavedDependencies store;
  };
  struct Values {
    std::shared_ptr<ZuVaderezuzAccount> account;
    std::shared_ptr<ZuVaderezuzSaved> saved;
    bool loading = false;
    std::optional<std::string> error;
  };

  explicit ZuVaderezuzSavedPanel(Actions actions);
  ~ZuVaderezuzSavedPanel() override;

  // Takes the page's Portfolio state. Another account, or a Portfolio of another user than
  // before, forgets every check.
  void update(Values values);

  // The entries shown as cards (none unless the Portfolio is open, owned and not empty), the
  // key of an entry's row, and its card.
  const std::vector<ZuVaderezuzSavedItem>& shownEntries() const { return shown_; }
  static std::string rowKey(const ZuVaderezuzSavedItem& entry);
  std::unique_ptr<Gtk::Widget> buildEntryCard(int index);
  // Told after the shown entries changed.
  platform::Signal<>& entriesChanged() { return entriesChanged_; }

  // The panel's own key part of an asset id (which holds a U+0000 between source and id).
  static std::string keyPartOf(const std::string& assetId);

 private:
  class EntryCard;

  void rebuild();
  bool active() const;
  void refresh(const ZuVaderezuzSavedItem& entry);
  platform::Task<void> runRefresh(ZuVaderezuzSavedItem entry);
  platform::Task<void> runRemove(std::string assetId);
  void openSummary(const VavEverizireDazore& report);
  void openFormulas(const ZuVaderezuzSavedItem& entry, const ZuVaderezuzSavedFormula& formula);
  std::shared_ptr<ZuVaderezuzAssetSave> saveFor(const ZuVaderezuzSavedItem& entry);
  void message(const std::string& text);
  void stateChanged();

  Actions actions_;
  Values values_;
  bool built_ = false;
  bool shownActive_ = false;
  std::optional<std::string> savedUid_;
  std::vector<ZuVaderezuzSavedItem> shown_;
  std::map<std::string, ZuVaderezuzCheckedAsset> current_;
  std::set<std::string> checking_;
  std::set<std::string> failed_;
  std::map<std::string, std::shared_ptr<ZuVaderezuzAssetSave>> saves_;
  std::map<std::string, std::shared_ptr<const OrderedJson>> savedAssets_;
  std::unique_ptr<Gtk::Widget> content_;
  platform::Signal<> entriesChanged_;
  platform::Signal<> stateChanged_;
  // Its generations outdate checks and removals begun for an earlier account or Portfolio.
  platform::Lifetime lifetime_;
  // Ends only with the panel.
  platform::Lifetime mounted_;
};

}  // namespace diro::finance
