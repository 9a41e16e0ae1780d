// The page kit's parts in a window, with and without a dashboard presentation.

#include <diro/dashboard/dash_palette.h>
#include <diro/messenger/pages/vesh_kit.h>
#include <diro/messenger/social_collaboration_scope.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/list_model.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>

namespace diro::messenger {
namespace {

using diro::testing::find;
using diro::testing::maybeFind;

// Runs the same page twice. Without a presentation the scaffold must keep the colour it was given,
// 0xFF123456; with one, the royalLinen background must replace it.
TEST(VeshKit, TheScaffoldTakesTheGivenBackgroundOnlyWithoutAPalette) {
  for (bool palette : {false, true}) {
    SCOPED_TRACE(palette ? "with a palette" : "without");
    platform::ManualClock clock;
    diro::testing::TestWindow window(360, 720, clock);
    Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
    std::optional<diro::testing::Presented> presented;
    // The optional lets one loop body serve both cases. It is declared after root, so the
    // presentation is destroyed before the box it was attached to. The expected colour below holds
    // only while the first entry of allPresentations() is royalLinen with the flag false.
    if (palette) presented.emplace(root, diro::testing::allPresentations().front());
    VeshRoyalScaffold scaffold("vesh-test-page", 0xFF123456);
    root.pack_start(scaffold, Gtk::PACK_EXPAND_WIDGET);
    window.show(root);
    // Applied by hand once the scaffold sits under root, where the presentation is attached,
    // because the colour is read straight afterwards with no frame pumped.
    scaffold.applyTheme(scaffold);
    const ui::Argb expected =
        palette ? diro::dashboard::diroDashPaletteOf(diro::dashboard::DiroDashVisualStyle::royalLinen, false).background
                : 0xFF123456;
    EXPECT_EQ(scaffold.background().color(), expected);
  }
}

// Answers each call with an empty JSON object, opens nothing and reports a fixed uid. Two calls
// give two distinct objects with equal behaviour, so a test using them can tell replacement by
// identity alone.
std::shared_ptr<DiroSocialCollaboration> standaloneCollaboration() {
  return std::make_shared<DiroSocialCollaboration>(
      [](std::string, platform::Json) -> platform::Task<platform::Json> { co_return platform::Json::object(); },
      [](Gtk::Widget&, std::string) -> platform::Task<void> { co_return; },
      [] { return std::optional<std::string>("uid-1"); });
}

// A page builds its top bar before it has a place; once the page is shown under a scope, the
// page is rebuilt each time that scope's collaboration becomes another object, and a bar moved
// under another scope follows that one.
TEST(VeshKit, TheTopBarRebuildsItsPageWhenItsScopesCollaborationIsReplaced) {
  platform::ManualClock clock;
  diro::testing::TestWindow window(360, 720, clock);
  Gtk::Box root(Gtk::ORIENTATION_HORIZONTAL);
  Gtk::Box firstHost(Gtk::ORIENTATION_VERTICAL);
  Gtk::Box secondHost(Gtk::ORIENTATION_VERTICAL);
  root.pack_start(firstHost, Gtk::PACK_EXPAND_WIDGET);
  root.pack_start(secondHost, Gtk::PACK_EXPAND_WIDGET);
  auto first = standaloneCollaboration();
  auto other = standaloneCollaboration();
  // Both scopes start on the same object, so that moving the page later changes its scope without
  // changing its collaboration.
  DiroSocialCollaborationScope scope(firstHost, first);
  DiroSocialCollaborationScope secondScope(secondHost, first);
  window.show(root);

  int rebuilds = 0;
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Gtk::Widget& bar = veshAppBar(*page, "Contacts", "SEARCH & KEEP", {}, {.onCollaborationReplaced = [&] { ++rebuilds; }});
  page->pack_start(bar, Gtk::PACK_SHRINK);
  // The page has no parent yet, so this change must not count. It also makes other the object the
  // bar first meets once it is shown, which is why setting other again below leaves the count at
  // 0.
  scope.setCollaboration(other);
  EXPECT_EQ(rebuilds, 0) << "not yet under the scope";
  firstHost.pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
  page->show_all();
  diro::testing::pumpFrame(window.window());
  EXPECT_TRUE(diro::testing::showsText(bar, "Contacts"));

  scope.setCollaboration(other);
  EXPECT_EQ(rebuilds, 0) << "the same object is no replacement";
  scope.setCollaboration(first);
  EXPECT_EQ(rebuilds, 1);

  // Moved under the other scope, the bar hears that one only.
  firstHost.remove(*page);
  // Both scopes hold first at this moment, so the move itself replaces nothing and the count stays
  // 1. The next two changes then tell the scopes apart: the old one must add nothing, the new one
  // must add 1.
  secondHost.pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
  scope.setCollaboration(other);
  EXPECT_EQ(rebuilds, 1);
  secondScope.setCollaboration(other);
  EXPECT_EQ(rebuilds, 2);

  // A bar given its collaboration depends on no scope; a gone bar hears nothing.
  Gtk::Widget& given = veshAppBar(secondHost, "Mail", "KAELO ONLINE", {},
                                  {.collaboration = first.get(), .onCollaborationReplaced = [&] { rebuilds += 10; }});
  // This bar's callback adds 10 where the page's bar adds 1, so a wrong total names its source: 3
  // would mean the destroyed bar still heard the scope, 12 that the given bar did.
  secondHost.pack_start(given, Gtk::PACK_SHRINK);
  secondHost.remove(*page);
  page.reset();
  // The scope held other, so this is a real replacement and the unchanged count cannot come from
  // setting the same object twice.
  secondScope.setCollaboration(first);
  EXPECT_EQ(rebuilds, 2);
}

TEST(VeshKit, ACardShowsItsBadgeEvenZeroAndTheChevronOnlyWithoutOne) {
  platform::ManualClock clock;
  diro::testing::TestWindow window(360, 720, clock);
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  window.show(root);
  int taps = 0;
  root.pack_start(veshListCard(root, {.icon = "mail-unread-symbolic", .title = "Room", .subtitle = "One line",
                                      .badge = "0 ACTIVE", .key = "card-a", .onTap = [&] { ++taps; }}),
                  Gtk::PACK_SHRINK);
  // This card has neither badge nor tap handler, so its chevron depends on the missing badge and
  // not on being tappable.
  root.pack_start(veshListCard(root, {.icon = "mail-unread-symbolic", .title = "Other", .key = "card-b"}),
                  Gtk::PACK_SHRINK);
  root.show_all();
  diro::testing::pumpFrame(window.window());
  EXPECT_EQ(find<Gtk::Label>(window, "card-a-badge").get_text(), "0 ACTIVE");
  EXPECT_EQ(maybeFind(window, "card-a-chevron"), nullptr);
  EXPECT_NE(maybeFind(window, "card-b-chevron"), nullptr);
  diro::testing::press(window, "card-a");
  EXPECT_EQ(taps, 1);
}

TEST(VeshKit, ACollectionOfNoRowsShowsItsHeadAndTheSearchClearReportsTheEmptyTextOnce) {
  platform::ManualClock clock;
  diro::testing::TestWindow window(360, 720, clock);
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  window.show(root);
  platform::TextEditingController query;
  std::vector<std::string> heard;
  ui::TextField& search = veshSearchField(root, query, "Search people", "vesh-search",
                                          [&](const std::string& text) { heard.push_back(text); });
  Gtk::Label head("Head");
  ui::CountListModel rows(0);
  // With a count of 0 the row builder has nothing to build, yet the head widgets must still
  // appear. The list is declared after head and rows, so it is destroyed before them.
  auto list = veshCollection({&search, &head}, rows, [](int) { return std::make_unique<Gtk::Label>("row"); },
                             {20, 0, 20, 0});
  root.pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
  root.show_all();
  diro::testing::pumpFrame(window.window());
  EXPECT_TRUE(diro::testing::showsText(window, "Head"));
  EXPECT_EQ(list->builtRowCount(), 0);
  diro::testing::typeInto(search, "ab");
  // Drops whatever typing reported, however many calls that took, so that only the reports of the
  // clear button are compared.
  heard.clear();
  diro::testing::press(window, "vesh-search-clear");
  diro::testing::pump();
  EXPECT_EQ(query.text(), "");
  // Comparing the whole vector checks the count as well as the text: no report leaves it empty and
  // a second one makes it two entries long, and both fail.
  EXPECT_EQ(heard, std::vector<std::string>{""});
}

}  // namespace
}  // namespace diro::messenger
