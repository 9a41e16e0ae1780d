/*
 * The document engine is tested here on top of the adaptive engine and its scripted runner. A long
 * text is cut into chunks of at most 2048 units, each chunk is sent as a request of its own, and
 * the edits that come back are moved to their offsets in the whole document. The recorded requests
 * show where the cuts fall and which parts were held back. Other cases cover a document that
 * changes midway, capitals at chunk starts, and finalizing, which asks again while the runner
 * reports pending work.
 */
#include <gtest/gtest.h>

#include <diro/correction/wendril_document_engine.h>

#include <diro/correction/testing/adaptive_fixture.h>

namespace diro::correction {
namespace {

using platform::runUntilComplete;
using testing::AdaptiveFixture;
using testing::offsetOf;
using testing::proposing;
using testing::ScriptedEdit;

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Builds a new document engine for each call over the fixture's adaptive engine, so nothing
// carries over between calls except what the fixture holds. `isCurrent` is the question whether
// the text is still the one being corrected; by default it stays true.
DiroWendrilResult correctDocument(AdaptiveFixture& f, const std::string& text, std::function<bool()> isCurrent = [] { return true; },
                                  DiroWendrilContext context = {}) {
  DiroWendrilDocumentEngine document(f.engine, std::move(isCurrent));
  return runUntilComplete(document.correct(text, std::move(context)));
}

std::vector<std::size_t> requestLengths(const AdaptiveFixture& f) {
  std::vector<std::size_t> lengths;
  for (const auto& request : f.runner.requests) lengths.push_back(toUtf16(request.text).size());
  return lengths;
}

// Proposes "the" for the first "teh" of every chunk.
std::vector<ScriptedEdit> fixTeh(const std::u16string& text) {
  // The offset counts from the start of the chunk, not of the document, so the tests also prove
  // the shift back.
  const auto at = offsetOf(text, "teh");
  if (at < 0) return {};
  return {{at, at + 3, "the"}};
}

TEST(DocumentEngineTest, ProseIsCutAfterTheLastBlankBeforeEachMark) {
  AdaptiveFixture f;
  f.runner.script = proposing(&fixTeh);
  const std::string text = "teh " + repeated("word ", 999) + "w";  // 5000 units
  const DiroWendrilResult result = correctDocument(f, text);
  // The blanks lie at 3, 8, 13 and so on. The last one before 2048 is at 2043, so the first chunk
  // has 2044 units; the next mark is 4092 and the cut falls at 4089, 2045 units on; 911 remain.
  EXPECT_EQ(requestLengths(f), (std::vector<std::size_t>{2044, 2045, 911}));
  EXPECT_EQ(result, DiroWendrilResult(5000, {{0, 3, "the"}}, false, true));

  AdaptiveFixture empty;
  EXPECT_EQ(correctDocument(empty, ""), DiroWendrilResult::unchanged(0));
  EXPECT_TRUE(empty.runner.requests.empty());
}

TEST(DocumentEngineTest, ALongRunWithoutBlanksAndProtectedRangesAreNeverSent) {
  AdaptiveFixture f;
  f.runner.script = proposing(&fixTeh);
  const std::string run = repeated("ab", 1500);
  const std::string text = "teh " + repeated("word ", 199) + run + " teh end";
  const DiroWendrilResult result = correctDocument(f, text);
  // The first 999 units go out as one chunk. The run of 3000 units and the blank after it are
  // skipped, leaving the 7 units of "teh end", which start at 4000.
  EXPECT_EQ(requestLengths(f), (std::vector<std::size_t>{999, 7}));
  EXPECT_EQ(result.edits(), (std::vector<DiroWendrilEdit>{{0, 3, "the"}, {4000, 4003, "the"}}));

  // An address in the middle: never sent; insertions touching its ends are dropped.
  AdaptiveFixture g;
  g.runner.script = proposing([](const std::u16string& chunk) {
    std::vector<ScriptedEdit> edits = fixTeh(chunk);
    edits.insert(edits.begin(), {0, 0, ","});
    edits.push_back({static_cast<std::int64_t>(chunk.size()), static_cast<std::int64_t>(chunk.size()), ","});
    return edits;
  });
  const std::string withAddress = "I saw teh cat https://example.com/page and teh dog";
  const DiroWendrilResult kept = correctDocument(g, withAddress);
  for (const auto& request : g.runner.requests) EXPECT_EQ(request.text.find("example"), std::string::npos);
  // The address covers 14 to 38. Commas were proposed at both ends of both chunks, but only those
  // at 0 and 50, the ends of the document, remain; the two facing the address are gone.
  EXPECT_EQ(kept.edits(), (std::vector<DiroWendrilEdit>{{0, 0, ","}, {6, 9, "the"}, {43, 46, "the"}, {50, 50, ","}}));
}

TEST(DocumentEngineTest, AChangeDuringTheThirdChunkGivesTheUnchangedResult) {
  AdaptiveFixture f;
  bool changed = false;
  f.runner.script = [&](const testing::WendrilRequest& request) {
    // The request being answered is already in the list, so this turns true while the third answer
    // is still on its way.
    if (f.runner.requests.size() == 3) changed = true;
    return proposing(&fixTeh)(request);
  };
  const std::string text = repeated("teh word ", 1000);
  // The sound edits of the first two chunks are given up as well, since their offsets belong to a
  // text that is no longer current. No fourth request is sent, although most of the 9000 units are
  // left.
  EXPECT_EQ(correctDocument(f, text, [&] { return !changed; }), DiroWendrilResult::unchanged(9000));
  EXPECT_EQ(f.runner.requests.size(), 3u);
}

TEST(DocumentEngineTest, AChunkStartingMidSentenceKeepsItsLowerCase) {
  struct Case {
    const char* name;
    std::string before;  // ends at the chunk boundary
    std::string chunk;
    std::string replacement;
    std::string expected;
  };
  const std::string words = repeated("word ", 409);  // 2045 units: the next chunk starts here
  // 2047 units, so that the blank after a one-letter word lies past the 2048 mark.
  const std::string longer = repeated("word ", 408) + "wordss ";
  // An upper-case first letter is kept after a full stop and for the pronoun, and is undone
  // elsewhere, because the runner sees a chunk's start as the start of a sentence. One-letter
  // words need `longer`: after 2045 units, "i " would still fit before the mark and the chunk
  // would begin at "went".
  const std::vector<Case> cases = {
      {"mid-sentence", words, "then we go", "Then", "then"},
      {"after a full stop", repeated("word ", 408) + "word. ", "then we go", "Then", "Then"},
      {"the pronoun", longer, "i went", "I", "I"},
      {"the pronoun with an apostrophe", longer, "im here", "I'm", "I'm"},
      {"another one-letter word", longer, "a cat", "A", "a"},
  };
  for (const Case& c : cases) {
    AdaptiveFixture f;
    f.runner.script = proposing([&](const std::u16string& chunk) {
      // The leading chunk gets no edits, so the single edit checked below must come from the
      // second chunk.
      if (chunk != toUtf16(c.chunk)) return std::vector<ScriptedEdit>{};
      return std::vector<ScriptedEdit>{{0, static_cast<std::int64_t>(c.chunk.find(' ')), c.replacement}};
    });
    const DiroWendrilResult result = correctDocument(f, c.before + c.chunk);
    ASSERT_EQ(result.edits().size(), 1u) << c.name;
    EXPECT_EQ(result.edits().front().replacement, c.expected) << c.name;
  }
}

// Gives the message of the raised error, or an empty text if the correction went through, so one
// comparison covers both the raising and the wording.
std::string finalizingError(AdaptiveFixture& f, const std::string& text) {
  try {
    correctDocument(f, text, [] { return true; }, DiroWendrilContext{.finalizing = true});
  } catch (const StateError& error) {
    return error.what();
  }
  return "";
}

TEST(DocumentEngineTest, FinalizingAsksAgainWhileWorkIsPending) {
  const std::string text = repeated("teh word ", 300);  // two chunks
  {
    AdaptiveFixture f;
    f.runner.script = proposing(&fixTeh, /*pending=*/true);
    EXPECT_EQ(finalizingError(f, text), "Correction did not settle.");
    // The runner reports pending work without end, so the engine stops after 64 requests rather
    // than looping forever.
    EXPECT_EQ(f.runner.requests.size(), 64u);
  }
  {
    AdaptiveFixture f;
    f.runner.script = [&f](const testing::WendrilRequest& request) {
      // The first answer promises more work and the following ones fail. When finalizing, that
      // raises an error instead of passing on a half-finished correction.
      if (f.runner.requests.size() == 1) return proposing(&fixTeh, true)(request);
      return engine::MethodResponse::notImplemented();
    };
    EXPECT_EQ(finalizingError(f, text), "Pending correction is unavailable.");
  }
  {
    // Settled after two answers for the first chunk; the second chunk has none pending.
    AdaptiveFixture f;
    f.runner.script = [&f](const testing::WendrilRequest& request) {
      return proposing(&fixTeh, f.runner.requests.size() == 1)(request);
    };
    const DiroWendrilResult result =
        correctDocument(f, text, [] { return true; }, DiroWendrilContext{.finalizing = true});
    EXPECT_EQ(f.runner.requests.size(), 3u);
    EXPECT_TRUE(result.valid());
    EXPECT_FALSE(result.hasPendingWork());
    // One edit per chunk, because the script fixes only the first "teh" it sees. The first chunk
    // was answered twice, yet its edit is counted once.
    EXPECT_EQ(result.edits().size(), 2u);
  }
}

}  // namespace
}  // namespace diro::correction
