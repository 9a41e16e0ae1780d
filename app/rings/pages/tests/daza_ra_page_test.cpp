// The World Giving page as its user meets it under Xvfb, over a packaged directory and world
// made in a temporary bundle: the failed load and its retry, the map and the search choosing a
// country, the recipient's contact, the owner's buttons following the signed-in account, the
// account page opened through its factory, and the "How giving works" sheet.

#include <diro/page_services/appearance.h>
#include <diro/platform/asset_bundle.h>
#include <diro/rings/pages/daza_ra_map.h>
#include <diro/rings/pages/daza_ra_page.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>

#include <fstream>

namespace diro::rings::pages {
namespace {

using platform::Json;
using testing::find;
using testing::maybeFind;
using testing::press;
using testing::pumpUntil;

// Used both as the uid the page is opened with and as the default signed-in account, so a test
// starts with the two equal. Tests then make them differ by changing signedIn_.
constexpr const char* kOwner = "owner-uid";

Json country(const std::string& code, const std::string& name, double longitude, double latitude) {
  return {{"code", code},
          {"name", name},
          {"coordinates", {longitude, latitude}},
          {"organization",
           {{"name", name + " Relief"},
            {"email", "aid@" + code + ".example"},
            {"website", code == "KE" ? "https://ke.example" : ""},
            {"sourceUrl", "https://" + code + ".example/contact"},
            {"acceptanceStatus", "unconfirmed"},
            {"notes", "Registered charity in " + name},
            {"contactCheckedOn", "2026-11-02"}}}};
}

// One polygon holding a single ring. The first corner is repeated at the end to close it, so
// square(30, -8, 46, 8) gives five points: (30,-8), (46,-8), (46,8), (30,8), (30,-8).
Json square(double west, double south, double east, double north) {
  return Json::array({Json::array({{west, south}, {east, south}, {east, north}, {west, north}, {west, south}})});
}

// Seven countries, sorted by name; Kenya and Brazil have shapes, the others markers.
Json directoryJson() {
  // The order is by name and not by code, which is why Chad's TD stands before DK. The unsearched
  // list is expected to show the first five in this order: AR, BR, TD, DK, EG.
  return {{"countries",
           {country("AR", "Argentina", -64, -34), country("BR", "Brazil", -51, -10), country("TD", "Chad", 19, 15),
            country("DK", "Denmark", 10, 56), country("EG", "Egypt", 30, 27), country("KE", "Kenya", 38, 0),
            country("PE", "Peru", -75, -10)}}};
}
Json worldJson() {
  // XX has a shape but no entry in the directory. It stays in the data to show that an outline
  // without a country neither stops the load nor adds to the count of 7.
  return {{"shapes",
           {{{"code", "KE"}, {"polygons", {square(30, -8, 46, 8)}}},
            {{"code", "BR"}, {"polygons", {square(-60, -25, -40, 0)}}},
            {{"code", "XX"}, {"polygons", {square(100, 20, 130, 50)}}}}}};
}

// Holds no account itself. The page asks for the uid through the callback it was given, and
// changed() is only the signal to ask again, so signedIn_ must be set before changed() is called.
class Identity : public platform::ChangeNotifier {
 public:
  void changed() { notifyListeners(); }
};

// A test writes the two JSON files, opens a page on navigator_, pumps the main loop until the map
// exists, and then acts through widget keys. The route owns the page; the fixture keeps a plain
// pointer to it.
class DazaRaPageTest : public ::testing::Test {
 protected:
  DazaRaPageTest() {
    // The root has to point at the temporary bundle before a page is opened, since opening starts
    // the reading of the files.
    platform::AssetBundle::setRootForTesting(bundle_.path());
    std::filesystem::create_directories(bundle_ / "assets/common");
    // The loads are kept statically, outside any page. Without this, a test could see countries or
    // shapes read by the one before it.
    forgetLoads();
    appearanceScope_ = page_services::DiroAppearanceScope::attach(root_, appearance_);
    root_.pack_start(navigator_);
  }
  // The body runs while the members still exist. They are then destroyed in reverse order,
  // identity_ before navigator_, so popping here lets the popped pages go while what they were
  // given is still alive.
  ~DazaRaPageTest() override {
    while (navigator_.canPop()) navigator_.pop();
    testing::pumpFrame(navigator_);
    forgetLoads();
    // Resets the process-wide root, so that later code is not left pointing at this fixture's
    // bundle.
    platform::AssetBundle::setRootForTesting({});
  }
  // Both loads are dropped together because the tests replace the two files together. Forgetting
  // one alone could pair a fresh directory with an earlier world.
  static void forgetLoads() {
    DazaRaDirectory::forgetLoadForTesting();
    DazaRaShape::forgetLoadForTesting();
  }
  // The directory and world the build packages, in place of the test's own.
  void writePackagedFiles() {
    // The source path is a macro set at build time. overwrite_existing matters when a file is
    // already in the bundle: without it copy_file would throw.
    std::filesystem::copy_file(DIRO_DAZA_RA_DIRECTORY, bundle_ / "assets/common/daza_ra_directory.json",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(DIRO_DAZA_RA_WORLD, bundle_ / "assets/common/daza_ra_world.json",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // A false flag means "do not write" and does not delete a file that is already there, so a test
  // that needs a file to be missing must remove it first.
  void writeFiles(bool directory = true, bool world = true) {
    // The stream is a temporary, closed at the end of the statement. The text is therefore on disk
    // before the caller opens a page that reads it.
    if (directory) std::ofstream(bundle_ / "assets/common/daza_ra_directory.json") << directoryJson().dump();
    if (world) std::ofstream(bundle_ / "assets/common/daza_ra_world.json") << worldJson().dump();
  }

  // Can be called more than once in a test: root_ is shown only while it has no parent, and each
  // call pushes a new page. The returned reference is good until that page's route is gone.
  DiroDazaRaPage& open(testing::TestWindow& window, std::string uid) {
    if (!root_.get_parent()) window.show(root_);
    // The callback reads signedIn_ at every call and keeps no copy, so a test can change the
    // account under an open page.
    auto made = std::make_unique<DiroDazaRaPage>(
        std::move(uid), [this] { return signedIn_; }, identity_, nullptr,
        DiroDazaRaPageOptions{.openAccount = [this](const std::optional<DazaRaCountry>& chosen) {
          // Records which country the page handed over. "(none)" stands for an empty optional, so
          // opening without a country can be told apart from not opening at all.
          accountOpenings_.push_back(chosen ? chosen->code : "(none)");
          return std::make_unique<Gtk::Label>("Account page");
        }});
    // Taken before the move below, after which `made` is empty.
    page_ = made.get();
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"daza-ra"}));
    testing::pumpFrame(navigator_);
    return *page_;
  }
  DiroDazaRaPage& openLoaded(std::string uid = kOwner, bool packaged = false) {
    if (packaged) {
      writePackagedFiles();
    } else {
      writeFiles();
    }
    open(window_, std::move(uid));
    // A non-null map is the sign that both files were read; it is null after a failed load. EXPECT
    // is used because a fatal ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(pumpUntil([&] { return page_->map() != nullptr; }, "the world"));
    testing::pumpFrame(window_);
    return *page_;
  }
  // Taps the map at a place of the world.
  void tapMap(double longitude, double latitude) {
    DazaRaMap& map = *page_->map();
    // Called for its scrolling, and it must come before the coordinates are read: scrolling moves
    // the map within the window, so an earlier position would be stale.
    testing::pointOnScreen(map);  // scrolled into view
    int x = 0;
    int y = 0;
    // Turns the map's own top left corner into window coordinates, the origin for the tap.
    map.translate_coordinates(window_.window(), 0, 0, x, y);
    const double width = map.get_allocated_width();
    const double height = map.get_allocated_height();
    // Longitude -180 to 180 spans the width and latitude 90 to -90 the height, with north at the
    // top. On a map 360 by 180, Egypt at (30, 27) falls at x = 210 and y = 63 from the map's
    // corner.
    testing::clickAt(window_, {x + (longitude + 180) / 360 * width, y + (90 - latitude) / 180 * height});
    testing::pump();
  }
  // The keys of the rows under the search field, in order.
  std::vector<std::string> rowKeys() {
    std::vector<std::string> keys;
    // Reads the model and not the widgets, so a row counts whether or not it is scrolled into
    // view.
    ui::ListModel& model = page_->worldList()->model();
    for (int i = 0; i < model.count(); ++i) keys.push_back(model.keyAt(i));
    return keys;
  }
  std::vector<std::string> listedCodes() {
    std::vector<std::string> codes;
    for (const std::string& key : rowKeys()) {
      // rfind with position 0 is a "starts with" test. The prefix has 13 characters, so
      // "gala-country-KE" gives "KE". The search field shares the prefix and would otherwise be
      // listed as a country called "search".
      if (key.rfind("gala-country-", 0) == 0 && key != "gala-country-search") codes.push_back(key.substr(13));
    }
    return codes;
  }
  ui::TextField& searchField() { return find<ui::TextField>(window_, "gala-country-search"); }
  // Pops whatever is on top: the account page in the button tests, but the World Giving page
  // itself in the failure and screenshot tests.
  void backToPage() {
    navigator_.pop();
    testing::pumpFrame(navigator_);
  }

  // Declared first and so destroyed last, after the widgets and the navigator.
  testing::TemporaryDirectory bundle_;
  testing::TestWindow window_;
  Gtk::Box root_;
  testing::Presented presented_{root_, testing::allPresentations().front()};
  page_services::DiroAppearanceController appearance_;
  ui::ScopeAttachment appearanceScope_;
  ui::Navigator navigator_;
  Identity identity_;
  std::optional<std::string> signedIn_ = std::string(kOwner);
  std::vector<std::string> accountOpenings_;
  // Not owned, and it points at the page opened last. It must not be used once that page has been
  // popped.
  DiroDazaRaPage* page_ = nullptr;
};

TEST_F(DazaRaPageTest, AMissingFileShowsTheFailureAndTryAgainReadsBothAnew) {
  // First the directory is missing, then the world. Both rounds expect the same message, which
  // speaks of the directory even when only the world is absent.
  for (auto [directory, world] : {std::pair{false, true}, std::pair{true, false}}) {
    forgetLoads();
    // The retry in the first round leaves both files behind, so the second round has to start by
    // removing them.
    std::filesystem::remove(bundle_ / "assets/common/daza_ra_directory.json");
    std::filesystem::remove(bundle_ / "assets/common/daza_ra_world.json");
    writeFiles(directory, world);
    open(window_, kOwner);
    ASSERT_TRUE(pumpUntil([&] { return maybeFind(window_, "gala-world-error-message") != nullptr; }, "the failure"));
    EXPECT_EQ(find<Gtk::Label>(window_, "gala-world-error-message").get_text(), "Country directory could not be loaded.");
    EXPECT_EQ(page_->map(), nullptr);
    // Both files are now in place, but forgetLoads() is not called: pressing the button must
    // itself get past the failed load.
    writeFiles();
    press(window_, "gala-world-retry");
    ASSERT_TRUE(pumpUntil([&] { return page_->map() != nullptr; }, "the world after trying again"));
    EXPECT_TRUE(testing::showsText(find<Gtk::Widget>(window_, "gala-hero"), "7 countries"));
    backToPage();
  }
}

TEST_F(DazaRaPageTest, SearchListsCodesAndNamesAndChoosingClearsIt) {
  openLoaded();
  // Nothing searched or chosen: the first five countries by name, then the invitation.
  EXPECT_EQ(listedCodes(), (std::vector<std::string>{"AR", "BR", "TD", "DK", "EG"}));
  EXPECT_EQ(rowKeys().back(), "gala-choose");

  // `listed` is the exact order of codes expected, and `noMatch` tells whether the "no match" row
  // must come first.
  struct Case {
    const char* typed;
    std::vector<std::string> listed;
    bool noMatch;
  };
  const Case cases[] = {
      {"ke", {"KE"}, false},   // a code in any case: exactly that country
      {" Pe ", {"PE"}, false}, // trimmed
      {"AD", {"TD"}, false},   // no code: a name containing the text ("Chad")
      {"zzz", {}, true},
      {"   ", {"AR", "BR", "TD", "DK", "EG"}, false},  // only spaces: nothing searched
  };
  for (const Case& c : cases) {
    // Each case starts from an empty field, so the text of the one before cannot mix into it.
    searchField().controller().setText("");
    testing::typeInto(searchField(), c.typed);
    EXPECT_EQ(listedCodes(), c.listed) << c.typed;
    // Compares two truth values, so it checks both ways: "zzz" must put the no-match row first,
    // and the other cases must not.
    EXPECT_EQ(rowKeys().front() == "gala-no-match", c.noMatch) << c.typed;
  }
  searchField().controller().setText("");
  // "kenya" is no country code, so the row is reached through the name, and in lower case.
  testing::typeInto(searchField(), "kenya");
  press(testing::findRow(window_, "gala-country-KE"), "gala-country-KE");
  // Fatal, because the next line dereferences the optional.
  ASSERT_TRUE(page_->selected());
  EXPECT_EQ(page_->selected()->code, "KE");
  EXPECT_EQ(searchField().controller().text(), "");
  EXPECT_TRUE(listedCodes().empty()) << "a chosen country with no search lists nothing";
  EXPECT_EQ(rowKeys(), (std::vector<std::string>{"gala-recipient", "gala-gift-cards"}));

  Gtk::Widget& recipient = testing::findRow(window_, "gala-recipient");
  EXPECT_TRUE(testing::showsText(recipient, "KE · Kenya"));
  EXPECT_EQ(find<Gtk::Label>(recipient, "gala-organization").get_text(), "Kenya Relief");
  EXPECT_TRUE(testing::showsText(recipient, "Acceptance unconfirmed"));
  EXPECT_EQ(find<Gtk::Label>(recipient, "gala-contact-email").get_text(), "aid@KE.example");
  EXPECT_TRUE(find<Gtk::Label>(recipient, "gala-contact-email").get_selectable());
  press(recipient, "gala-copy-contact");
  // wait_for_text runs the main loop until the clipboard answers, so no separate pump is needed
  // here.
  EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "aid@KE.example");
  // Looked for in the whole window and not in the recipient row, and waited for since it need not
  // be there as soon as the button is pressed.
  EXPECT_TRUE(pumpUntil([&] { return maybeFind(window_, "gala-copied") != nullptr; }, "the copied notice"));
  EXPECT_TRUE(testing::showsText(find<Gtk::Widget>(window_, "gala-copied"), "Contact email copied"));
  EXPECT_FALSE(find<Gtk::Expander>(recipient, "gala-contact-source").get_expanded()) << "the source starts collapsed";
  testing::tap(find<Gtk::Widget>(recipient, "gala-contact-source"));
  testing::pumpFrame(window_);
  EXPECT_TRUE(testing::showsText(recipient, "Researched 2026-11-02"));
  EXPECT_EQ(find<Gtk::Label>(recipient, "gala-website").get_text(), "https://ke.example");
}

TEST_F(DazaRaPageTest, TheMapChoosesAndTheChoiceShowsOnTheMap) {
  openLoaded();
  // The same reference is used again after both taps, so the map widget has to survive a change of
  // selection.
  DazaRaMap& map = *page_->map();
  // Egypt (30 E, 27 N) has only a marker; Brazil's square holds (-50, -10).
  for (auto [longitude, latitude, name] : {std::tuple{30.0, 27.0, "EG · Egypt"}, {-50.0, -12.0, "BR · Brazil"}}) {
    // The first two characters of the label are the code: "EG · Egypt" gives "EG".
    const std::string code = std::string(name).substr(0, 2);
    tapMap(longitude, latitude);
    ASSERT_TRUE(page_->selected()) << code;
    EXPECT_EQ(page_->selected()->code, code);
    EXPECT_TRUE(testing::showsText(testing::findRow(window_, "gala-recipient"), name));
  }
  // Twice as wide as high makes one degree the same length both ways, which fits the 360 by 180
  // degrees that tapMap scales by.
  EXPECT_EQ(map.get_allocated_width(), 2 * map.get_allocated_height());
}

// The directory and world the build packages: real countries with real outlines, found by the
// map and the search, each with the one plainly marked entry that stands where the product's
// researched organisation would.
TEST_F(DazaRaPageTest, ThePackagedDirectoryListsRealCountriesWithTheirOutlines) {
  // The expected number is counted from the file itself, so adding a country does not break the
  // hero check. The bound of 150 catches a file that was cut down.
  std::ifstream packaged(DIRO_DAZA_RA_DIRECTORY);
  const std::size_t countries = Json::parse(packaged)["countries"].size();
  EXPECT_GT(countries, 150u);
  openLoaded(kOwner, /*packaged=*/true);
  EXPECT_TRUE(testing::showsText(find<Gtk::Widget>(window_, "gala-hero"), std::to_string(countries) + " countries"));
  // By name, not by code: Algeria is DZ and stands before Angola's AO.
  EXPECT_EQ(listedCodes(), (std::vector<std::string>{"AF", "AL", "DZ", "AO", "AR"}));
  // Inside their outlines, away from any marker: Brazil's west, Kenya, Mongolia.
  for (auto [longitude, latitude, name] :
       {std::tuple{-60.0, -8.0, "BR · Brazil"}, {38.0, 1.0, "KE · Kenya"}, {103.0, 47.0, "MN · Mongolia"}}) {
    tapMap(longitude, latitude);
    ASSERT_TRUE(page_->selected()) << name;
    EXPECT_EQ(page_->selected()->code, std::string(name).substr(0, 2));
    Gtk::Widget& recipient = testing::findRow(window_, "gala-recipient");
    EXPECT_TRUE(testing::showsText(recipient, name));
    EXPECT_EQ(find<Gtk::Label>(recipient, "gala-organization").get_text(), "No organization researched yet");
    EXPECT_EQ(find<Gtk::Label>(recipient, "gala-contact-email").get_text(), "not-researched@example.org");
  }
  // The open sea selects nothing: the last choice stays.
  tapMap(-30.0, 0.0);
  // MN comes from Mongolia, the last tap of the loop. A tap on open water must neither clear it
  // nor pick the nearest country.
  EXPECT_EQ(page_->selected()->code, "MN");
  testing::typeInto(searchField(), "ke");
  EXPECT_EQ(listedCodes(), (std::vector<std::string>{"KE"}));
  searchField().controller().setText("");
  testing::typeInto(searchField(), "guinea");
  // Not a code, so names containing the text are listed in name order: Equatorial Guinea, Guinea,
  // Guinea-Bissau, Papua New Guinea.
  EXPECT_EQ(listedCodes(), (std::vector<std::string>{"GQ", "GN", "GW", "PG"}));
}

TEST_F(DazaRaPageTest, OwnerButtonsFollowTheSignedInAccount) {
  openLoaded();
  // Denmark is among the first five, so its row is there without a search.
  press(testing::findRow(window_, "gala-country-DK"), "gala-country-DK");
  Gtk::Widget& cards = testing::findRow(window_, "gala-gift-cards");
  // Purchase stays disabled even for the signed-in owner with a country chosen; browsing is what
  // the owner can do.
  EXPECT_FALSE(find<Gtk::Button>(cards, "gala-purchase").get_sensitive());
  ASSERT_TRUE(find<Gtk::Button>(cards, "gala-browse").get_sensitive());
  press(cards, "gala-browse");
  EXPECT_EQ(accountOpenings_, std::vector<std::string>{"DK"});
  backToPage();

  // Another account signs in while the page is open: it no longer acts for its opener.
  signedIn_ = "someone-else";
  identity_.changed();
  testing::pumpFrame(window_);
  // The row is looked up again and `cards` is not reused, so the check does not depend on the old
  // widget surviving the update.
  EXPECT_FALSE(find<Gtk::Button>(testing::findRow(window_, "gala-gift-cards"), "gala-browse").get_sensitive());
  press(window_, "gala-tab-gifts");
  EXPECT_EQ(page_->tab(), 1);
  EXPECT_EQ(find<Gtk::Label>(window_, "gala-history-heading").get_text(), "Sign in to view your gifts");
  press(window_, "gala-open-history");
  // From the gifts tab the account page opens without a country, although Denmark was chosen
  // earlier on the world tab.
  EXPECT_EQ(accountOpenings_, (std::vector<std::string>{"DK", "(none)"}));
  backToPage();
  // The opener comes back, and the same page must show the private history again without being
  // reopened.
  signedIn_ = kOwner;
  identity_.changed();
  testing::pumpFrame(window_);
  EXPECT_EQ(find<Gtk::Label>(window_, "gala-history-heading").get_text(), "Your private gift history");
  press(window_, "gala-tab-world");
  EXPECT_EQ(page_->tab(), 0);
}

TEST_F(DazaRaPageTest, OpenedSignedOutTheAccountButtonsStillOpenTheAccountPage) {
  // Cleared before the page is opened, so it starts with an empty uid and no account, instead of
  // losing its account later.
  signedIn_ = std::nullopt;
  openLoaded("");
  press(testing::findRow(window_, "gala-country-AR"), "gala-country-AR");
  EXPECT_FALSE(find<Gtk::Button>(testing::findRow(window_, "gala-gift-cards"), "gala-browse").get_sensitive());
  press(window_, "gala-tab-gifts");
  EXPECT_EQ(find<Gtk::Label>(window_, "gala-history-heading").get_text(), "Sign in to view your gifts");
  press(window_, "gala-bitrefill-account");
  EXPECT_EQ(accountOpenings_, std::vector<std::string>{"(none)"});
}

// open() always passes its own openAccount, so this test builds the page without options to reach
// the factory the page uses by default.
TEST_F(DazaRaPageTest, WithoutADoubleTheAccountButtonOpensTheAccountPage) {
  writeFiles();
  window_.show(root_);
  // Opened with nobody signed in: the account page invites to sign in and offers nothing else.
  auto made = std::make_unique<DiroDazaRaPage>("", [] { return std::optional<std::string>(); }, identity_, nullptr);
  (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"daza-ra"}));
  testing::pumpFrame(navigator_);
  // Pressed after one frame, without waiting for the map or switching tabs, so the button has to
  // work from the first view.
  press(window_, "gala-bitrefill-account");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window_, "daza-ra-account-page") != nullptr; }, "the account page"));
  Gtk::Widget& account = find<Gtk::Widget>(window_, "daza-ra-account-page");
  EXPECT_TRUE(testing::showsText(account, "Sign in to connect Bitrefill"));
  EXPECT_EQ(maybeFind(account, "bitrefill-connect"), nullptr);
}

TEST_F(DazaRaPageTest, HowGivingWorksOpensAndCloses) {
  openLoaded();
  press(window_, "gala-about");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window_, "gala-about-close") != nullptr; }, "the sheet"));
  EXPECT_TRUE(testing::showsText(window_, "How World Giving works"));
  EXPECT_TRUE(testing::showsText(window_, "Connect your personal Bitrefill account to browse cards. Payments require "
                                          "service qualification and your explicit approval."));
  press(window_, "gala-about-close");
  // The close is waited for, since the sheet may still be there right after the press.
  EXPECT_TRUE(pumpUntil([&] { return maybeFind(window_, "gala-about-close") == nullptr; }, "the sheet closed"));
}

TEST_F(DazaRaPageTest, Screenshots) {
  openLoaded(kOwner, /*packaged=*/true);
  testing::typeInto(searchField(), "ke");
  press(testing::findRow(window_, "gala-country-KE"), "gala-country-KE");
  testing::pumpFrame(window_);
  // Pressing the country's row may have scrolled the list. Going back to the top gives the picture
  // a fixed position, and the frame after it lets the list be drawn there.
  page_->worldList()->jumpToOffset(0);
  testing::pumpFrame(window_);
  testing::saveScreenshot(window_.window(), "daza-ra-world-360x720");
  backToPage();

  // A second window with its own root and navigator. The loads are not forgotten in between, and
  // the packaged files are still in the bundle.
  testing::TestWindow wide(1440, 900);
  Gtk::Box root;
  testing::Presented presented(root, testing::allPresentations().front());
  ui::Navigator navigator;
  root.pack_start(navigator);
  wide.show(root);
  auto made = std::make_unique<DiroDazaRaPage>(kOwner, [] { return std::optional<std::string>(kOwner); }, identity_,
                                               nullptr);
  // Taken before `made` is moved into the route.
  DiroDazaRaPage& page = *made;
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"daza-ra"}));
  ASSERT_TRUE(pumpUntil([&] { return page.map() != nullptr; }, "the world"));
  testing::pumpFrame(wide);
  // In a window 1440 wide the map must stay within 900 and not stretch to the full width.
  EXPECT_LE(page.map()->get_allocated_width(), 900);
  testing::saveScreenshot(wide.window(), "daza-ra-world-1440x900");
  // The page is popped while the local window, root and navigator still exist.
  navigator.pop();
  testing::pumpFrame(navigator);
}

}  // namespace
}  // namespace diro::rings::pages
