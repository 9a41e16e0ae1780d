// Pages and their dialogs inside the tab host: a dialog of a page in a tab is a tab of its own
// that leaves the page free once it is closed; the File Manager page in a tab opens a protected
// file, whose viewer comes up as a new retained tab once it is verified; the system's back
// returns to the page, where the unlocked copy is already gone.

#include <diro/shell/ring_press_tab_host.h>

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/files/file_orbs_store.h>
#include <diro/files/file_system.h>
#include <diro/files/orbs/orb_directory_screen.h>
#include <diro/protection/pages/dirav_setup_dialog.h>
#include <diro/testing/fake_dirav_service.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/screen.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/dialog.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <fstream>

namespace diro::shell {
namespace {

using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::pumpUntil;

constexpr const char* kPassword = "correct horse battery";
const std::vector<std::string> kAnswers{"Rex", "Elm Road", "Ms Ada"};

class TabHostDiravTest : public ::testing::Test {
 protected:
  TabHostDiravTest() : window_(360, 720, clock_), presented_(frame_, diro::testing::allPresentations().front()) {
    std::ofstream(notes_, std::ios::trunc) << "secret notes";
    DiroRingPressTabHost::Configuration configuration;
    configuration.homeBuilder = [] { return std::make_unique<Gtk::Label>("Home"); };
    configuration.session = account_.controller.get();
    configuration.currentUid = [this] { return account_.controller->uid(); };
    configuration.clock = &clock_;
    host_ = std::make_unique<DiroRingPressTabHost>(std::move(configuration));
    frame_.pack_start(*host_);
    window_.show(frame_);
  }
  ~TabHostDiravTest() override { diro::testing::pump(); }

  protection::pages::DiroDiravServices services() {
    protection::pages::DiroDiravServices services;
    services.clock = &clock_;
    services.zone = platform::DiroLocalTimeZone("+00:00");
    services.client.config = account_.config;
    services.client.clock = &clock_;
    services.client.makeHttpClient = account_.backend.httpClientFactory();
    services.temporaryRoot = temporary_.path();
    return services;
  }
  Gtk::Widget& waitFor(const std::string& key) {
    EXPECT_TRUE(pumpUntil([&] { return maybeFind(window_.window(), key) != nullptr; }, key));
    return find(window_.window(), key);
  }
  void typeInto(const std::string& key, const std::string& text) { diro::testing::typeInto(waitFor(key), text); }
  void press(const std::string& key) {
    waitFor(key);
    diro::testing::press(window_.window(), key);
  }
  bool viewDirectoryLeft() const {
    return std::filesystem::directory_iterator(temporary_.path()) != std::filesystem::directory_iterator();
  }

  // The File Manager page over the folder, opened in a tab of its own.
  files::orbs::DiroOrbDirectoryScreen& openFileManager() {
    files::orbs::DiroOrbDirectoryInputs inputs;
    inputs.title = "File Manager";
    inputs.path = inputs.root = inputs.home = folder_.path().string();
    inputs.loadDirectory = files::loadDiroDirectory;
    inputs.storeFile = files::diroFileOrbsPath(folder_.path().string());
    inputs.frames = &frames_;
    inputs.auth = account_.controller;
    inputs.dirav = services();
    auto screen = std::make_unique<files::orbs::DiroOrbDirectoryScreen>(std::move(inputs));
    files::orbs::DiroOrbDirectoryScreen& shown = *screen;
    (void)host_->openRoute(std::make_shared<ui::PageRoute>(std::move(screen), ui::RouteSettings{"files"}));
    EXPECT_TRUE(pumpUntil([&] { return shown.get_mapped(); }, "the File Manager tab"));
    press("orbs-view-list");
    return shown;
  }
  // Protects the notes with their password and three answers, as the Dirav chooser does.
  void protectNotes(Gtk::Widget& page) {
    auto chosen = diro::testing::startTask(protection::pages::showDiroDiravFileChooser(
        page, account_.controller, {{.file = notes_, .name = "notes.txt", .target = std::nullopt}}, {}, services()));
    press("dirav-chooser-0");
    typeInto("dirav-setup-password-input", kPassword);
    typeInto("dirav-setup-confirm-input", kPassword);
    for (std::size_t i = 0; i < kAnswers.size(); ++i) {
      typeInto("dirav-setup-answer-" + std::to_string(i + 1) + "-input", kAnswers[i]);
    }
    diro::testing::press(window_.window(), "dirav-setup-save");
    ASSERT_TRUE(chosen.finish());
    // Its notice goes by on the window's clock.
    clock_.advance(std::chrono::seconds(5));
    diro::testing::pumpFrame(window_.window());
  }

  accounts::testing::SignedInTestAccount account_;
  platform::ManualClock clock_;
  diro::testing::FakeDiravService dirav_{account_.backend, clock_};
  diro::testing::TemporaryDirectory folder_{"dirav-home"};
  diro::testing::ScopedEnvironment homeVariable_{"HOME", folder_.path().c_str()};
  diro::testing::ScopedEnvironment configVariable_{"XDG_CONFIG_HOME", nullptr};
  diro::testing::TemporaryDirectory temporary_{"dirav-tmp"};
  std::filesystem::path notes_ = folder_ / "notes.txt";
  ui::ManualFrameSource frames_;
  diro::testing::TestWindow window_;
  Gtk::Box frame_;
  diro::testing::Presented presented_;
  std::unique_ptr<DiroRingPressTabHost> host_;
};

// A dialog opened from a page in a tab comes up as a tab of its own; once it is closed, the
// page takes input again, and going forward to the retained dialog shows it once more.
TEST_F(TabHostDiravTest, AClosedDialogOfATabLeavesThePageFree) {
  auto made = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Gtk::Box& page = *made;
  Gtk::Entry& entry = *Gtk::make_managed<Gtk::Entry>();
  page.pack_start(entry, Gtk::PACK_SHRINK);
  page.show_all();
  (void)host_->openRoute(std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"page"}));
  ASSERT_TRUE(pumpUntil([&] { return page.get_mapped(); }, "the page's tab"));
  ui::RouteResult answer = ui::showAlertDialog(
      page, ui::AlertDialog{.title = "Keep going?", .actions = {{.label = "Done", .value = true, .key = "dialog-done"}}},
      {.key = "tab-dialog"});
  press("dialog-done");
  EXPECT_EQ(host_->tabCount(), 3u) << "the dialog came as a tab";
  ASSERT_TRUE(pumpUntil([&] { return answer.isCompleted() && host_->activeIndex() == 1u; }, "the page again"));
  diro::testing::pumpFrame(window_.window());
  EXPECT_EQ(maybeFind(window_.window(), "dialog-done"), nullptr);
  diro::testing::tap(entry);  // throws while anything covers the page
  EXPECT_TRUE(entry.has_focus());
  host_->desktopForward();
  diro::testing::pumpFrame(window_.window());
  EXPECT_EQ(host_->activeIndex(), 2u);
  EXPECT_NE(maybeFind(window_.window(), "dialog-done"), nullptr) << "the retained dialog comes back with its tab";
}

TEST_F(TabHostDiravTest, AVerifiedFileOpensItsViewerAsANewTabAndBackReturnsToThePage) {
  files::orbs::DiroOrbDirectoryScreen& page = openFileManager();
  ASSERT_EQ(host_->tabCount(), 2u);
  protectNotes(page);

  diro::testing::tap(diro::testing::findRow(window_.window(), "orbs-entry-" + notes_.string()));
  typeInto("dirav-verify-password-input", kPassword);
  for (std::size_t i = 0; i < kAnswers.size(); ++i) {
    typeInto("dirav-verify-answer-" + std::to_string(i + 1) + "-input", kAnswers[i]);
  }
  diro::testing::press(window_.window(), "dirav-verify-unlock");
  ASSERT_TRUE(pumpUntil([&] { return host_->tabCount() == 3u && maybeFind(window_.window(), "dirav-viewer"); },
                        "the viewer's tab"));
  EXPECT_EQ(host_->activeIndex(), 2u);
  EXPECT_EQ(host_->activeNavigator()->currentRoute()->settings().name, "dirav-viewer");
  EXPECT_TRUE(viewDirectoryLeft()) << "the unlocked copy lives while its tab is open";

  // Back returns to the page (the viewer's tab stays as forward history).
  ASSERT_TRUE(host_->handleSystemBack());
  ASSERT_TRUE(pumpUntil([&] { return host_->activeIndex() == 1u && page.get_mapped(); }, "the File Manager again"));
  EXPECT_EQ(maybeFind(window_.window(), "dirav-viewer"), nullptr);
  EXPECT_TRUE(pumpUntil([&] { return !viewDirectoryLeft(); }, "the unlocked copy gone"));
}

}  // namespace
}  // namespace diro::shell
