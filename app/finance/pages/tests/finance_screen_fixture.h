#pragma once

// What the finance screen tests share: a signed-in account whose sign-out the test decides, the
// feed served at "/zuVaderezuzFeed" on a loopback backend, a Portfolio in a preference file of
// the test's own, a manual clock, an openLink that records each address and can fail, and a
// themed window with a navigator in which pages open.

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/finance/pages/report_body.h>
#include <diro/finance/zu_vaderezuz_account.h>
#include <diro/finance/zu_vaderezuz_feed.h>
#include <diro/finance/zu_vaderezuz_saved.h>
#include <diro/platform/preferences.h>
#include <diro/testing/loopback_https_server.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/navigator.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::finance::testing {

using platform::OrderedJson;

using diro::testing::showsText;
using diro::testing::textOf;

// A window of its own in one of the presentations a page follows, with a navigator to open
// pages in, for the screenshots (each of which is checked for readable text).
struct PresentedScreen {
  PresentedScreen(const diro::testing::PresentationCase& look, int width, int height);
  ~PresentedScreen();
  // Pushes `page` and waits until it is drawn.
  void open(std::unique_ptr<Gtk::Widget> page);

  diro::testing::TestWindow window;
  Gtk::Box root;
  diro::testing::Presented presented;
  ui::Navigator navigator;
};

class FinanceScreenTest : public ::testing::Test {
 protected:
  static constexpr const char* kOrigin = "https://functions.example.test";

  explicit FinanceScreenTest(int width = 360, int height = 720);
  ~FinanceScreenTest() override;

  std::shared_ptr<ZuVaderezuzAccount> account();
  // Signs the account's user out (nothing: signed out; another id: someone else) and lets the
  // controller tell its listeners.
  void signInAs(std::optional<std::string> uid);

  ZuVaderezuzFeedDependencies feedDependencies();
  ZuVaderezuzSavedDependencies savedDependencies() { return {&preferences, &clock}; }
  ZuVaderezuzOpenSource recordingOpener();

  // Serves `reply` as the shared list; `hold` names a hold that keeps each reply until released.
  void serveFeed(const OrderedJson& reply, const std::string& hold = "");
  void failFeed(int status = 503);
  // Requests of the shared list so far (single asset requests not counted).
  std::size_t feedRequests() const;
  // A feed asset as the list hands it on: with the entry's lookup key.
  static OrderedJson listedAsset(const std::string& id, const std::string& key);
  // Stores these entries as the account's Portfolio archive.
  void storePortfolio(const std::vector<OrderedJson>& entries);

  // Pushes `page` on the window's navigator and waits until it is drawn.
  void open(std::unique_ptr<Gtk::Widget> page, const std::string& name = "page");
  // Waits until a shown widget under the window has `key`.
  Gtk::Widget& waitFor(const std::string& key);
  // The text of the snack bar shown now, or an empty text.
  std::string snackBarText();

  accounts::testing::SignedInTestAccount signedIn;
  std::optional<std::string> current = signedIn.uid;
  platform::ManualClock clock;
  diro::testing::LoopbackHttpsServer server{{"functions.example.test"}};
  diro::testing::TemporaryDirectory directory{"finance-pages"};
  platform::PreferenceStore preferences{directory.path() / "preferences.json"};
  std::vector<std::string> opened;
  bool openFails = false;
  diro::testing::TestWindow window;  // sized by the constructor
  ui::ThemeHost theme;
  Gtk::Box root;
  std::optional<ui::ScopeAttachment> themeScope;
  ui::Navigator navigator;

 private:
  std::shared_ptr<ZuVaderezuzAccount> account_;
};

}  // namespace diro::finance::testing
