// Conversation lists: anchored at their end, rows that stay alive out of view, the focus
// dropped by a drag, and pull to refresh.

#include "list_fixture.h"

#include <diro/platform/completer.h>
#include <diro/ui/focus.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/expander.h>

namespace diro::ui {
namespace {

using namespace std::chrono_literals;

class ConversationList : public ListFixture {
 protected:
  // Where the list ends on screen: the bottom of its last row.
  int bottomOfLastRow(ListView& list) {
    const int last = list.model().count() - 1;
    Gtk::Widget* row = list.builtRow(last);
    return row ? topOnScreen(list, last) + row->get_allocated_height() : -1;
  }
};

TEST_F(ConversationList, OpensAtItsEndFollowsNewRowsThereAndHoldsStillOnceScrolledUp) {
  CountListModel model(10000, rowKey);
  ListView list(model, [this](int i) { return buildRow(i); }, {.anchorAtEnd = true});
  show(list);
  EXPECT_TRUE(list.isAtEnd());
  EXPECT_EQ(bottomOfLastRow(list), 720) << "it opens on the last row";
  EXPECT_EQ(builds.count(0), 0u) << "the rows far above were never built";

  // A row arriving while the list is at its end comes into view.
  model.setCount(10001);
  testing::pumpFrame(list);
  EXPECT_EQ(bottomOfLastRow(list), 720);
  ASSERT_NE(list.builtRow(10000), nullptr);

  // Scrolled up (the scroll bar's adjustment stands in for the wheel), new rows at the end move
  // nothing on screen.
  Glib::RefPtr<Gtk::Adjustment> adjustment = list.get_vadjustment();
  adjustment->set_value(adjustment->get_value() - 900);
  testing::pumpFrame(list);
  EXPECT_FALSE(list.isAtEnd());
  const int first = firstRowInView(list);
  const int top = topOnScreen(list, first);
  model.setCount(10004);
  testing::pumpFrame(list);
  EXPECT_EQ(firstRowInView(list), first);
  EXPECT_EQ(topOnScreen(list, first), top);

  // 500 older rows loaded above move nothing on screen either.
  model.insert(0, 500);
  testing::pumpFrame(list);
  EXPECT_EQ(topOnScreen(list, first + 500), top);
  EXPECT_EQ(firstRowInView(list), first + 500);

  // Back at the end, it follows again.
  adjustment->set_value(adjustment->get_upper());
  testing::pumpFrame(list);
  EXPECT_TRUE(list.isAtEnd());
  model.setCount(model.count() + 2);
  testing::pumpFrame(list);
  EXPECT_EQ(bottomOfLastRow(list), 720);
}

TEST_F(ConversationList, AShortConversationStartsAtTheTopAndFollowsItsEndOnceItFillsTheView) {
  CountListModel model(3, rowKey);
  ListView list(model, [this](int i) { return buildRow(i); }, {.anchorAtEnd = true});
  show(list);
  EXPECT_EQ(topOnScreen(list, 0), 0);
  for (int count = 4; count <= 40; ++count) {
    model.setCount(count);
    testing::pumpFrame(list);
  }
  EXPECT_EQ(bottomOfLastRow(list), 720) << "grown past the view, the newest row stays in view";
}

// A row of its own kind: an entry, an expander or a selectable label in place of row `index`'s
// label, for the rows in `special`.
class KeptRows : public ConversationList {
 protected:
  std::unique_ptr<Gtk::Widget> build(int index) {
    ++builds[index];
    if (index == entryRow) {
      return std::make_unique<Gtk::Entry>();
    }
    if (index == expanderRow) {
      auto expander = std::make_unique<Gtk::Expander>("Details");
      expander->add(*Gtk::make_managed<Gtk::Label>("Sent from the lite desktop"));
      return expander;
    }
    if (index == selectableRow) {
      auto label = std::make_unique<Gtk::Label>("Grace and peace to you");
      label->set_selectable(true);
      return label;
    }
    if (index == markedRow) {
      auto label = std::make_unique<Gtk::Label>("A playing clip");
      keepRowAlive(*label);
      return label;
    }
    return buildRow(index);
  }

  int entryRow = 9995, expanderRow = 9996, selectableRow = 9997, markedRow = 9998;
};

TEST_F(KeptRows, RowsHoldingFocusSelectionOrAnOpenTileStayAliveFarOutOfView) {
  CountListModel model(10000, rowKey);
  ListView list(model, [this](int i) { return build(i); }, {.anchorAtEnd = true});
  show(list);
  // The row's key is the model's.
  auto& entry = testing::find<Gtk::Entry>(window, rowKey(entryRow));
  testing::typeInto(entry, "See you on Sunday");
  dynamic_cast<Gtk::Expander&>(*list.builtRow(expanderRow)).set_expanded(true);
  auto& selectable = dynamic_cast<Gtk::Label&>(*list.builtRow(selectableRow));
  selectable.select_region(0, 5);
  // Focused as a tap focuses it, without selecting its text.
  gtk_entry_grab_focus_without_selecting(entry.gobj());
  Gtk::Widget* entryWidget = list.builtRow(entryRow);
  ASSERT_EQ(entryWidget, &entry);
  const int plainRow = 9999;
  ASSERT_NE(list.builtRow(plainRow), nullptr);

  list.scrollToIndex(100);
  testing::pumpFrame(list);
  testing::pump();
  EXPECT_EQ(list.builtRow(plainRow), nullptr) << "a plain row goes";
  for (int kept : {entryRow, expanderRow, selectableRow, markedRow}) {
    EXPECT_NE(list.builtRow(kept), nullptr) << "row " << kept << " stays";
  }
  EXPECT_LT(list.builtRowCount(), 40);
  EXPECT_TRUE(entry.is_focus()) << "the focus never left the entry";

  list.scrollToIndex(entryRow, 0.5);
  testing::pumpFrame(list);
  EXPECT_EQ(list.builtRow(entryRow), entryWidget) << "the very same entry is back";
  EXPECT_EQ(entry.get_text(), "See you on Sunday");
  EXPECT_TRUE(entry.is_focus());
  EXPECT_EQ(builds[entryRow], 1);

  // Once nothing holds them, they go like any other row.
  FocusManager::of(window.window()).unfocus();
  dynamic_cast<Gtk::Expander&>(*list.builtRow(expanderRow)).set_expanded(false);
  dynamic_cast<Gtk::Label&>(*list.builtRow(selectableRow)).select_region(0, 0);
  keepRowAlive(*list.builtRow(markedRow), false);
  list.scrollToIndex(100);
  testing::pumpFrame(list);
  for (int kept : {entryRow, expanderRow, selectableRow, markedRow}) {
    EXPECT_EQ(list.builtRow(kept), nullptr) << "row " << kept << " went";
  }
}

TEST_F(ConversationList, ADragDropsTheFocusWhenTheListAsksForIt) {
  for (const bool drop : {true, false}) {
    SCOPED_TRACE(drop ? "drops the focus" : "keeps the focus");
    CountListModel model(200, rowKey);
    auto head = std::make_unique<Gtk::Entry>();
    Gtk::Entry& search = *head;
    ListView list(model, [this](int i) { return buildRow(i); },
                  {.header = std::move(head), .dropFocusOnDrag = drop});
    show(list);
    testing::typeInto(search, "psalm");
    ASSERT_TRUE(search.is_focus());
    Gtk::Widget& row = *list.builtRow(6);
    testing::swipe(row, 7, {180, 500}, {180, 300}, 1000, 200, 8);
    testing::pumpFrame(list);
    EXPECT_GT(list.scrollOffset(), 100) << "the list was dragged";
    EXPECT_EQ(search.is_focus(), !drop);
    EXPECT_EQ(search.get_text(), "psalm");
  }
}

TEST_F(ConversationList, PullingPastTheTopRefreshesOnceWithASpinnerUntilItEnds) {
  CountListModel model(50, rowKey);
  int refreshes = 0;
  platform::Completer<void> done;
  bool fail = false;
  ListView list(model, [this](int i) { return buildRow(i); },
                {.onRefresh = [&]() -> platform::Task<void> {
                   ++refreshes;
                   platform::Completer<void> wait = done;
                   co_await wait;
                   if (fail) throw std::runtime_error("offline");
                 },
                 .refreshIndicatorKey = "inbox-refreshing"});
  show(list);
  EXPECT_FALSE(testing::maybeFind(window, "inbox-refreshing"));

  // A finger drags the list down from its top.
  auto pull = [&] {
    testing::swipe(*list.builtRow(2), 3, {180, 150}, {180, 450}, 1000, 300, 8);
    testing::pumpFrame(list);
  };
  pull();
  ASSERT_EQ(refreshes, 1);
  EXPECT_TRUE(list.isRefreshing());
  ASSERT_TRUE(testing::maybeFind(window, "inbox-refreshing"));
  EXPECT_GT(topOnScreen(list, 0), 30) << "the spinner stands above the rows";
  pull();
  EXPECT_EQ(refreshes, 1) << "one refresh at a time";

  done.complete();
  ASSERT_TRUE(testing::pumpUntil([&] { return !list.isRefreshing(); }, "the refresh to end"));
  testing::pumpFrame(list);
  EXPECT_FALSE(testing::maybeFind(window, "inbox-refreshing"));
  EXPECT_EQ(topOnScreen(list, 0), 0);

  // A failed refresh also takes its spinner away, and the next pull runs again.
  done = platform::Completer<void>();
  fail = true;
  pull();
  EXPECT_EQ(refreshes, 2);
  done.complete();
  ASSERT_TRUE(testing::pumpUntil([&] { return !list.isRefreshing(); }, "the failed refresh to end"));
  EXPECT_FALSE(testing::maybeFind(window, "inbox-refreshing"));
}

}  // namespace
}  // namespace diro::ui
