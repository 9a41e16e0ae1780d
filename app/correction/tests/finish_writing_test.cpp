/*
 * Exercises finishWriting, which settles the texts of the listed controllers through the engine
 * and delivers a yes or no later. A test spawns the call, has its answer stored in an optional and
 * pumps the main loop until that optional is filled. The scripted runner answers by itself or,
 * while hold is set, parks requests in held, which gives a test time to interfere. When the answer
 * is false, the finish must have written to none of the fields.
 */
#include <gtest/gtest.h>

#include <diro/testing/window_state.h>

#include <map>

#include "host_fixture.h"

namespace diro::correction {
namespace {

using diro::testing::pump;
using diro::testing::pumpUntil;
using std::chrono::milliseconds;
using testing::HostFixture;
using testing::keepInto;

class FinishWriting : public ::testing::Test {
 protected:
  FinishWriting() {
    // Set after the first scan, which would otherwise correct them; no later scan runs while
    // the manual clock stands.
    f.show();
    f.page.one.setText("teh one");
    f.page.two.setText("teh two");
    // Emptied last, so that whatever a test finds in these lists came after the setup.
    f.page.firstChanges.clear();
    f.page.secondChanges.clear();
  }

  // Starts a finish of both entries; its answer lands in `answer`.
  void start(std::optional<bool>& answer) {
    // The answer may arrive long after this returns, so the caller's optional has to stay alive
    // until it is filled.
    platform::spawn(keepInto(DiroWendrilHost::finishWriting(f.page, {&f.page.one, &f.page.two}), answer),
                    "Finishing in a test");
  }
  // Holds the runner's answers and waits for the first request.
  void holdFirstRequest(std::optional<bool>& answer) {
    // Set before the start; otherwise the script could answer the first request before it is
    // parked.
    f.adaptive.runner.hold = true;
    start(answer);
    ASSERT_TRUE(pumpUntil([&] { return !f.adaptive.runner.held.empty(); }, "the first settling request"));
  }
  // Answers the parked requests with an edit that turns "teh" into "the". The 7 is the length of
  // "teh one" and of "teh two" in UTF-16 units, so the reply fits either field. Hold is released
  // first: follow-up requests then go to the script and cannot join the list while the loop walks
  // over it.
  void answerHeld() {
    f.adaptive.runner.hold = false;
    for (auto& held : f.adaptive.runner.held) held->success(testing::reply(7, {{0, 3, "the"}}));
    f.adaptive.runner.held.clear();
  }
  // Leaves out the text of the first field, because one of the interruptions types into it;
  // callers compare that text themselves.
  void expectUntouched() {
    EXPECT_EQ(f.page.two.text(), "teh two");
    EXPECT_TRUE(f.page.secondChanges.empty());
    EXPECT_TRUE(f.page.firstChanges.empty());
  }

  HostFixture f{/*reduceMotion=*/true};
};

TEST_F(FinishWriting, OutsideAHostTheAnswerIsTrueAndNothingChanges) {
  // This page is never added to the host. The fixture's runner serves just to show that no request
  // was made on its behalf.
  testing::WritingPage alone;
  alone.two.setText("teh two");
  const std::size_t asked = f.adaptive.runner.requests.size();
  std::optional<bool> answer;
  platform::spawn(keepInto(DiroWendrilHost::finishWriting(alone, {&alone.two}), answer), "Finishing alone");
  ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }, "the answer"));
  EXPECT_TRUE(*answer);
  EXPECT_EQ(alone.two.text(), "teh two");
  EXPECT_EQ(f.adaptive.runner.requests.size(), asked);
}

TEST_F(FinishWriting, SettledFieldsAreWrittenTogetherAndEachCallbackHearsOnce) {
  // Each text is left alone on its first ask (more work pending) and corrected on the second.
  std::map<std::string, int> asks;
  // Overwritten each time the second text is asked about, so it ends up with the state at the last
  // such request. Had the first field been written as soon as it settled, this could read "the
  // one".
  std::string firstWhenSecondAsked;
  f.adaptive.runner.script = [&](const testing::WendrilRequest& request) {
    if (request.text == "teh two") firstWhenSecondAsked = f.page.one.text();
    const std::u16string units = toUtf16(request.text);
    const int ask = ++asks[request.text];
    // For "teh one", ask 1 returns no edits and a true flag for pending work, and ask 2 returns
    // the edit 0 to 3 with the flag false. Counting is per text, so a corrected text would start
    // again at ask 1.
    return engine::MethodResponse::success(testing::reply(
        static_cast<std::int64_t>(units.size()), ask == 2 ? testing::fixTeh(units) : std::vector<testing::ScriptedEdit>{},
        engine::EncodableValue(ask == 1)));
  };
  std::optional<bool> answer;
  start(answer);
  ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }, "the answer"));
  EXPECT_TRUE(*answer);
  EXPECT_EQ(f.page.one.text(), "the one");
  EXPECT_EQ(f.page.two.text(), "the two");
  EXPECT_EQ(f.page.first.entry().get_text(), "the one");
  EXPECT_EQ(firstWhenSecondAsked, "teh one") << "nothing is written before every field settled";
  EXPECT_EQ(f.page.firstChanges, std::vector<std::string>{"the one"});
  EXPECT_EQ(f.page.secondChanges, std::vector<std::string>{"the two"});
  EXPECT_FALSE(f.host.finishing());
}

// The three skipped fields are obscured, numeric and read-only. Their texts all contain "teh", so
// a correction that slipped through would show.
TEST_F(FinishWriting, FieldsCorrectionLeavesAloneAreSkippedAndStillCountAsFinished) {
  std::optional<bool> answer;
  platform::spawn(keepInto(DiroWendrilHost::finishWriting(
                               f.page, {&f.page.secret, &f.page.digits, &f.page.shownText, &f.page.two}),
                           answer),
                  "Finishing with skipped fields");
  ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }, "the answer"));
  EXPECT_TRUE(*answer);
  EXPECT_EQ(f.page.secret.text(), "my teh secret");
  EXPECT_EQ(f.page.digits.text(), "teh 42");
  EXPECT_EQ(f.page.shownText.text(), "teh shown");
  EXPECT_EQ(f.page.two.text(), "the two");
  EXPECT_FALSE(f.askedContaining("shown"));
}

// A named action to run between the first request of a finish and its answer.
struct Interruption {
  const char* name;
  std::function<void(HostFixture&)> act;
};

TEST_F(FinishWriting, ChangesWhileSettlingLeaveEveryFieldAsItWas) {
  const Interruption interruptions[] = {
      {"typing", [](HostFixture& h) { diro::testing::typeInto(h.page.first, "x"); }},
      {"a route push", [](HostFixture& h) { h.adaptive.presence.invalidateSurface(); }},
      {"leaving the foreground",
       [](HostFixture& h) { diro::testing::reportWindowState(h.window.window(), GDK_WINDOW_STATE_ICONIFIED); }},
  };
  for (const Interruption& interruption : interruptions) {
    SCOPED_TRACE(interruption.name);
    // The rounds share one fixture, so each first undoes what the last may have left: typed text,
    // recorded changes and a window out of the foreground.
    f.page.one.setText("teh one");
    f.page.firstChanges.clear();
    diro::testing::reportWindowState(f.window.window(), GDK_WINDOW_STATE_FOCUSED);
    pump();
    std::optional<bool> answer;
    holdFirstRequest(answer);
    const std::string firstBefore = f.page.one.text();
    interruption.act(f);
    // Typing changes the first field legitimately, so the text after the action is the baseline,
    // and the changes it recorded are dropped before the late answer comes in.
    const std::string firstAfterAct = f.page.one.text();
    f.page.firstChanges.clear();
    // The answer still proposes "the" for the old text; it must be thrown away although it arrives
    // intact.
    answerHeld();
    ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }, "the answer"));
    EXPECT_FALSE(*answer);
    EXPECT_EQ(f.page.one.text(), firstAfterAct);
    EXPECT_EQ(firstBefore, "teh one");
    expectUntouched();
    EXPECT_FALSE(f.host.finishing());
  }
}

TEST_F(FinishWriting, AnEmptyListIsFinishedAndStillEndsThePassesUnderWay) {
  // A pass of the focused field over `text` and a space, held at its request; answered, it
  // corrects the field's first word.
  auto holdAPass = [&](const char* text) {
    f.page.one.setText(text);
    f.adaptive.runner.hold = true;
    // The space makes the host start a pass of the focused field 16 ms later, hence the clock step
    // that follows.
    diro::testing::typeInto(f.page.first, " ");
    f.advance(milliseconds(16));
    ASSERT_TRUE(pumpUntil([&] { return !f.adaptive.runner.held.empty(); }, "the held pass"));
  };
  auto answerThePass = [&] {
    f.adaptive.runner.hold = false;
    auto held = std::move(f.adaptive.runner.held.front());
    f.adaptive.runner.held.clear();
    // 8 is the length of "teh one " and "teh end " with the typed space included.
    held->success(testing::reply(8, {{0, 3, "the"}}));
    f.advance(milliseconds(100));
  };
  // A control run: it proves that this reply is written when no finish comes between, so the
  // unchanged text at the end can be put down to the finish.
  holdAPass("teh one");
  answerThePass();
  ASSERT_EQ(f.page.one.text(), "the one ") << "a pass left alone writes its answer";

  holdAPass("teh end");
  std::optional<bool> answer;
  // The runner is still holding at this point, so the finish has to answer without any reply from
  // the engine.
  platform::spawn(keepInto(DiroWendrilHost::finishWriting(f.page, {}), answer), "Finishing nothing");
  ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }, "the answer"));
  EXPECT_TRUE(*answer);
  EXPECT_FALSE(f.host.finishing());
  answerThePass();
  EXPECT_EQ(f.page.one.text(), "teh end ") << "the pass that began before the finish writes nothing";
}

TEST_F(FinishWriting, AFieldBeingComposedIsNotFinished) {
  diro::testing::typeInto(f.page.second, "");
  const std::size_t asked = f.adaptive.runner.requests.size();
  std::optional<bool> answer;
  std::string whileComposing;
  diro::testing::composeInto(f.window.window(), U'\u00e9', [&] {
    whileComposing = f.page.two.text();
    // A failed assertion inside the lambda leaves just the lambda, which is why the answer is
    // checked again below before it is dereferenced.
    ASSERT_TRUE(f.page.two.value().isComposing());
    // The composing field comes first and an ordinary one second, to show that one unfinished
    // field holds back the whole list.
    platform::spawn(keepInto(DiroWendrilHost::finishWriting(f.page, {&f.page.two, &f.page.one}), answer),
                    "Finishing while composing");
    ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }, "the answer"));
  });
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(*answer);
  EXPECT_EQ(f.page.one.text(), "teh one") << "nothing is written, not even to the other field";
  EXPECT_NE(whileComposing.find("teh two"), std::string::npos);
  std::string typed = f.page.two.text();
  const std::size_t composed = typed.find("\u00e9");
  ASSERT_NE(composed, std::string::npos) << "the composed character is the user's";
  // The character takes two bytes in UTF-8, so erasing two bytes removes exactly it.
  EXPECT_EQ(typed.erase(composed, 2), "teh two") << "and nothing else changed";
  EXPECT_EQ(f.adaptive.runner.requests.size(), asked) << "a composing field is never settled";
  EXPECT_FALSE(f.host.finishing());
}

TEST_F(FinishWriting, ARemovedFieldOrASecondFinishAnswersFalse) {
  std::optional<bool> first;
  holdFirstRequest(first);
  std::optional<bool> second;
  // The runner is still holding the first call's request, so this refusal cannot depend on an
  // engine answer.
  start(second);
  ASSERT_TRUE(pumpUntil([&] { return second.has_value(); }, "the second answer"));
  EXPECT_FALSE(*second);
  answerHeld();
  ASSERT_TRUE(pumpUntil([&] { return first.has_value(); }, "the first answer"));
  EXPECT_TRUE(*first) << "the second call did not disturb the first";

  // The first finish corrected both fields, so the misspellings are put back before the next case.
  f.page.one.setText("teh one");
  f.page.two.setText("teh two");
  f.page.firstChanges.clear();
  f.page.secondChanges.clear();
  // Its controller lives on in the page and is still listed in the call, but no field on the page
  // shows it now.
  f.page.remove(f.page.second);
  std::optional<bool> removed;
  start(removed);
  ASSERT_TRUE(pumpUntil([&] { return removed.has_value(); }, "the answer without a field"));
  EXPECT_FALSE(*removed);
  EXPECT_EQ(f.page.one.text(), "teh one");
  expectUntouched();
}

}  // namespace
}  // namespace diro::correction
