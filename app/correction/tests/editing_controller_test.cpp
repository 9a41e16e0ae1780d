/*
 * These tests cover the editing controller that applies a correction and remembers it as a
 * transition from the old value to the new one. `spansFor` works out which parts changed, from
 * hints if they fit and from a plain comparison if not. With animation on, a commit also sets the
 * active transition and puts the reveal at 0; the reveal then sets the opacity of the changed text
 * until `finishTransition` ends it. A counter of notifications shows which calls had an effect.
 */
#include <gtest/gtest.h>

#include <diro/correction/wendril_editing_controller.h>
#include <diro/correction/wendril_text.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace diro::correction {
namespace {

using platform::TextEditingValue;
using platform::TextSelection;
using Span = DiroWendrilTransitionSpan;

// The caret is an empty selection, and the composing range is left empty, so such a value does not
// block a commit.
TextEditingValue at(std::string text, int caret) { return {std::move(text), TextSelection::collapsed(caret), {}}; }

struct SpanCase {
  const char* name;
  std::u16string before;
  std::u16string after;
  std::optional<std::vector<DiroWendrilEdit>> hints;
  std::vector<Span> expected;
};

// GoogleTest prints parameters through this operator, so a failing case shows its name instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const SpanCase& c) { return out << c.name; }

class TransitionSpans : public ::testing::TestWithParam<SpanCase> {};

TEST_P(TransitionSpans, CoverOnlyWhatChanged) {
  const SpanCase& c = GetParam();
  EXPECT_EQ(DiroWendrilEditingController::spansFor(c.before, c.after, c.hints), c.expected);
}

// A span holds start and end in the old text, then in the new one. Hints are narrowed to what
// differs: "alot" to "a lot" leaves the inserted blank, {1, 1, 1, 2}, and the next span then
// starts at 9 in the old text and 10 in the new. Hints that overlap, are out of order, split a
// pair or do not produce the new text are set aside for one span between the common start and end.
// That span grows to whole surrogate pairs, so {1, 3} covers an emoji whose first half is shared.
INSTANTIATE_TEST_SUITE_P(
    Table, TransitionSpans,
    ::testing::Values(
        SpanCase{"adjacent swap without hints", u"I saw teh cat", u"I saw the cat", std::nullopt, {{7, 9, 7, 9}}},
        SpanCase{"two swaps, two hints",
                 u"teh cta",
                 u"the cat",
                 std::vector<DiroWendrilEdit>{{0, 3, "the"}, {4, 7, "cat"}},
                 {{1, 3, 1, 3}, {5, 7, 5, 7}}},
        SpanCase{"a longer hint shifts the spans after it",
                 u"alot of teh",
                 u"a lot of the",
                 std::vector<DiroWendrilEdit>{{0, 4, "a lot"}, {8, 11, "the"}},
                 {{1, 1, 1, 2}, {9, 11, 10, 12}}},
        SpanCase{"a hint that changes nothing gives no span",
                 u"the cta",
                 u"the cat",
                 std::vector<DiroWendrilEdit>{{0, 3, "the"}, {4, 7, "cat"}},
                 {{5, 7, 5, 7}}},
        SpanCase{"overlapping hints fall back to one span",
                 u"teh cta",
                 u"the cat",
                 std::vector<DiroWendrilEdit>{{0, 3, "the"}, {2, 7, "e cat"}},
                 {{1, 7, 1, 7}}},
        SpanCase{"unordered hints fall back",
                 u"teh cta",
                 u"the cat",
                 std::vector<DiroWendrilEdit>{{4, 7, "cat"}, {0, 3, "the"}},
                 {{1, 7, 1, 7}}},
        SpanCase{"hints that miss the new text fall back",
                 u"teh cat",
                 u"the cat",
                 std::vector<DiroWendrilEdit>{{0, 3, "tha"}},
                 {{1, 3, 1, 3}}},
        SpanCase{"a hint inside a surrogate pair falls back",
                 u"a\U0001F600b",
                 u"a\U0001F601b",
                 std::vector<DiroWendrilEdit>{{2, 3, "\xF0\x9F\x98\x81"}},
                 {{1, 3, 1, 3}}},
        SpanCase{"a shared high surrogate stays in the span", u"x\U0001F600", u"x\U0001F601", std::nullopt,
                 {{1, 3, 1, 3}}},
        SpanCase{"a shared low surrogate stays in the span", u"\U0001F200!", u"\U0001F600!", std::nullopt,
                 {{0, 2, 0, 2}}}));

class EditingController : public ::testing::Test {
 protected:
  EditingController() {
    // Set before the listener is added, so the tests start with `notified` at 0.
    controller.setValue(at("I saw teh", 9));
    subscription = controller.listen([this] { ++notified; });
  }
  DiroWendrilEditingController controller;
  int notified = 0;
  // Declared after the controller and so destroyed before it, which ends the listening while the
  // controller still exists.
  platform::Subscription subscription;
};

TEST_F(EditingController, ATransitionIsAnnouncedWhileTheOldTextIsStillShown) {
  controller.animateTransitions = true;
  std::string textWhenAnnounced;
  auto heard = controller.activeTransition().listen([&] {
    // The listener can also be called when the transition is cleared; the check keeps the text
    // recorded at the announcement.
    if (controller.activeTransition().value()) textWhenAnnounced = controller.text();
  });
  controller.commitCorrection(at("I saw the", 9), std::vector<DiroWendrilEdit>{{6, 9, "the"}});
  // The order matters to whoever draws the change: the old text can still be read at the moment of
  // the announcement.
  EXPECT_EQ(textWhenAnnounced, "I saw teh");
  ASSERT_TRUE(controller.activeTransition().value());
  EXPECT_EQ(controller.activeTransition().value(), controller.lastTransition());
  EXPECT_EQ(controller.reveal(), 0.0);
  // The changed part of "the" is "he", 7 to 9 in the new text, and it starts out fully
  // transparent.
  EXPECT_EQ(controller.textOpacityRuns(), (std::vector<ui::TextOpacityRun>{{{7, 9}, 0.0}}));

  controller.setReveal(0.5);
  EXPECT_EQ(controller.textOpacityRuns(), (std::vector<ui::TextOpacityRun>{{{7, 9}, 0.5}}));
  // The user typed on: the new text no longer matches, nothing is drawn faint.
  controller.setValue(at("I saw the ", 10));
  EXPECT_TRUE(controller.textOpacityRuns().empty());

  controller.finishTransition();
  EXPECT_FALSE(controller.activeTransition().value());
  EXPECT_EQ(controller.reveal(), 1.0);
  // Finishing clears only the active transition; the last one stays available.
  EXPECT_TRUE(controller.lastTransition());
}

TEST_F(EditingController, CommitsThatChangeNothingOrComeWhileComposingAreDropped) {
  controller.commitCorrection(controller.value());
  EXPECT_EQ(notified, 0);

  controller.setValue({"I saw teh", TextSelection::collapsed(9), {6, 9}});
  // Setting the composing value may itself have notified, so the count restarts to isolate the
  // commit.
  notified = 0;
  controller.commitCorrection(at("I saw the", 9));
  // A commit during composition would pull the text out from under the input method, so it is
  // dropped entirely: no new text, no notification and no remembered transition.
  EXPECT_EQ(controller.text(), "I saw teh");
  EXPECT_EQ(notified, 0);
  EXPECT_FALSE(controller.lastTransition());
}

TEST_F(EditingController, ASelectionOnlyCommitFinishesTheRunningTransitionAndKeepsTheLastOne) {
  controller.animateTransitions = true;
  controller.commitCorrection(at("I saw the", 9));
  const DiroWendrilTransitionRef first = controller.lastTransition();
  controller.commitCorrection(at("I saw the", 2));
  EXPECT_EQ(controller.selection(), TextSelection::collapsed(2));
  // The text did not change, so there is nothing new to remember, and the reference still points
  // to the earlier correction. The caret is moved all the same.
  EXPECT_EQ(controller.lastTransition(), first);
  EXPECT_FALSE(controller.activeTransition().value());
  EXPECT_EQ(controller.reveal(), 1.0);
}

TEST_F(EditingController, WithoutAnimationTheTransitionIsOnlyRemembered) {
  controller.commitCorrection(at("I saw the", 9));
  ASSERT_TRUE(controller.lastTransition());
  EXPECT_EQ(controller.lastTransition()->before.text, "I saw teh");
  EXPECT_EQ(controller.lastTransition()->after.text, "I saw the");
  EXPECT_FALSE(controller.activeTransition().value());
  EXPECT_EQ(controller.reveal(), 1.0);
}

TEST_F(EditingController, RevealTakesOnlyFiniteValuesClampedAndNotifiesOnChange) {
  controller.setReveal(0.3);  // no transition shown: ignored
  EXPECT_EQ(controller.reveal(), 1.0);
  controller.animateTransitions = true;
  controller.commitCorrection(at("I saw the", 9));
  notified = 0;
  // None of these may reach the opacity. Infinity is ignored and not clamped to 1, so the reveal
  // stays at 0 without a notification.
  for (double ignored : {std::nan(""), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
    controller.setReveal(ignored);
  }
  EXPECT_EQ(controller.reveal(), 0.0);
  EXPECT_EQ(notified, 0);
  controller.setReveal(1.5);
  EXPECT_EQ(controller.reveal(), 1.0);
  // The clamped 1.5 already set the reveal to 1.0, so this call changes nothing and the count
  // stays at 1.
  controller.setReveal(1.0);
  EXPECT_EQ(notified, 1);
  controller.setReveal(-2);
  EXPECT_EQ(controller.reveal(), 0.0);
  EXPECT_EQ(notified, 2);
}

TEST_F(EditingController, AfterDisposeNothingChanges) {
  controller.animateTransitions = true;
  controller.commitCorrection(at("I saw the", 9));
  // Released before the controller is disposed, so no listener is attached at that point.
  subscription = {};
  controller.dispose();
  EXPECT_FALSE(controller.lastTransition());
  controller.setReveal(0.5);
  controller.finishTransition();
  controller.commitCorrection(at("I saw them", 10));
  // The calls after `dispose` are quietly ignored, and the text from before it can still be read.
  EXPECT_EQ(controller.text(), "I saw the");
  EXPECT_TRUE(controller.textOpacityRuns().empty());
}

}  // namespace
}  // namespace diro::correction
