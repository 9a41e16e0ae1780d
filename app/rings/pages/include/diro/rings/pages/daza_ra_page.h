#pragma once

// DiroDazaRaPage: the World Giving screen. Its first tab lets the user pick a country on the
// world map or by search and shows the one humanitarian organisation researched there with its
// public contact, and the gift-card panel that leads to the user's provider account; its second
// tab, "My Gifts", leads to the account page with the private gift history. All giving happens
// on the account page; this page only opens it on top of itself.
//
// The page belongs to the account it was opened for: when another account (or nobody) is
// signed in, the buttons that act for the owner turn off, though the account page still opens.
//
//   auto page = std::make_unique<DiroDazaRaPage>(uid, [auth] { return auth->uid(); }, *auth, auth,
//       DiroDazaRaPageOptions{.account = {.openBrowser = remoteBrowserPage}});

#include <diro/accounts/diro_auth_controller.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/rings/daza_ra_directory.h>
#include <diro/rings/pages/daza_ra_account_page.h>
#include <diro/ui/list_model.h>

#include <gtkmm/box.h>
#include <gtkmm/stack.h>
#include <gtkmm/togglebutton.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class ListView;
class LoadStateView;
class TextField;
}  // namespace diro::ui

namespace diro::rings::pages {

class DazaRaMap;

struct DiroDazaRaPageOptions {
  // What the account page is opened with (its browser and its session's dependencies).
  DazaRaAccountPageOptions account;
  // Makes the account page for a chosen country (none: the account button's page) in place of
  // the DazaRaAccountPage for the page's owner.
  std::function<std::unique_ptr<Gtk::Widget>(const std::optional<DazaRaCountry>& country)> openAccount;
};

// One row of the world tab's list under the search field.
struct DazaRaWorldRow {
  enum class Kind { country, noMatch, choose, recipient, giftCards };
  Kind kind = Kind::country;
  DazaRaCountry country;  // for country, recipient and giftCards rows
  bool owned = false;     // for the giftCards row

  bool operator==(const DazaRaWorldRow& other) const;
};

class DiroDazaRaPage : public Gtk::Box {
 public:
  static constexpr const char* kLoadFailed = "Country directory could not be loaded.";

  DiroDazaRaPage(std::string uid, std::function<std::optional<std::string>()> currentUid,
                 platform::ChangeNotifier& identity, std::shared_ptr<accounts::DiroAuthController> auth,
                 DiroDazaRaPageOptions options = {});
  ~DiroDazaRaPage() override;

  // Listens to another identity source from now on.
  void setIdentity(platform::ChangeNotifier& identity);

  int tab() const { return tab_; }
  const std::optional<DazaRaCountry>& selected() const { return selected_; }
  DazaRaMap* map() const { return map_; }
  ui::ListView* worldList() const { return list_; }

 private:
  bool owned() const;
  platform::Task<void> load(const platform::LifetimeTicket& ticket);
  void buildWorld();
  void setTab(int tab);
  void select(const DazaRaCountry& country);
  void openAccount(const std::optional<DazaRaCountry>& country);
  void about();
  void identityChanged();
  void refresh();
  std::vector<DazaRaWorldRow> worldRows() const;
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  std::unique_ptr<Gtk::Widget> countryRow(const DazaRaCountry& country);
  std::unique_ptr<Gtk::Widget> recipientPanel(const DazaRaCountry& country);
  std::unique_ptr<Gtk::Widget> giftCardsPanel(const DazaRaCountry& country, bool owned);
  Gtk::Widget& historyPanel();

  std::string uid_;
  std::function<std::optional<std::string>()> currentUid_;
  std::shared_ptr<accounts::DiroAuthController> auth_;
  DiroDazaRaPageOptions options_;
  platform::Subscription identityChanges_;

  std::shared_ptr<const DazaRaDirectory> directory_;
  std::shared_ptr<const std::vector<DazaRaCountry>> countries_;
  std::shared_ptr<const std::vector<DazaRaShape>> shapes_;
  platform::TextEditingController search_;
  std::string query_;
  std::optional<DazaRaCountry> selected_;
  int tab_ = 0;

  Gtk::ToggleButton worldChip_{"World Giving"};
  Gtk::ToggleButton giftsChip_{"My Gifts"};
  bool settingChips_ = false;
  Gtk::Stack tabs_;
  Gtk::Box worldHolder_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<ui::LoadStateView> loadState_;
  Gtk::Label* historyHeading_ = nullptr;
  ui::VectorListModel<DazaRaWorldRow> rows_;
  ui::ListView* list_ = nullptr;
  DazaRaMap* map_ = nullptr;
  platform::Lifetime lifetime_;
};

}  // namespace diro::rings::pages
