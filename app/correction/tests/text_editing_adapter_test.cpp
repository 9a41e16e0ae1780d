/*
 * Checks how correction results reach a text field's value, from the pure step to the full loop.
 * applyResult rewrites text and selection together or hands the value back as it was; correct gets
 * its result from the engine first; finalizeValue goes on asking until nothing is pending, and
 * throws a StateError when it cannot settle. The commit mark is tested apart from these. Answers
 * come from the fixture's scripted runner, whose request list shows how often it was asked.
 * Offsets are UTF-16 units, although the strings hold UTF-8.
 */
#include <gtest/gtest.h>

#include <diro/correction/wendril_text_editing_adapter.h>
#include <diro/platform/utf16_text.h>

#include <diro/correction/testing/adaptive_fixture.h>

namespace diro::correction {
namespace {

using platform::TextEditingValue;
using platform::TextRange;
using platform::TextSelection;
using platform::runUntilComplete;
using testing::AdaptiveFixture;
using testing::proposing;
using testing::ScriptedEdit;
using Adapter = DiroWendrilTextEditingAdapter;

TextEditingValue valueOf(std::string text, TextSelection selection, TextRange composing = TextRange::none()) {
  return TextEditingValue{std::move(text), selection, composing};
}

// The result carries the length of the text it was made for, counted in UTF-16 units and not
// bytes: "Hi", a space, the emoji, a space and "teh" make 9 units but 11 bytes.
DiroWendrilResult resultOf(const std::string& text, std::vector<DiroWendrilEdit> edits) {
  return DiroWendrilResult(platform::utf16Length(text), std::move(edits), false, true);
}

struct ApplyCase {
  const char* name;
  TextEditingValue value;
  std::vector<DiroWendrilEdit> edits;
  std::optional<TextEditingValue> expected;  // none: the value comes back unchanged
};

// A caret inside a replaced word keeps its distance from the word's start, capped at the new
// length: caret 7 is 5 units into the word at 2, the replacement has 4 units, so it lands on 2 + 4
// = 6. Positions after an edit move by its growth: "the end," is 5 units longer than "teh", so
// base 7 and extent 4 become 12 and 9. One bad edit rejects the whole result; nothing is applied
// in part.
TEST(TextEditingAdapterTest, ApplyResultMovesTheCaretOrLeavesADoubtfulValueAlone) {
  const std::string emoji = "Hi \xF0\x9F\x98\x80 teh";  // the emoji is units 3 and 4
  const std::vector<ApplyCase> cases = {
      {"insertion at the caret puts it after the insertion", valueOf("hello world", TextSelection::collapsed(5)),
       {{5, 5, ","}}, valueOf("hello, world", TextSelection::collapsed(6))},
      {"caret 5 into a 6-unit word replaced by 4 units", valueOf("a abcdef b", TextSelection::collapsed(7)),
       {{2, 8, "wxyz"}}, valueOf("a wxyz b", TextSelection::collapsed(6))},
      {"caret after an edit shifts by its growth", valueOf("teh cat", TextSelection::collapsed(7)),
       {{0, 3, "these"}}, valueOf("these cat", TextSelection::collapsed(9))},
      {"caret before an edit stays", valueOf("a teh", TextSelection::collapsed(1)), {{2, 5, "the"}},
       valueOf("a the", TextSelection::collapsed(1))},
      {"a selection keeps its direction", valueOf("teh cat", TextSelection{7, 4}), {{0, 3, "the end,"}},
       valueOf("the end, cat", TextSelection{12, 9})},
      {"edits past an emoji", valueOf(emoji, TextSelection::collapsed(8)), {{6, 9, "the"}},
       valueOf("Hi \xF0\x9F\x98\x80 the", TextSelection::collapsed(8))},
      {"out-of-order edits are applied in order", valueOf("teh adn", TextSelection::collapsed(7)),
       {{4, 7, "and"}, {0, 3, "the"}}, valueOf("the and", TextSelection::collapsed(7))},
      {"composing", valueOf("teh", TextSelection::collapsed(3), TextRange{0, 3}), {{0, 3, "the"}}, std::nullopt},
      {"no selection", valueOf("teh", TextSelection{-1, -1}), {{0, 3, "the"}}, std::nullopt},
      {"extent inside a surrogate pair", valueOf(emoji, TextSelection{0, 4}), {{6, 9, "the"}}, std::nullopt},
      {"edit inside a surrogate pair", valueOf(emoji, TextSelection::collapsed(0)), {{4, 5, "x"}}, std::nullopt},
      {"two insertions at one offset", valueOf("ab", TextSelection::collapsed(0)), {{1, 1, "x"}, {1, 1, "y"}}, std::nullopt},
      {"an insertion and a replacement at one start", valueOf("ab", TextSelection::collapsed(0)),
       {{1, 1, "x"}, {1, 2, "y"}}, std::nullopt},
      {"overlapping edits", valueOf("abcd", TextSelection::collapsed(0)), {{0, 3, "x"}, {2, 4, "y"}}, std::nullopt},
      {"an edit past the end", valueOf("abcd", TextSelection::collapsed(0)), {{3, 5, "x"}}, std::nullopt},
  };
  for (const ApplyCase& c : cases) {
    // The result is built from the case's own text, so its length matches and the outcome depends
    // on the edits, the selection and the composing range.
    const TextEditingValue applied = Adapter::applyResult(c.value, resultOf(c.value.text, c.edits));
    EXPECT_EQ(applied, c.expected.value_or(c.value)) << c.name;
  }
  // A result for another text length changes nothing.
  const TextEditingValue value = valueOf("teh cat", TextSelection::collapsed(0));
  // "teh cat" has 7 units and the result claims 8. The edit itself would fit, so the length alone
  // causes the refusal.
  EXPECT_EQ(Adapter::applyResult(value, DiroWendrilResult(8, {{0, 3, "the"}}, false, true)), value);
}

TEST(TextEditingAdapterTest, CommitMarksTheControllerForTheActionOnly) {
  platform::TextEditingController controller;
  platform::TextEditingController other;
  bool seenInside = false;
  Adapter::commit(controller, [&] {
    // The mark belongs to one controller: another one must not read as committing while this
    // action runs.
    seenInside = Adapter::isCommitting(controller) && !Adapter::isCommitting(other);
    // The inner commit must restore the mark it found. If it simply cleared it, the rest of the
    // outer action would run unmarked.
    Adapter::commit(controller, [] {});
    EXPECT_TRUE(Adapter::isCommitting(controller)) << "a nested commit puts the mark back";
  });
  // Also proves that the action ran before commit returned, since the flag starts out false.
  EXPECT_TRUE(seenInside);
  EXPECT_FALSE(Adapter::isCommitting(controller));
  // The action's exception reaches the caller, and the mark must still come off; otherwise the
  // controller would count as committing from then on.
  EXPECT_THROW(Adapter::commit(controller, [] { throw std::runtime_error("action failed"); }), std::runtime_error);
  EXPECT_FALSE(Adapter::isCommitting(controller));
}

TEST(TextEditingAdapterTest, CorrectLeavesComposingWritingToTheInputMethod) {
  AdaptiveFixture f;
  // Proposes the same edit whatever the text is, so a value that comes back unchanged was held
  // back by the adapter and not by the script.
  f.runner.script = proposing([](const std::u16string&) { return std::vector<ScriptedEdit>{{0, 3, "the"}}; });
  std::optional<DiroWendrilResult> seen;
  const TextEditingValue typed = valueOf("teh", TextSelection::collapsed(3));
  EXPECT_EQ(runUntilComplete(Adapter::correct(typed, f.engine, {}, [&](const DiroWendrilResult& r) { seen = r; })),
            valueOf("the", TextSelection::collapsed(3)));
  EXPECT_TRUE(seen.has_value());

  const TextEditingValue composing = valueOf("teh", TextSelection::collapsed(3), TextRange{0, 3});
  // Taken after the first correction, so the comparison below shows that composing text is not
  // even sent to the runner.
  const std::size_t asked = f.runner.requests.size();
  EXPECT_EQ(runUntilComplete(Adapter::correct(composing, f.engine, {})), composing);
  EXPECT_EQ(f.runner.requests.size(), asked);

  // A result callback that throws costs the correction but not the writing: the typed value comes
  // back and the exception does not escape.
  EXPECT_EQ(runUntilComplete(Adapter::correct(typed, f.engine, {}, [](const auto&) { throw std::runtime_error("x"); })),
            typed);
}

// Gives the message of the StateError that finalizing throws, or an empty string when it finishes.
// Other exceptions pass through and fail the test. By default the writing counts as unchanged for
// the whole run.
std::string finalizeError(AdaptiveFixture& f, TextEditingValue value, std::function<bool()> isCurrent = [] { return true; }) {
  try {
    runUntilComplete(Adapter::finalizeValue(std::move(value), f.engine, {}, {}, std::move(isCurrent)));
  } catch (const StateError& error) {
    return error.what();
  }
  return "";
}

TEST(TextEditingAdapterTest, FinalizingSettlesWithPendingWorkAndRefusesCyclesAndGaps) {
  const TextEditingValue typed = valueOf("teh cat", TextSelection::collapsed(7));
  {
    // A turns into B and back into A.
    AdaptiveFixture f;
    // The first answer turns "teh cat" into "the cat" and the second turns it back, so each pass
    // has an edit and the loop would not end by itself.
    f.runner.script = proposing([](const std::u16string& text) {
      return text == u"teh cat" ? std::vector<ScriptedEdit>{{0, 3, "the"}} : std::vector<ScriptedEdit>{{0, 3, "teh"}};
    });
    EXPECT_EQ(finalizeError(f, typed), "Correction did not settle.");
    EXPECT_EQ(f.runner.requests.size(), 2u) << "the cycle is seen as soon as A comes back";
  }
  {
    // Pending work, then no answer at all.
    AdaptiveFixture f;
    f.runner.script = [&f](const testing::WendrilRequest&) {
      // The request being answered is already in the list, so size 1 means the first pass. The
      // reply covers the 7 units of "teh cat", has no edits and says that more is pending.
      if (f.runner.requests.size() == 1) return engine::MethodResponse::success(testing::reply(7, {}, engine::EncodableValue(true)));
      return engine::MethodResponse::error("invalid-input", "Text could not be processed");
    };
    // Once an answer has announced pending work, losing the engine is an error. With no answer
    // from the start, as in the next block, the typed value is returned instead.
    EXPECT_EQ(finalizeError(f, typed), "Pending correction is unavailable.");
  }
  {
    // No answer from the start: the writing goes out as typed.
    AdaptiveFixture f;
    f.runner.script = [](const testing::WendrilRequest&) { return engine::MethodResponse::notImplemented(); };
    EXPECT_EQ(runUntilComplete(Adapter::finalizeValue(typed, f.engine, {}, {}, [] { return true; })), typed);
  }
  {
    AdaptiveFixture f;
    EXPECT_EQ(finalizeError(f, valueOf("teh", TextSelection::collapsed(3), TextRange{0, 3})), "Writing is composing.");
    EXPECT_EQ(finalizeError(f, typed, [] { return false; }), "Writing changed.");
    int checks = 0;
    // The first check gives 1 < 2 and passes, the second 2 < 2 and fails, so the writing must be
    // checked again after it was first found current.
    EXPECT_EQ(finalizeError(f, typed, [&] { return ++checks < 2; }), "Writing changed.") << "checked after the answer";
  }
  {
    // Pending answers are asked again until the last one has none; each pass is finalizing.
    AdaptiveFixture f;
    f.runner.script = [&f](const testing::WendrilRequest& request) {
      // True for requests 1 and 2, false for request 3, which ends the loop.
      const bool more = f.runner.requests.size() < 3;
      const std::u16string text = toUtf16(request.text);
      std::vector<ScriptedEdit> edits;
      // Only the first pass has an edit. The second leaves "the cat" as it is while work is
      // pending, and that repeat must not be taken for a cycle.
      if (text.find(u"teh") == 0) edits.push_back({0, 3, "the"});
      return engine::MethodResponse::success(
          testing::reply(static_cast<std::int64_t>(text.size()), edits, engine::EncodableValue(more)));
    };
    // applyResult leaves a value without a selection alone, yet finalizing still has to correct
    // one and return it with -1, -1.
    const TextEditingValue settled =
        runUntilComplete(Adapter::finalizeValue(valueOf("teh cat", TextSelection{-1, -1}), f.engine, {}, {}, [] { return true; }));
    EXPECT_EQ(settled, valueOf("the cat", TextSelection{-1, -1})) << "a field without a selection stays without one";
    EXPECT_EQ(f.runner.requests.size(), 3u);
  }
}

TEST(TextEditingAdapterTest, FinalizingRunsTheFieldsFormattersOnEveryCandidate) {
  AdaptiveFixture f;
  // Matches the full "teh cat" only. Had the formatter cut the text to "teh c" before the first
  // request, no edit would come and the typo would stay.
  f.runner.script = proposing([](const std::u16string& text) {
    return text == u"teh cat" ? std::vector<ScriptedEdit>{{0, 3, "the"}} : std::vector<ScriptedEdit>{};
  });
  const platform::TextInputFormatters formatters{std::make_shared<platform::LengthLimitingTextInputFormatter>(5)};
  const TextEditingValue settled = runUntilComplete(
      Adapter::finalizeValue(valueOf("teh cat", TextSelection::collapsed(7)), f.engine, {}, formatters, [] { return true; }));
  // The correction gives "the cat", and the limit of 5 then cuts it to "the c".
  EXPECT_EQ(settled.text, "the c");
}

}  // namespace
}  // namespace diro::correction
