/*
 * Checks that a value attached to a widget with Scope<T>::attach is found from that widget and its
 * descendants, nearest first and separately for each type. A scope hands back the attached object
 * itself, so the tests compare addresses, and each value must outlive its attachment. The
 * ScopeAttachment keeps the value in place: once it is destroyed or detached, lookups pass that
 * widget by. Lookups climb through parentOf(), which a logical parent can redirect.
 */
#include <diro/ui/scope.h>

#include <diro/ui/widget_tree.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <memory>
#include <string>

namespace diro::ui {

// Declared outside the anonymous namespace, since names inside it could not link to definitions in
// another file.
ScopeAttachment attachOtherFilesPresentation(Gtk::Widget& host);
bool otherFilesPresentationIsAt(const Gtk::Widget& widget);

namespace {

struct Presentation {
  std::string palette;
};
struct TextSize {
  double factor = 1.0;
};

// outer > middle > inner > leaf
class ScopeTest : public ::testing::Test {
 protected:
  Gtk::Box outer;
  Gtk::Box middle;
  Gtk::Box inner;
  Gtk::Button leaf{"leaf"};

  void SetUp() override {
    outer.add(middle);
    middle.add(inner);
    inner.add(leaf);
  }
};

TEST_F(ScopeTest, DescendantsFindTheNearestScopeOfEachKind) {
  Presentation day{"day"};
  Presentation night{"night"};
  TextSize large{1.5};
  // Attachments are declared after the values they refer to, so they are destroyed first and no
  // lookup can reach a value that is gone.
  ScopeAttachment a = Scope<Presentation>::attach(outer, day);
  ScopeAttachment b = Scope<TextSize>::attach(outer, large);
  ScopeAttachment c = Scope<Presentation>::attach(inner, night);

  EXPECT_EQ(Scope<Presentation>::maybeOf(leaf), &night);
  EXPECT_EQ(Scope<Presentation>::maybeOf(inner), &night) << "a widget sees its own scope";
  EXPECT_EQ(Scope<Presentation>::maybeOf(middle), &day);
  EXPECT_EQ(&Scope<TextSize>::of(leaf), &large);
}

TEST_F(ScopeTest, MissingScopeIsAStateErrorThatNamesTheKind) {
  EXPECT_EQ(Scope<TextSize>::maybeOf(leaf), nullptr);
  try {
    Scope<TextSize>::of(leaf);
    FAIL() << "of() found a scope that was never attached";
  } catch (const StateError& error) {
    EXPECT_NE(std::string(error.what()).find("TextSize"), std::string::npos) << error.what();
  }
}

TEST_F(ScopeTest, AttachmentDetachesWhenItGoesAwayAndOnlyItsOwnValue) {
  Presentation first{"first"};
  Presentation second{"second"};
  {
    ScopeAttachment scoped = Scope<Presentation>::attach(middle, first);
    // One widget holds one value of a kind. The refused attach leaves the first in place, as the
    // lookup below confirms.
    EXPECT_THROW((void)Scope<Presentation>::attach(middle, second), StateError);
    // The move hands over the duty to detach; the emptied scoped must do nothing when it is
    // destroyed.
    ScopeAttachment moved = std::move(scoped);
    EXPECT_EQ(Scope<Presentation>::maybeOf(leaf), &first);
  }
  EXPECT_EQ(Scope<Presentation>::maybeOf(leaf), nullptr);

  ScopeAttachment again = Scope<Presentation>::attach(middle, second);
  EXPECT_EQ(Scope<Presentation>::maybeOf(leaf), &second);
}

TEST_F(ScopeTest, AttachmentMayOutliveItsWidget) {
  Presentation value{"kept"};
  ScopeAttachment attachment;
  {
    Gtk::Box shortLived;
    attachment = Scope<Presentation>::attach(shortLived, value);
  }
  // The box is already destroyed here, so detach() must not touch it.
  attachment.detach();  // nothing to do, and nothing to crash on
}

TEST_F(ScopeTest, LogicalParentLeadsTheLookupPastTheGtkParent) {
  Presentation page{"page"};
  Presentation window{"window"};
  ScopeAttachment a = Scope<Presentation>::attach(inner, page);
  ScopeAttachment b = Scope<Presentation>::attach(outer, window);

  // An entry shown at the top of the window that belongs to `inner`.
  Gtk::Box entry;
  Gtk::Button content{"in the entry"};
  entry.add(content);
  // By GTK's parents the entry sits directly in outer and finds "window". Only the logical parent
  // leads it through inner, where "page" is nearer.
  outer.add(entry);
  EXPECT_EQ(Scope<Presentation>::maybeOf(content), &window);
  setLogicalParent(entry, &inner);
  EXPECT_EQ(Scope<Presentation>::maybeOf(content), &page);
  EXPECT_EQ(parentOf(entry), &inner);
  setLogicalParent(entry, nullptr);
  EXPECT_EQ(parentOf(entry), &outer);
}

TEST_F(ScopeTest, TypesOfTheSameNameInDifferentFilesAreDifferentScopes) {
  Presentation mine{"mine"};
  ScopeAttachment a = Scope<Presentation>::attach(inner, mine);
  EXPECT_FALSE(otherFilesPresentationIsAt(leaf));
  ScopeAttachment b = attachOtherFilesPresentation(outer);
  // The leaf passes inner's "mine" on its way up to outer. If scopes were told apart by type name
  // alone, the lookup would stop there.
  EXPECT_TRUE(otherFilesPresentationIsAt(leaf));
  EXPECT_EQ(Scope<Presentation>::maybeOf(leaf), &mine);
}

}  // namespace
}  // namespace diro::ui
