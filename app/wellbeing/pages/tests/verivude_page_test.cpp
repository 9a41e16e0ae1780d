// The VeriVude page under Xvfb over a real library: the fake backend, a loopback storage
// host, a home with a Music folder and a catalogue of three recordings.

#include <diro/wellbeing/pages/verivude_page.h>

#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/page_storage.h>
#include <diro/ui/route.h>
#include <diro/wellbeing/testing/verivude_fixture.h>

#include <gtest/gtest.h>

#include <gtkmm/label.h>

namespace diro::wellbeing {
namespace {

using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::showsText;
using testing::VeriVudeFixture;

// Shows one VeriVude page in a window of its own, pushed as a route on a navigator, so that the
// player can open over it and be closed again. The constructor waits for the first load, which
// lets a test read the rows straight away.
class VeriVudeScreen {
 public:
  VeriVudeScreen(std::shared_ptr<DiroVeriVudeLibrary> library, accounts::DiroAuthController* auth,
                 std::optional<diro::testing::PresentationCase> look = std::nullopt,
                 std::function<void()> openDara = nullptr)
      : window(360, 720) {
    // The look is given to the root before anything is packed into it or shown, so the page is
    // built under that look from the start.
    if (look) presented.emplace(root, *look);
    root.pack_start(navigator);
    window.show(root);
    DiroVeriVudePageSetup setup = DiroVeriVudePageSetup::forLibrary(library, VeriVudeFixture::kCreator);
    setup.auth = auth;
    setup.openDara = std::move(openDara);
    auto owned = std::make_unique<DiroVeriVudePage>(std::move(setup));
    // Ownership moves into the route below; this pointer is good only while that route keeps the
    // page.
    page = owned.get();
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(owned), ui::RouteSettings{"verivude"}));
    // gtest's ASSERT macros can't be used in a constructor, so a load that doesn't end is recorded
    // and the test goes on.
    EXPECT_TRUE(waitForLoad());
  }
  // Takes the routes off in reverse order. The copied list keeps them alive while the navigator's
  // own history shrinks and through the pump, so work queued by the removals runs before the pages
  // go.
  ~VeriVudeScreen() {
    std::vector<std::shared_ptr<ui::Route>> routes = navigator.history();
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) navigator.removeRoute(*it);
    diro::testing::pump();
  }

  bool waitForLoad() {
    const bool loaded = pumpUntil([&] { return !page->loading(); }, "the collection");
    diro::testing::pumpFrame(navigator);
    return loaded;
  }
  // A missing row, or a widget of that name that isn't a label, gives "(not shown)", so a failed
  // comparison stays readable and a polling wait can simply ask again.
  std::string source(const std::string& id) {
    auto* label = dynamic_cast<Gtk::Label*>(maybeFind(window, "verivude-source-" + id));
    return label ? std::string(label->get_text()) : "(not shown)";
  }
  // Looked up afresh on each call, so it is null before a player opens and again after it closes.
  // Check it before use.
  media::DiroNativeMediaPlayerScreen* player() {
    return dynamic_cast<media::DiroNativeMediaPlayerScreen*>(maybeFind(window, "media-player"));
  }

  // Members are destroyed in reverse order: the navigator and the presentation go before the root
  // box they were given, and the window goes last.
  diro::testing::TestWindow window;
  Gtk::Box root;
  std::optional<diro::testing::Presented> presented;
  ui::Navigator navigator;
  DiroVeriVudePage* page = nullptr;
};

class VeriVudePageTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so added files, shared items and call counts don't
  // carry over.
  VeriVudeFixture fixture_;
};

// With no account and no files the rows are still listed. Their play buttons are insensitive,
// while pressing a row itself answers with a message and opens no player.
TEST_F(VeriVudePageTest, SignedOutWithoutFilesEveryRowIsUnavailable) {
  auto library = fixture_.signedOutLibrary();
  VeriVudeScreen screen(library, nullptr);
  for (const char* id : {"alpha", "theta", "7"}) {
    SCOPED_TRACE(id);
    EXPECT_NE(screen.source(id).find("Shared recording unavailable"), std::string::npos);
    EXPECT_FALSE(find(screen.window, std::string("verivude-play-") + id).get_sensitive());
  }
  // These two cover both layouts: a program association stands on a line of its own, and a
  // creator's note shares its line with the availability after a middle dot.
  EXPECT_EQ(screen.source("theta"), "Program association: Sleep\nShared recording unavailable");
  EXPECT_EQ(screen.source("alpha"), "Creator-documented: Alpha \u00B7 Shared recording unavailable");
  press(screen.window, "verivude-open-theta");
  EXPECT_TRUE(pumpUntil([&] { return showsText(screen.window, "This shared recording is not available yet."); },
                        "the transient message"));
  EXPECT_EQ(screen.player(), nullptr);
  // Without an account the page must not even ask the backend for the shared list.
  EXPECT_EQ(fixture_.calls("listDiroVeriVude"), 0u);
}

// At first alpha is both in Music and shared, theta is only shared, and 7 is neither, so the rows
// cover the order in which sources are chosen.
TEST_F(VeriVudePageTest, RecordingsPlayFromMusicOrTheirSharedStreamAndClosingThePlayerReloads) {
  fixture_.addMusic("Music/alpha.mp3", "local");
  fixture_.listShared({VeriVudeFixture::sharedItem("alpha"), VeriVudeFixture::sharedItem("theta")});
  fixture_.serveAudio("theta", "shared theta");
  auto library = fixture_.library();
  VeriVudeScreen screen(library, fixture_.account.controller.get());
  EXPECT_EQ(screen.source("alpha"), "Creator-documented: Alpha \u00B7 Music") << "a local file wins over sharing";
  EXPECT_EQ(screen.source("theta"), "Program association: Sleep\nFree listening");

  press(screen.window, "verivude-play-alpha");
  ASSERT_TRUE(pumpUntil([&] { return screen.player() != nullptr; }, "the player"));
  EXPECT_EQ(screen.player()->path(), (fixture_.home / "Music/alpha.mp3").string());
  // A local file is played by path with no stream opener. Theta, below, is the reverse: stream
  // mode and no path.
  EXPECT_FALSE(screen.player()->hasStreamOpener());
  EXPECT_EQ(screen.player()->title(), "Alpha Morning");
  EXPECT_EQ(fixture_.calls("getDiroVeriVudeAudio"), 0u) << "a local file needs no backend";

  // Meanwhile a file for the third recording arrives; closing the player shows it.
  fixture_.addMusic("Music/VeriVude/seven.mp3", "seven");
  // Row 7 can turn to "Music" only if the library is read again, since its file came after the
  // first load. That makes the wait for its text the proof of the reload.
  press(screen.window, "diro-app-bar-back");
  ASSERT_TRUE(pumpUntil([&] { return screen.player() == nullptr && !screen.page->loading(); }, "the list again"));
  ASSERT_TRUE(pumpUntil([&] { return screen.source("7") == "Music"; }, "the new file"));

  press(screen.window, "verivude-open-theta");
  // Waiting for the storage host's request shows that the audio was really fetched; a player on
  // screen alone would not.
  ASSERT_TRUE(pumpUntil([&] { return fixture_.storage.requestsTo("/audio/theta").size() == 1u; }, "the shared stream"));
  ASSERT_NE(screen.player(), nullptr);
  EXPECT_TRUE(screen.player()->streamMode());
  EXPECT_EQ(screen.player()->path(), std::nullopt);
}

TEST_F(VeriVudePageTest, ARedirectedRecordingIsReportedByThePlayer) {
  fixture_.listShared({VeriVudeFixture::sharedItem("theta")});
  fixture_.serveAudio("theta", "");
  // The answer for theta's path is replaced after serveAudio has set it up. The player must report
  // the redirect as a failure instead of playing what it leads to.
  diro::testing::ScriptedResponse moved = diro::testing::ScriptedResponse::text("", 302);
  moved.headers.set("Location", fixture_.audioUrl("elsewhere"));
  fixture_.storage.route("/audio/theta", moved);
  VeriVudeScreen screen(fixture_.library(), fixture_.account.controller.get());
  press(screen.window, "verivude-play-theta");
  ASSERT_TRUE(pumpUntil([&] { return screen.player() && showsText(screen.window, "This recording could not be played. Try again."); },
                        "the player's sentence"));
}

TEST_F(VeriVudePageTest, AFailedLoadOffersToTryAgainAndTheListKeepsItsPlace) {
  // The catalogue is moved aside, not deleted, so the same file can be put back for the retry. A
  // rename works only within one filesystem, so the bundle and the home must share one.
  std::filesystem::rename(fixture_.bundle / kDiroVeriVudeCatalogAsset, fixture_.home / "catalogue.json");
  ui::PageStorage storage;
  Gtk::Box host;
  // The storage is attached to the host, which stays while the page inside it is destroyed and
  // rebuilt; kept on the page, the place would be lost with it.
  ui::ScopeAttachment kept = storage.attachTo(host);
  // A short window, so that the list scrolls.
  diro::testing::TestWindow window(360, 300);
  window.show(host);
  auto page = std::make_unique<DiroVeriVudePage>(DiroVeriVudePageSetup::forLibrary(fixture_.library(), "Creator"));
  host.pack_start(*page);
  page->show();
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "verivude-retry") != nullptr; }, "the retry button"));
  EXPECT_TRUE(page->tracks().empty());

  std::filesystem::rename(fixture_.home / "catalogue.json", fixture_.bundle / kDiroVeriVudeCatalogAsset);
  press(window, "verivude-retry");
  // Both conditions matter: the three recordings must be there and the retry button must have
  // gone.
  ASSERT_TRUE(pumpUntil([&] { return page->tracks().size() == 3 && !maybeFind(window, "verivude-retry"); },
                        "the collection"));

  // Scrolled down, the list comes back where it was when the page is built again (its tab
  // closed and opened): its place is in the page storage above it. The place is the row at
  // the top and where it stands, read once the wheel's scroll has come to rest: the pixel
  // offset moves whenever a row below is measured, with the same row at the top.
  auto* list = &dynamic_cast<ui::ListView&>(find(window, "verivude-list"));
  diro::testing::scroll(*list, 6);
  ASSERT_TRUE(pumpUntil([&] { return list->scrollOffset() > 0; }, "the scroll"));
  ASSERT_TRUE(diro::testing::settleList(*list));
  const diro::testing::ListTop scrolled = diro::testing::topRowOf(*list);
  // A list that forgot its place would start again at row 0, so the comparison at the end means
  // something only if the top row here is a later one.
  ASSERT_GT(scrolled.index, 0) << "the header has gone up out of view";
  // The host doesn't own the page, so the page is taken out first and then destroyed. From here
  // the list pointer dangles until it is looked up again below.
  host.remove(*page);
  page.reset();
  diro::testing::pump();

  page = std::make_unique<DiroVeriVudePage>(DiroVeriVudePageSetup::forLibrary(fixture_.library(), "Creator"));
  host.pack_start(*page);
  page->show();
  ASSERT_TRUE(pumpUntil([&] { return page->tracks().size() == 3 && !page->loading(); }, "the collection again"));
  list = &dynamic_cast<ui::ListView&>(find(window, "verivude-list"));
  // The place may be restored some frames after the load, so the check polls until both the row
  // and its position match.
  EXPECT_TRUE(pumpUntil([&] { return diro::testing::topRowOf(*list) == scrolled; }, "the kept place"))
      << "row " << diro::testing::topRowOf(*list).index << " at " << diro::testing::topRowOf(*list).y << ", not row "
      << scrolled.index << " at " << scrolled.y;
  host.remove(*page);
}

// The footer's "Open Dara" opens the file manager through the page's opener, and only a page
// given one shows it.
TEST_F(VeriVudePageTest, TheFooterOpensDara) {
  // Declared outside the block because the opener holds a reference to it and must not outlive it.
  int openings = 0;
  {
    VeriVudeScreen screen(fixture_.signedOutLibrary(), nullptr, std::nullopt, [&] { ++openings; });
    Gtk::Widget& dara = find(screen.window, "verivude-open-dara");
    EXPECT_TRUE(showsText(dara, "Open Dara"));
    EXPECT_EQ(dara.get_tooltip_text(), "Open the Dara file manager");
    press(screen.window, "verivude-open-dara");
    EXPECT_EQ(openings, 1);
  }
  VeriVudeScreen without(fixture_.signedOutLibrary(), nullptr);
  // The footer itself is still there, so the missing button is due to the missing opener.
  EXPECT_NE(maybeFind(without.window, "verivude-footer"), nullptr);
  EXPECT_EQ(maybeFind(without.window, "verivude-open-dara"), nullptr);
}

// The catalogue the build packages: ten recordings that claim no wave type or association,
// each playable once its named file is in the Music folder.
TEST_F(VeriVudePageTest, ThePackagedCatalogueListsTenRecordingsThatPlayFromMusic) {
  // The fixture has already put its own catalogue at this path, so the copy has to overwrite it,
  // and must do so before the page loads.
  std::filesystem::copy_file(DIRO_VERIVUDE_CATALOG, fixture_.bundle / kDiroVeriVudeCatalogAsset,
                             std::filesystem::copy_options::overwrite_existing);
  fixture_.addMusic("Music/VeriVude/verivude-03.mp3", "third");
  VeriVudeScreen screen(fixture_.signedOutLibrary(), nullptr);
  // Fatal on purpose: with an empty list the loop below would check nothing and pass.
  ASSERT_EQ(screen.page->tracks().size(), 10u);
  for (const DiroVeriVudeTrack& track : screen.page->tracks()) {
    EXPECT_EQ(track.waveType, std::nullopt) << track.id;
    EXPECT_EQ(track.programAssociation, std::nullopt) << track.id;
    EXPECT_FALSE(track.waveVerified) << track.id;
  }
  // Only the third file was added, so recording-01 shows that a row without its file stays
  // unavailable.
  EXPECT_EQ(screen.source("recording-01"), "Shared recording unavailable");
  EXPECT_EQ(screen.source("recording-03"), "Music");
  EXPECT_EQ(find(screen.window, "verivude-play-recording-03").get_tooltip_text(), "Play VeriVude recording 3");
  press(screen.window, "verivude-play-recording-03");
  ASSERT_TRUE(pumpUntil([&] { return screen.player() != nullptr; }, "the player"));
  EXPECT_EQ(screen.player()->path(), (fixture_.home / "Music/VeriVude/verivude-03.mp3").string());
}

// Takes a picture of each presentation; beyond the load there is nothing to compare. Alpha is
// local, theta shared and 7 unavailable, so one picture holds all three kinds of row, and the
// empty opener makes the footer show its button.
TEST_F(VeriVudePageTest, TheCollectionInEveryPresentation) {
  fixture_.addMusic("Music/alpha.mp3", "local");
  fixture_.listShared({VeriVudeFixture::sharedItem("theta")});
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    VeriVudeScreen screen(fixture_.library(), fixture_.account.controller.get(), look, [] {});
    diro::testing::saveScreenshot(screen.window.window(), look.screenshotName("verivude-360x720"));
  }
}

}  // namespace
}  // namespace diro::wellbeing
