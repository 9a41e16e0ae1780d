// The inside of a temple face: its forms, grids, shelves, the community panel and the bar, as
// the user meets them on a phone and a tablet.

#include "suite_catalogue_fixture.h"

#include <diro/dashboard/suite_page.h>
#include <diro/page_services/text_size.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/accessible_list_item.h>
#include <diro/ui/navigator.h>
#include <diro/ui/page_storage.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <optional>

namespace diro::dashboard {
namespace {

using testing::shellCatalogue;
using testing::suiteEntry;

// A face page in a window of `width` x `height`, under the presentation and a text scale.
class Shown {
 public:
  // The presentation, the text scale and the storage are all on root_ before the page is packed,
  // so the page's first build can find them. The page has no list until it is built, and the extra
  // frame gives its widgets their sizes, so a test can measure as soon as the constructor returns.
  Shown(int width, int height, DiroDashSuitePageInputs inputs, double scale = 1.0,
        const diro::testing::PresentationCase& look = diro::testing::allPresentations().front())
      : window_(width, height), presented_(root_, look), textSize_(scale, "/nonexistent/text-size"),
        page_(std::move(inputs)) {
    textScope_.emplace(page_services::DiroTextSizeScope::attach(root_, textSize_));
    storageScope_.emplace(storage_.attachTo(root_));
    root_.pack_start(page_);
    window_.show(root_);
    diro::testing::pumpUntil([&] { return page_.list() != nullptr; }, "the page is built");
    diro::testing::pumpFrame(page_);
  }
  DiroDashSuitePage& page() { return page_; }
  diro::testing::Presented& presented() { return presented_; }
  diro::testing::TestWindow& window() { return window_; }
  // Null when the key is absent, which the tests use to check that something is not shown.
  Gtk::Widget* find(const std::string& key) { return diro::testing::maybeFind(window_, key); }

 private:
  // Destroyed from the last up: the page goes first, then the attachments, then the storage, the
  // text size and the presentation they rest on, and root_ and the window last.
  diro::testing::TestWindow window_;
  Gtk::Box root_;
  diro::testing::Presented presented_;
  page_services::DiroTextSizeController textSize_;
  ui::PageStorage storage_;
  std::optional<ui::ScopeAttachment> textScope_, storageScope_;
  DiroDashSuitePage page_;
};

// `index` must be 0 to 3, as it also picks from `names`; sectionsFor alone would wrap other
// numbers. The title becomes part of the shelves' keys, as in "temple-shelf-Media &
// Community-Faves".
DiroDashSuitePageInputs face(int index, std::vector<DiroDashSuiteSection> catalogue = shellCatalogue()) {
  static const char* names[] = {"Spiritual Life", "Media & Community", "Life & Tools", "Library"};
  return {.title = names[index], .sections = sectionsFor(catalogue, index)};
}

// The label under `root` that shows `text`, if one does.
Gtk::Label* labelShowing(Gtk::Widget& root, const std::string& text) {
  // The whole text must match, so "Dropbox" does not find a label that goes on after that word.
  // The search goes depth first and stops at the first match.
  if (auto* label = dynamic_cast<Gtk::Label*>(&root); label && label->get_text() == text) return label;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (Gtk::Label* found = labelShowing(*child, text)) return found;
    }
  }
  return nullptr;
}

bool showsText(Gtk::Widget& root, const std::string& text) { return labelShowing(root, text) != nullptr; }

// Walks up the parents; a widget counts as inside itself.
bool inside(Gtk::Widget& widget, Gtk::Widget& ancestor) {
  for (Gtk::Widget* w = &widget; w; w = w->get_parent()) {
    if (w == &ancestor) return true;
  }
  return false;
}

TEST(SuitePageTest, TheColumnArithmeticFollowsWidthAndTextScale) {
  struct Case {
    double width, scale;
    int columns;
  };
  // At scale 1 the second column comes at exactly 1120. Larger text needs wider columns: 1240
  // falls back to one at 1.5. From 2300 to 5000 the count stays at 4, and smaller text at 0.8 does
  // not bring a third column to 1240.
  for (const Case& c : {Case{1240, 1.0, 2}, Case{352, 1.0, 1}, Case{1240, 2.0, 1}, Case{1240, 1.5, 1},
                        Case{2300, 1.0, 4}, Case{5000, 1.0, 4}, Case{1120, 1.0, 2}, Case{1119, 1.0, 1},
                        Case{1240, 0.8, 2}}) {
    EXPECT_EQ((DiroDashSuiteMetrics{c.scale}.columns(c.width)), c.columns) << c.width << " at " << c.scale;
  }
  const DiroDashSuiteMetrics one{1.0};
  // cardHeight adds 118 + 10 + 20 = 148 to the title's height: 25 would give 173 and is raised to
  // 200, while 100 gives 248.
  EXPECT_EQ(one.cardHeight(25), 200) << "short titles keep the least height";
  EXPECT_EQ(one.cardHeight(100), 100 + 118 + 10 + 20);
  EXPECT_EQ(one.actionRowHeight(25), 254);
  // A width of 300 leaves 200 for the title, and the flag costs another 48. At 120 the same sums
  // give -28, so the width is held at 40.
  EXPECT_EQ(DiroDashSuiteMetrics::compactTitleWidth(300, false), 200);
  EXPECT_EQ(DiroDashSuiteMetrics::compactTitleWidth(300, true), 152);
  EXPECT_EQ(DiroDashSuiteMetrics::compactTitleWidth(120, true), 40);
  // 25 + 40 + 39.2 + 6 = 110.2; a product with 1.4 is not exact in floating point, hence the
  // tolerance.
  EXPECT_NEAR(one.compactCandidate(25, true), 25 + 40 + 14 * 1.4 * 2 + 6, 1e-9);
  // The card is 280 wide at scale 1, stops growing at 280 * 1.5 = 420 even when the text is
  // doubled, and is cut to the room there is, as with 200.
  EXPECT_EQ(one.shelfCardWidth(352), 280);
  EXPECT_EQ((DiroDashSuiteMetrics{2.0}.shelfCardWidth(1000)), 420) << "the shelf grows at most by half";
  EXPECT_EQ(one.shelfCardWidth(200), 200);
}

TEST(SuitePageTest, OnATabletFeaturedSectionsOfThreeAreRowsOfLargeCardsAndSmallerOnesCompactWithHints) {
  std::vector<DiroDashSuiteSection> catalogue = shellCatalogue();
  Shown shown(1440, 900, face(0, catalogue));
  DiroDashSuitePage& page = shown.page();
  ASSERT_TRUE(page.tablet());
  // At 1000 the content is 64 narrower than the window; by that rule 1440 would give 1376, but the
  // width is held at 1240.
  EXPECT_EQ(page.contentWidth(), 1240);
  EXPECT_TRUE(shown.find("temple-interior-header"));
  EXPECT_TRUE(shown.find("temple-toolbar"));
  EXPECT_FALSE(shown.find("temple-faves-toggle")) << "no switch without the ranking's state";

  // "Scripture & Study": three entries in two columns, so two rows of large cards.
  Gtk::Widget& bible = diro::testing::findRow(shown.window(), "temple-row-Scripture & Study-0");
  // A row's key ends in the index of its first entry, not in a row count: rows of two hold entries
  // 0 and 1, then 2, so the second row is "-2". With one column the keys run 0, 1, 2.
  Gtk::Widget& second = diro::testing::findRow(shown.window(), "temple-row-Scripture & Study-2");
  EXPECT_NE(&bible, &second);
  Gtk::Widget* card = shown.find("suite-Faith & Worship-Bible");
  ASSERT_TRUE(card);
  EXPECT_GE(card->get_allocated_width(), 609);
  EXPECT_LE(card->get_allocated_width(), 610) << "(1240 - 20) / 2";
  EXPECT_GE(card->get_allocated_height(), 254 - 48) << "the tap area inside the 24-pixel inset";
  Gtk::Widget* last = diro::testing::maybeFind(second, "suite-Faith & Worship-Vezozoru Dari Viriv");
  ASSERT_TRUE(last);
  // Both left edges are measured from the list so they can be compared; y is filled by both calls
  // and not used.
  int x = 0, y = 0, firstX = 0;
  last->translate_coordinates(*page.list(), 0, 0, x, y);
  card->translate_coordinates(*page.list(), 0, 0, firstX, y);
  EXPECT_EQ(x, firstX) << "a short last row starts at the left, under the first column";
  // "Prayer & Reflection" (compact, one entry): one column with its hint.
  Gtk::Widget& prayer = diro::testing::findRow(shown.window(), "temple-row-Prayer & Reflection-0");
  EXPECT_TRUE(showsText(prayer, "Make time for prayer and quiet reflection."));

  // A featured section of two on the tablet is a compact grid of two columns with hints.
  std::vector<DiroDashSuiteSection> two{
      {"Planning & Writing", {suiteEntry("Productivity", "Calendar"), suiteEntry("Productivity", "Journal")},
       DiroDashSuiteLayout::featured}};
  // These sections go to the page directly, without sectionsFor, so their layout is set by hand
  // above.
  Shown pair(1440, 900, {.title = "Life & Tools", .sections = two});
  Gtk::Widget& row = diro::testing::findRow(pair.window(), "temple-row-Planning & Writing-0");
  Gtk::Widget* calendar = diro::testing::maybeFind(row, "suite-Productivity-Calendar");
  Gtk::Widget* journal = diro::testing::maybeFind(row, "suite-Productivity-Journal");
  ASSERT_TRUE(calendar && journal) << "both in one row";
  // 200 is the least height of a large card, so anything lower must be the compact form.
  EXPECT_LT(calendar->get_allocated_height(), 200) << "compact, not a large card";
  EXPECT_TRUE(showsText(row, "Make space for what matters."));
  EXPECT_TRUE(showsText(row, "A place for your thoughts and reflections."));
}

TEST(SuitePageTest, OnAPhoneEverythingIsOneColumnAndLargeCardsKeepTheirLeastHeight) {
  Shown shown(400, 720, face(0));
  DiroDashSuitePage& page = shown.page();
  ASSERT_FALSE(page.tablet());
  // 400 - 48 = 352, which is too narrow for a second column, so each of the three entries has a
  // row and key of its own.
  EXPECT_EQ(page.contentWidth(), 352);
  EXPECT_FALSE(shown.find("temple-interior-header"));
  for (const char* key : {"temple-row-Scripture & Study-0", "temple-row-Scripture & Study-1",
                          "temple-row-Scripture & Study-2"}) {
    Gtk::Widget& row = diro::testing::findRow(shown.window(), key);
    ASSERT_GE(row.get_allocated_height(), 254) << key;
    EXPECT_EQ(row.get_allocated_width(), 352) << key;
  }
  // "Prayer & Reflection" without hints on the phone.
  Gtk::Widget& prayer = diro::testing::findRow(shown.window(), "temple-row-Prayer & Reflection-0");
  EXPECT_FALSE(showsText(prayer, "Make time for prayer and quiet reflection."));
  EXPECT_GE(prayer.get_allocated_height(), 80);
  EXPECT_LT(prayer.get_allocated_height(), 120);
}

TEST(SuitePageTest, ShelvesArePhoneShelvesOrNumberedTabletGridsAndTheCommunityHasItsPanel) {
  std::vector<DiroDashSuiteSection> sections{
      {"Faves", {suiteEntry("Tools & Media", "Games"), suiteEntry("Personal", "Email")}},
      {"Used in past 3 days", {suiteEntry("System & Apps", "YouTube"), suiteEntry("Tools & Media", "Paint")}},
  };
  for (DiroDashSuiteSection& section : shellCatalogue()) sections.push_back(std::move(section));
  int suspended = 0;
  DiroDashSuitePageInputs inputs = face(1, sections);
  // A value, true or false, is what brings the switch; with none set there is no
  // "temple-faves-toggle", as in the tablet test above.
  inputs.favesEnabled = true;
  inputs.onSuspendEyeTracking = [&] { ++suspended; };

  {
    // The inputs are copied, since the tablet below uses them again; the block closes the phone's
    // window first.
    Shown phone(400, 720, inputs);
    auto* shelf = dynamic_cast<Gtk::ScrolledWindow*>(phone.find("temple-shelf-Media & Community-Recently opened"));
    ASSERT_TRUE(shelf) << "a horizontal shelf";
    EXPECT_TRUE(phone.find("temple-shelf-Media & Community-Faves"));
    EXPECT_FALSE(phone.find("temple-sequence-01")) << "no numbers on the phone";
    EXPECT_TRUE(phone.find("temple-faves-toggle"));
    Gtk::Widget& panel = diro::testing::findRow(phone.window(), "temple-row-panel");
    Gtk::Widget* dropbox = diro::testing::maybeFind(panel, "suite-Kaelo Online-Dropbox");
    ASSERT_TRUE(dropbox);
    EXPECT_TRUE(inside(*dropbox, diro::testing::find<Gtk::Widget>(panel, "temple-community-panel")));
    EXPECT_TRUE(diro::testing::maybeFind(panel, "temple-heading-People & Messages"));
    // Building the page and looking for rows may already have called back, so the count restarts
    // just before the wheel is turned.
    suspended = 0;
    diro::testing::scroll(*phone.page().list(), -2);
    diro::testing::pumpFrame(phone.page());
    EXPECT_GT(suspended, 0) << "a turn of the wheel over the list suspends eye tracking";
  }
  // Scale 1.5 does two jobs: it brings 1240 down to one column, and it would enlarge the number if
  // that followed the text size.
  Shown tablet(1440, 900, inputs, 1.5);
  EXPECT_FALSE(tablet.find("temple-shelf-Media & Community-Recently opened"));
  Gtk::Widget& recent = diro::testing::findRow(tablet.window(), "temple-row-Recently opened-0");
  auto* first = dynamic_cast<Gtk::Label*>(diro::testing::maybeFind(recent, "temple-sequence-01"));
  ASSERT_TRUE(first);
  EXPECT_TRUE(diro::testing::maybeFind(recent, "temple-sequence-01"));
  EXPECT_TRUE(diro::testing::maybeFind(tablet.window(), "temple-sequence-02"))
      << "one column at 1.5: the second in the next row";
  EXPECT_LT(first->get_allocated_height(), 16) << "the number is not scaled with the text";
  EXPECT_FALSE(tablet.find("temple-sequence-03"));
  Gtk::Widget& faves = diro::testing::findRow(tablet.window(), "temple-row-Faves-0");
  EXPECT_FALSE(diro::testing::maybeFind(faves, "temple-sequence-01")) << "Faves are never numbered";
}

// Every heading and card in the list's order, as assistive technology counts them.
void collectIndexed(Gtk::Widget& widget, std::vector<ui::AccessibleListItem*>& found) {
  // The item is added before its children are visited, so `found` follows the widget tree from the
  // top, the order the indexes are checked against.
  if (auto* item = dynamic_cast<ui::AccessibleListItem*>(&widget)) found.push_back(item);
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) collectIndexed(*child, found);
  }
}

TEST(SuitePageTest, HeadingsAndCardsCarryARunningIndexAndANumberMarkIsNotRead) {
  std::vector<DiroDashSuiteSection> sections{
      {"Used in past 3 days", {suiteEntry("System & Apps", "YouTube"), suiteEntry("Tools & Media", "Paint")}}};
  for (DiroDashSuiteSection& section : shellCatalogue()) sections.push_back(std::move(section));
  const DiroDashSuitePageInputs inputs = face(1, sections);
  Shown tablet(1440, 900, inputs);
  std::vector<ui::AccessibleListItem*> items;
  collectIndexed(*tablet.page().list(), items);
  ASSERT_GE(items.size(), 4u);
  // The count comes from the page, not from items.size(): the list need not have built every row,
  // yet each item must tell the full number.
  const int total = tablet.page().accessibleItemCount();
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->number(), static_cast<int>(i) + 1) << "in the list's order, from the top";
    EXPECT_EQ(items[i]->count(), total);
  }
  // The first is the first section's heading, the next its first card, read by its title.
  EXPECT_TRUE(diro::testing::maybeFind(*items[0], "temple-heading-" + inputs.sections.front().title));
  const DiroDashSuiteAction& firstAction = inputs.sections.front().actions.front();
  ASSERT_TRUE(firstAction.key);
  Gtk::Widget& card = diro::testing::find(*items[1], *firstAction.key);
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(card.gobj())), firstAction.title.c_str());

  // A numbered card shows "01" but is read by its title alone.
  Gtk::Widget& recent = diro::testing::findRow(tablet.window(), "temple-row-Recently opened-0");
  Gtk::Widget& mark = diro::testing::find(recent, "temple-sequence-01");
  // The label's parent reports no accessible children, so a screen reader that walks the tree does
  // not come to the "01".
  AtkObject* unread = gtk_widget_get_accessible(GTK_WIDGET(mark.get_parent()->gobj()));
  EXPECT_EQ(atk_object_get_n_accessible_children(unread), 0);
}

TEST(SuitePageTest, RowHeightsAreMeasuredOncePerSectionAcrossScrollsAndRebuilds) {
  Shown shown(1440, 900, face(2));
  DiroDashSuitePage& page = shown.page();
  // measurements() is a running count. The later checks compare with this value, so a height
  // measured again shows up even if it came out the same.
  const int measured = page.measurements();
  EXPECT_GT(measured, 0);
  for (int i = 0; i < 6; ++i) {
    diro::testing::scroll(*page.list(), 3);
    diro::testing::pumpFrame(page);
  }
  // This is the last section of the face, so the check covers rows down to the end of the list.
  diro::testing::findRow(shown.window(), "temple-row-Other Apps-0");
  EXPECT_EQ(page.measurements(), measured);
  // The presentation changes (night and back): the page is built again, from the same heights.
  shown.presented().presentation().update({.night = true});
  diro::testing::pumpUntil([&] { return page.list() != nullptr; }, "built again");
  diro::testing::pumpFrame(page);
  shown.presented().presentation().update({.night = false});
  diro::testing::pumpFrame(page);
  EXPECT_EQ(page.measurements(), measured);
  // Another width measures again.
  shown.window().window().resize(1000, 900);
  // 1000 - 64 = 936. Heights hold for one width, so those measured at 1240 no longer apply.
  diro::testing::pumpUntil([&] { return page.contentWidth() == 1000 - 64; }, "the narrower form");
  EXPECT_GT(page.measurements(), measured);
}

TEST(SuitePageTest, AShelfKeepsItsOffsetWhenThePageIsBuiltAgain) {
  std::vector<DiroDashSuiteSection> sections{{"Faves", {}}};
  // Six cards of 280 need at least 1680 pixels where the content has 352, so there is room to
  // scroll.
  for (const char* title : {"YouTube", "Media Player", "Paint", "Video", "Games", "News"}) {
    sections[0].actions.push_back(suiteEntry("Tools & Media", title));
  }
  DiroDashSuitePageInputs inputs{.title = "Media & Community", .sections = sectionsFor(sections, 1)};
  Shown shown(400, 720, inputs);
  auto& shelf = diro::testing::find<Gtk::ScrolledWindow>(shown.window(), "temple-shelf-Media & Community-Faves");
  diro::testing::scroll(shelf, 0, 4);
  diro::testing::pumpFrame(shelf);
  const double offset = shelf.get_hadjustment()->get_value();
  ASSERT_GT(offset, 0) << "the wheel moved the shelf sideways";
  // The same page is built again (a night switch): the new shelf takes up the offset.
  g_object_set_data(G_OBJECT(shelf.gobj()), "first-shelf", GINT_TO_POINTER(1));
  shown.presented().presentation().update({.night = true});
  diro::testing::pumpUntil(
      [&] {
        // The mark was set on the old shelf. A shelf without it is the new one, so the old widget,
        // which still has the offset, cannot satisfy the wait.
        auto* again = dynamic_cast<Gtk::ScrolledWindow*>(shown.find("temple-shelf-Media & Community-Faves"));
        return again && !g_object_get_data(G_OBJECT(again->gobj()), "first-shelf") &&
               again->get_hadjustment()->get_value() == offset;
      },
      "the shelf's offset comes back");
}

TEST(SuitePageTest, LabelsReplaceTitlesInTheTitleStyleAndAreMeasured) {
  DiroDashSuiteAction inbox = suiteEntry("Kaelo Online", "Dropbox");
  // A text label of its own style: shown and measured in place of the title, in the title style.
  inbox.label = DiroDashSuiteLabel::ofText("Dropbox: 12 unread messages waiting for your reply today",
                                           {.size = 60, .weight = 300, .color = 0xFFFF0000});
  // ofView takes a function that makes the widget, so each build of the page can have a fresh one.
  DiroDashSuiteAction live = suiteEntry("Kaelo Online", "Recent Chats");
  live.label = DiroDashSuiteLabel::ofView([] { return std::make_unique<Gtk::Label>("3 new chats"); });
  DiroDashSuiteAction plain = suiteEntry("Kaelo Online", "Kaelo World");
  std::vector<DiroDashSuiteSection> sections{{"Kaelo Online", {inbox, live, plain}}};
  Shown shown(400, 720, {.title = "Media & Community", .sections = sectionsFor(sections, 1)});
  Gtk::Widget& panel = diro::testing::findRow(shown.window(), "temple-row-panel");
  EXPECT_TRUE(showsText(panel, "Dropbox: 12 unread messages waiting for your reply today"));
  EXPECT_FALSE(showsText(panel, "Dropbox"));
  EXPECT_TRUE(showsText(panel, "3 new chats"));
  EXPECT_TRUE(showsText(panel, "Kaelo World"));
  // The long label sets the panel's one row height: three lines at 25 px, not one.
  auto* card = diro::testing::maybeFind(panel, "suite-Kaelo Online-Kaelo World");
  ASSERT_TRUE(card);
  // The card measured is a short-titled one, so being taller than 80 + 25 = 105 shows that the
  // longest label sets the height for its neighbours too.
  EXPECT_GT(card->get_allocated_height(), 80 + 25) << "as tall as the card with the long label";
  Gtk::Label* label = labelShowing(panel, "Dropbox: 12 unread messages waiting for your reply today");
  ASSERT_TRUE(label);
  Pango::AttrList attributes = label->get_attributes();
  // The new iterator stands on the first range of the text. The attributes read from it belong to
  // the list, so `attributes` has to outlive `size` and `weight`.
  PangoAttrIterator* it = pango_attr_list_get_iterator(attributes.gobj());
  auto* size = reinterpret_cast<PangoAttrInt*>(pango_attr_iterator_get(it, PANGO_ATTR_ABSOLUTE_SIZE));
  auto* weight = reinterpret_cast<PangoAttrInt*>(pango_attr_iterator_get(it, PANGO_ATTR_WEIGHT));
  ASSERT_TRUE(size && weight);
  // An absolute size counts PANGO_SCALE units to the pixel. The label asked for 60 and weight 300;
  // the title style gives 20 and 600.
  EXPECT_EQ(size->value, 20 * PANGO_SCALE) << "the title style's size wins over the label's own";
  EXPECT_EQ(weight->value, 600);
  pango_attr_iterator_destroy(it);
}

TEST(SuitePageTest, TheAboutDialogAndTheFavesSwitch) {
  diro::testing::TestWindow window(1440, 900);
  ui::Navigator navigator;
  window.show(navigator);
  auto root = std::make_unique<Gtk::Box>();
  // Attached to the box before the page goes in. As a later local than the navigator it is
  // destroyed first, while the box in the route still exists.
  diro::testing::Presented presented(*root, diro::testing::allPresentations().front());
  std::vector<bool> switched;
  DiroDashSuitePageInputs inputs = face(1);
  // False shows the switch in its off state, so one tap must ask for true.
  inputs.favesEnabled = false;
  inputs.onFavesChanged = [&](bool on) { switched.push_back(on); };
  auto* page = Gtk::make_managed<DiroDashSuitePage>(std::move(inputs));
  root->pack_start(*page);
  navigator.push(std::make_shared<ui::PageRoute>(std::move(root), ui::RouteSettings{"face"}));
  diro::testing::pumpUntil([&] { return page->list() != nullptr; }, "the page is built");
  diro::testing::pumpFrame(*page);

  auto& about = diro::testing::find<Gtk::Button>(window, "suite-Faith & Worship-VeriVude-about");
  EXPECT_EQ(about.get_tooltip_text(), "About VeriVude");
  EXPECT_FALSE(diro::testing::maybeFind(window, "suite-Faith & Worship-Orvonix Radio-about"))
      << "no About without a description";
  diro::testing::press(about);
  // The dialog is looked for in the window, not in the page, and the test waits for it both to
  // open and to close.
  diro::testing::pumpUntil([&] { return diro::testing::maybeFind(window, "temple-about-close") != nullptr; },
                           "the About dialog");
  Gtk::Widget& dialog = diro::testing::find<Gtk::Widget>(window, "temple-about-dialog");
  EXPECT_TRUE(showsText(dialog, "VeriVude"));
  EXPECT_TRUE(showsText(dialog, "About VeriVude, at length."));
  diro::testing::press(window, "temple-about-close");
  diro::testing::pumpUntil([&] { return diro::testing::maybeFind(window, "temple-about-dialog") == nullptr; },
                           "the dialog closes");

  diro::testing::tap(diro::testing::find<Gtk::Widget>(window, "temple-faves-toggle"));
  diro::testing::pump();
  // The whole list is compared: one call, with true, and no other.
  EXPECT_EQ(switched, std::vector<bool>{true});
}

// Saves a tablet and a phone picture under each presentation; nothing is compared, so the result
// is the image files.
TEST(SuitePageTest, Screenshots) {
  std::vector<DiroDashSuiteSection> sections{
      {"Used in past 3 days", {suiteEntry("System & Apps", "YouTube"), suiteEntry("Tools & Media", "Paint")}},
  };
  for (DiroDashSuiteSection& section : shellCatalogue()) sections.push_back(std::move(section));
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    {
      // The braces close the tablet's window before the phone's opens.
      Shown tablet(1440, 900, face(1, sections), 1.0, look);
      diro::testing::saveScreenshot(tablet.window().window(), look.screenshotName("temple-face-1440x900"));
    }
    DiroDashSuitePageInputs phoneFace = face(0, sections);
    phoneFace.favesEnabled = false;
    Shown phone(360, 720, phoneFace, 1.0, look);
    diro::testing::saveScreenshot(phone.window().window(), look.screenshotName("temple-face-360x720"));
  }
}

}  // namespace
}  // namespace diro::dashboard
