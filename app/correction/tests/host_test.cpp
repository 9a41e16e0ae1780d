/*
 * Follows corrections from typed or assigned text through the host's passes and the scripted
 * runner back into controllers, entries and change callbacks. Time stands still until a test calls
 * advance: a typed space leads to a pass 16 ms later, while text without one waits for a scan,
 * which comes once a second. Engine answers arrive through the main loop, so tests move the clock
 * first and then pump until the expected text appears.
 */
#include <gtest/gtest.h>

#include <diro/platform/json.h>

#include <fstream>
#include <sstream>

#include "host_fixture.h"

namespace diro::correction {
namespace {

using diro::testing::pump;
using diro::testing::pumpUntil;
using diro::testing::typeInto;
using platform::TextSelection;
using std::chrono::milliseconds;
using testing::HostFixture;

// Leaves showing the window to each test, because some need text in a field before the first scan
// and others must type into a visible one.
class CorrectionHost : public ::testing::Test {
 protected:
  HostFixture f{/*reduceMotion=*/true};
};

TEST_F(CorrectionHost, TypingIsCorrectedAtTheSpaceWhileLettersWaitForIdle) {
  f.show();
  typeInto(f.page.first, "I saw teh");
  // Far more than the 16 ms that follow a space, yet well short of the first scan.
  f.advance(milliseconds(100));
  EXPECT_FALSE(f.asked("I saw teh")) << "letters alone ask nothing";
  typeInto(f.page.first, " ");
  EXPECT_FALSE(f.asked("I saw teh ")) << "the pass waits 16 ms after the space";
  f.advance(milliseconds(16));
  ASSERT_TRUE(pumpUntil([&] { return f.page.one.text() == "I saw the "; }, "the correction after the space"));
  // The corrected text is 10 units long, so the caret stays behind the typed space.
  EXPECT_EQ(f.page.one.selection(), TextSelection::collapsed(10));
  EXPECT_EQ(f.page.first.entry().get_text(), "I saw the ");
  EXPECT_EQ(f.page.firstChanges.back(), "I saw the ");
}

TEST_F(CorrectionHost, AnIdleFocusedFieldIsCorrectedAtTheFirstScanAfter800Ms) {
  f.show();
  typeInto(f.page.first, "I saw teh");
  f.advance(milliseconds(1000));  // the scan sees the new text
  // The idle time runs from the scan that first sees the text, not from the last key. That scan
  // comes at 1000 ms and merely notes the text; the next, at 2000 ms, finds it unchanged for more
  // than 800 ms.
  EXPECT_FALSE(f.asked("I saw teh"));
  f.advance(milliseconds(1000));
  ASSERT_TRUE(pumpUntil([&] { return f.page.one.text() == "I saw the"; }, "the idle correction"));
}

TEST_F(CorrectionHost, OtherFieldsAreCorrectedByTheScanWithoutGainingACaretAndSecretsAreNeverOffered) {
  f.page.two.setText("I saw teh");
  f.page.noteText.setText("teh notes");
  f.show();
  f.advance(milliseconds(2000), milliseconds(100));
  ASSERT_TRUE(pumpUntil([&] { return f.page.two.text() == "I saw the"; }, "the scan's correction"));
  ASSERT_TRUE(pumpUntil([&] { return f.page.noteText.text() == "the notes"; }, "the text view's correction"));
  // The field was never focused and had no valid selection; writing the correction must not give
  // it one.
  EXPECT_FALSE(f.page.two.selection().isValid());
  EXPECT_FALSE(f.page.second.hasFocus());
  EXPECT_EQ(f.page.secondChanges, std::vector<std::string>{"I saw the"});
  EXPECT_FALSE(f.askedContaining("secret"));
  EXPECT_FALSE(f.askedContaining("42"));
  EXPECT_FALSE(f.askedContaining("shown")) << "read-only";
}

TEST_F(CorrectionHost, AnEditDuringAPassDiscardsItsAnswer) {
  f.show();
  f.adaptive.runner.hold = true;
  typeInto(f.page.first, "teh ");
  f.advance(milliseconds(16));
  ASSERT_TRUE(pumpUntil([&] { return !f.adaptive.runner.held.empty(); }, "the held request"));
  // Changes the text after the request left with "teh ". Applying the stale edit would give "the
  // x".
  typeInto(f.page.first, "x");
  auto held = std::move(f.adaptive.runner.held.front());
  f.adaptive.runner.held.clear();
  held->success(testing::reply(4, {{0, 3, "the"}}));
  f.advance(milliseconds(100));
  EXPECT_EQ(f.page.one.text(), "teh x");
}

TEST_F(CorrectionHost, PassesAskedForDuringARunningPassRunOnceAfterIt) {
  f.show();
  f.adaptive.runner.hold = true;
  typeInto(f.page.first, "teh ");
  f.advance(milliseconds(16));
  ASSERT_TRUE(pumpUntil([&] { return f.adaptive.runner.held.size() == 1; }, "the first request"));
  // Two scans come while the first pass waits (within the channel's 2 s); each asks for a
  // focused pass.
  f.advance(milliseconds(1988), milliseconds(4));
  // 16 + 1988 ms puts the clock at 2004 ms, past the scans at 1000 and 2000 ms, and still no
  // second request runs beside the first.
  EXPECT_EQ(f.adaptive.runner.held.size(), 1u);
  f.adaptive.runner.hold = false;
  auto held = std::move(f.adaptive.runner.held.front());
  f.adaptive.runner.held.clear();
  // Counted before the answer is delivered, since the answer is what sets off the rerun.
  const std::size_t before = f.adaptive.runner.requests.size();
  // An empty reply, so "the " can come just from the rerun, which the script answers.
  held->success(testing::reply(4, {}));
  ASSERT_TRUE(pumpUntil([&] { return f.page.one.text() == "the "; }, "the rerun's correction"));
  f.advance(milliseconds(50));
  EXPECT_EQ(f.adaptive.runner.requests.size(), before + 1) << "exactly one further pass";
}

TEST_F(CorrectionHost, AnUndoOfAHostCorrectionIsReportedAsARevert) {
  f.show();
  typeInto(f.page.first, "I saw teh ");
  f.advance(milliseconds(16));
  ASSERT_TRUE(pumpUntil([&] { return f.page.one.text() == "I saw the "; }, "the correction"));
  // Puts back the old text and caret in one step, as an undo would.
  f.page.one.setValue({"I saw teh ", TextSelection::collapsed(10), {}});
  const std::filesystem::path file = f.adaptive.defaultFile();
  // Reads the file afresh at each poll; while it does not exist the text is empty and the wait
  // goes on. The quotes in the search match "teh" as a whole JSON string, not as part of a longer
  // word.
  auto reverted = [&] {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str().find("\"teh\"") != std::string::npos;
  };
  ASSERT_TRUE(pumpUntil(reverted, "the reverted word in the profile"));
  // The same correction is not written again over the writer's choice.
  f.advance(milliseconds(16));
  f.advance(milliseconds(100));
  EXPECT_EQ(f.page.one.text(), "I saw teh ");
}

TEST_F(CorrectionHost, ACorrectionThatWouldBringBackAnEarlierTextIsRefused) {
  // An engine that flips between two spellings.
  f.adaptive.runner.script = testing::proposing([](const std::u16string& text) {
    // "colour me" becomes "color me", for which the script then proposes "colour me" again;
    // without a memory of earlier texts the field would flip for ever.
    if (text.starts_with(u"colour")) return std::vector<testing::ScriptedEdit>{{0, 6, "color"}};
    if (text.starts_with(u"color")) return std::vector<testing::ScriptedEdit>{{0, 5, "colour"}};
    return std::vector<testing::ScriptedEdit>{};
  });
  f.show();
  f.page.two.setText("colour me");
  f.advance(milliseconds(1000), milliseconds(100));
  ASSERT_TRUE(pumpUntil([&] { return f.page.two.text() == "color me"; }, "the first correction"));
  f.advance(milliseconds(3000), milliseconds(100));
  // Shows that the engine was asked about the corrected text, so the unchanged field means a
  // refused proposal and not a missing pass.
  EXPECT_TRUE(f.asked("color me"));
  EXPECT_EQ(f.page.two.text(), "color me");
  EXPECT_EQ(f.page.secondChanges, std::vector<std::string>{"color me"});
  // A change by other means forgets the earlier texts.
  f.page.two.setText("colour you");
  f.advance(milliseconds(2000), milliseconds(100));
  ASSERT_TRUE(pumpUntil([&] { return f.page.two.text() == "color you"; }, "the correction after the change"));
}

}  // namespace
}  // namespace diro::correction
