/*
 * Exercises the page widgets against real GTK trees: how the appearance scope reaches descendants,
 * how toggles and the area code field behave inside and outside it, and how a gesture exclusion
 * reports to its hosts. The window tests show a tree first, then drive it with simulated presses,
 * typing and taps, and read the result from the widgets or from values their callbacks captured.
 */
#include <diro/page_services/appearance.h>
#include <diro/page_services/area_code_field.h>
#include <diro/page_services/awaken_dream_toggle.h>
#include <diro/page_services/shell_gesture.h>
#include <diro/testing/screen.h>

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <string>
#include <vector>

namespace diro::page_services {
namespace {

TEST(AppearanceScope, OutsideAnyScopeNothingIsRefined) {
  Gtk::Box outside;
  EXPECT_FALSE(DiroAppearanceScope::isAwake(outside));
  EXPECT_FALSE(DiroAppearanceScope::usesRefinedPresentation(outside));
  Gtk::Box root;
  Gtk::Label inside("page");
  root.add(inside);
  DiroAppearanceController controller;
  // Declared after the controller, so the attachment is destroyed before the controller it was
  // given.
  ui::ScopeAttachment attachment = DiroAppearanceScope::attach(root, controller);
  EXPECT_TRUE(DiroAppearanceScope::usesRefinedPresentation(inside));
  // A new controller starts in dream: being inside a scope turns on the refined presentation but
  // not the awake state.
  EXPECT_FALSE(DiroAppearanceScope::isAwake(inside));
  controller.setValue(DiroAppearance::awake);
  EXPECT_TRUE(DiroAppearanceScope::isAwake(inside));
}

TEST(AwakenDreamHeaderToggle, SwitchesTheAppearanceOfTheScopeItIsIn) {
  diro::testing::TestWindow window;
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  DiroAwakenDreamHeaderToggle toggle;
  DiroAwakenDreamHeaderToggle labelled(true);
  root.pack_start(toggle, Gtk::PACK_SHRINK);
  root.pack_start(labelled, Gtk::PACK_SHRINK);
  window.show(root);
  // Outside a scope there is nothing to switch.
  EXPECT_FALSE(toggle.get_sensitive());

  Gtk::Box scoped(Gtk::ORIENTATION_VERTICAL);
  DiroAppearanceController appearance;
  ui::ScopeAttachment attachment = DiroAppearanceScope::attach(scoped, appearance);
  // A GTK widget has one parent at a time, so both toggles must leave the root before they are
  // packed into the scope. They are stack objects, so removal does not destroy them.
  root.remove(toggle);
  root.remove(labelled);
  scoped.pack_start(toggle, Gtk::PACK_SHRINK);
  scoped.pack_start(labelled, Gtk::PACK_SHRINK);
  root.pack_start(scoped, Gtk::PACK_SHRINK);
  root.show_all();
  diro::testing::pumpFrame(root);
  // The tooltip names the appearance a press would switch to, while the label names the current
  // one; the toggle built without the flag keeps an empty label.
  EXPECT_EQ(toggle.get_tooltip_text(), "Switch to the awake appearance");
  EXPECT_EQ(labelled.get_label(), "Dream");
  EXPECT_EQ(toggle.get_label(), "");
  diro::testing::press(toggle);
  EXPECT_EQ(appearance.value(), DiroAppearance::awake);
  EXPECT_EQ(toggle.get_tooltip_text(), "Switch to the dream appearance");
  // Only the other toggle was pressed; this one changes because both follow the same controller.
  EXPECT_EQ(labelled.get_label(), "Awake");
  diro::testing::press(labelled);
  EXPECT_EQ(appearance.value(), DiroAppearance::dream);
  // Changed elsewhere, it follows.
  appearance.setValue(DiroAppearance::awake);
  EXPECT_EQ(labelled.get_label(), "Awake");
}

TEST(AreaCodeField, TakesDigitsOnlyAndShowsItsHelpInsideThePresentation) {
  diro::testing::TestWindow window;
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  DiroAppearanceController appearance;
  ui::ScopeAttachment attachment = DiroAppearanceScope::attach(root, appearance);
  std::string submitted;
  DiroAreaCodeField field([&](const std::string& text) { submitted = text; });
  root.pack_start(field, Gtk::PACK_SHRINK);
  window.show(root);
  auto& entry = diro::testing::find<Gtk::Entry>(window, "diro-phone-area-code");
  // Letters and brackets are dropped, leaving 1, 6, 3, 1. That fills the four places, so the 5
  // typed next is refused, and the newline submits the text instead of entering it.
  diro::testing::typeInto(entry, "1a6(3)1");
  EXPECT_EQ(entry.get_text(), "1631");
  diro::testing::typeInto(entry, "5");
  EXPECT_EQ(entry.get_text(), "1631");
  diro::testing::typeInto(entry, "\n");
  EXPECT_EQ(submitted, "1631");
  EXPECT_NE(diro::testing::maybeFind(window, "diro-phone-area-code"), nullptr);
  bool helperShown = false;
  // Walks the field's widget tree depth first with an explicit stack. Requiring a mapped label
  // means a helper that exists but is hidden does not count.
  std::vector<Gtk::Widget*> stack{&field};
  while (!stack.empty()) {
    Gtk::Widget* at = stack.back();
    stack.pop_back();
    if (auto* label = dynamic_cast<Gtk::Label*>(at); label && label->get_mapped() &&
        label->get_text() == "Three-digit area code; an initial 1 is optional.") {
      helperShown = true;
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(at)) {
      for (Gtk::Widget* child : container->get_children()) stack.push_back(child);
    }
  }
  EXPECT_TRUE(helperShown);
  EXPECT_EQ(diro::testing::find<Gtk::Label>(window, "diro-phone-area-code-field-counter").get_text(), "4/4");
  // A tap on the window outside the field takes the keyboard focus away (the window's one
  // tap-outside listener).
  entry.grab_focus();
  // Confirms the focus is held before the tap; otherwise the final check could pass without the
  // tap doing anything.
  ASSERT_TRUE(entry.is_focus());
  diro::testing::tap(window.window());
  EXPECT_FALSE(entry.is_focus());
}

TEST(AreaCodeField, OutsideThePresentationItShowsNeitherHelpNorCounter) {
  diro::testing::TestWindow window;
  DiroAreaCodeField field([](const std::string&) {});
  window.show(field);
  EXPECT_TRUE(diro::testing::find<Gtk::Entry>(window, "diro-phone-area-code").is_focus()) << "focused when shown";
  EXPECT_FALSE(diro::testing::maybeFind(window, "diro-phone-area-code-field-helper"));
  EXPECT_FALSE(diro::testing::maybeFind(window, "diro-phone-area-code-field-counter"));
}

TEST(GestureExclusion, ReportsToEveryEnclosingHost) {
  Gtk::Box outer;
  Gtk::Box inner;
  DiroShellGestureExclusion exclusion;
  Gtk::EventBox area;
  outer.add(inner);
  inner.add(exclusion);
  exclusion.add(area);
  std::vector<std::string> released;
  // The outer host is created first, yet the inner one must report first: the order follows the
  // nesting from the tapped area outwards, not the order of creation. One tap gives each host
  // exactly one release.
  DiroShellGestureHost outerHost(outer, [&](PointerId) { released.push_back("outer"); });
  DiroShellGestureHost innerHost(inner, [&](PointerId) { released.push_back("inner"); });
  diro::testing::TestWindow window;
  window.show(outer);
  diro::testing::tap(area);
  EXPECT_EQ(released, (std::vector<std::string>{"inner", "outer"}));
}

}  // namespace
}  // namespace diro::page_services
