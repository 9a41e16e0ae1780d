/*
 * Drives a notebook, which keeps one draft and a list of notes per owner, against a preference
 * store whose file lies in a temporary directory. Most tasks are run to their end one at a time,
 * while others are started together so that updates overlap and have to queue. The checks read
 * back both the loaded notebook and the raw text stored under the owner's key. Writes can be held
 * or refused on the way, to see how queued updates end and what the store still has afterwards.
 */
#include <diro/wellbeing/glow_notes.h>

#include <diro/testing/file_size_limit.h>

#include <diro/platform/errors.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/held_flush.h>
#include <diro/testing/started_task.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

namespace diro::wellbeing {
namespace {

using namespace std::chrono_literals;
using diro::testing::failureOf;

platform::UtcTime at(const char* utc) { return platform::parseIsoDateTime(utc); }

class GlowNotesTest : public ::testing::Test {
 protected:
  // The getter captures the fixture, so a notebook must not be used after it. The fixed +01:00
  // offset makes the stored local times the same on every machine.
  DiroGlowNotes notesFor(std::string owner) {
    return DiroGlowNotes(std::move(owner), [this]() -> platform::Task<platform::PreferenceStore*> { co_return &store; },
                         platform::DiroLocalTimeZone("+01:00"));
  }
  template <class T>
  T run(platform::Task<T> task) {
    // An error thrown inside the task comes out of this call, which the EXPECT_THROW around load()
    // relies on.
    return platform::runUntilComplete(std::move(task));
  }

  // A failed ASSERT between hold() and release() leaves a write waiting. This body runs before the
  // members are destroyed, so the write can end while the store still exists.
  ~GlowNotesTest() override { writes.release(); }

  diro::testing::TemporaryDirectory dir;
  // Holds the preference file's writes when told (hold(), release()).
  diro::testing::HeldFlush writes;
  // Declared last because its initializer uses dir and writes. Members are destroyed in reverse
  // order, so the store goes before both.
  platform::PreferenceStore store{dir / "preferences.json", writes.flush()};
};

TEST_F(GlowNotesTest, DraftsAndTrimmedNotesAreKeptNewestFirstInLocalTime) {
  DiroGlowNotes notes = notesFor("signed-out");
  EXPECT_EQ(notes.key(), "diro.glow.v1.signed-out");
  EXPECT_EQ(run(notes.load()), DiroGlowNotebook{});
  // Queued together: the note sees the draft's write, and the load waits for both.
  platform::Task<void> draft = notes.saveDraft("  first light ");
  platform::Task<void> first = notes.add("  first light ", at("2026-03-04T08:05:12.345Z"));
  run(std::move(draft));
  run(std::move(first));
  run(notes.saveDraft("second"));
  run(notes.add("second", at("2026-03-05T10:00:00.000001Z")));
  // White space alone trims to nothing and adds no note, hence two notes below and none for 6
  // March.
  run(notes.add(" \n\t", at("2026-03-06T10:00:00Z")));
  const DiroGlowNotebook book = run(notes.load());
  ASSERT_EQ(book.notes.size(), 2u);
  EXPECT_EQ(book.notes[0], (DiroGlowNote{"second", at("2026-03-05T10:00:00.000001Z")}));
  EXPECT_EQ(book.notes[1], (DiroGlowNote{"first light", at("2026-03-04T08:05:12.345Z")}));
  EXPECT_EQ(book.draft, "");
  // The raw text fixes the member order and the local form of the times: 10:00:00.000001Z becomes
  // 11:00:00.000001 at +01:00, without an offset, and 08:05:12.345Z keeps its three decimals as
  // 09:05:12.345.
  EXPECT_EQ(store.getString(notes.key()),
            R"({"draft":"","notes":[{"at":"2026-03-05T11:00:00.000001","text":"second"},)"
            R"({"at":"2026-03-04T09:05:12.345","text":"first light"}]})");
}

TEST_F(GlowNotesTest, AnOwnerOutsideTheUnreservedCharactersIsEncodedInTheKey) {
  EXPECT_EQ(notesFor("a b/c@d").key(), "diro.glow.v1.a%20b%2Fc%40d");
  EXPECT_EQ(notesFor("uid_1.x-y~z").key(), "diro.glow.v1.uid_1.x-y~z");
}

TEST_F(GlowNotesTest, AStoredValueThatIsNoNotebookIsNeitherReadNorOverwritten) {
  const std::vector<std::pair<const char*, std::function<void(platform::PreferenceStore&, const std::string&)>>> cases{
      {"not JSON", [](auto& s, const auto& k) { s.setString(k, "{"); }},
      {"not an object", [](auto& s, const auto& k) { s.setString(k, "[]"); }},
      {"no draft", [](auto& s, const auto& k) { s.setString(k, R"({"notes":[]})"); }},
      {"a number as draft", [](auto& s, const auto& k) { s.setString(k, R"({"draft":1,"notes":[]})"); }},
      {"notes not a list", [](auto& s, const auto& k) { s.setString(k, R"({"draft":"","notes":{}})"); }},
      {"a note without text", [](auto& s, const auto& k) { s.setString(k, R"({"draft":"","notes":[{"at":"2026-03-04T09:05:12.345"}]})"); }},
      {"a bad date", [](auto& s, const auto& k) { s.setString(k, R"({"draft":"","notes":[{"text":"x","at":"yesterday"}]})"); }},
      {"not a text at all", [](auto& s, const auto& k) { s.setInt(k, 5); }},
  };
  for (const auto& [what, spoil] : cases) {
    DiroGlowNotes notes = notesFor("owner");
    spoil(store, notes.key());
    // The placeholder stands in when the store has no text to give, so in the integer case seeing
    // it again below shows that no text replaced the number.
    const std::string before = store.getString(notes.key()).value_or("(an integer)");
    EXPECT_THROW(run(notes.load()), FormatError) << what;
    // Both updates have to fail as well, because writing a new notebook here would destroy the
    // value that could not be read.
    EXPECT_NE(failureOf(notes.saveDraft("draft")), "") << what;
    EXPECT_NE(failureOf(notes.add("note", at("2026-03-04T09:05:12Z"))), "") << what;
    EXPECT_EQ(store.getString(notes.key()).value_or("(an integer)"), before) << what;
  }
}

TEST_F(GlowNotesTest, ARefusedWriteFailsTheUpdateAndTheChainGoesOn) {
  DiroGlowNotes notes = notesFor("owner");
  run(notes.saveDraft("kept"));
  {
    // A disk that takes no more: the preference store keeps what it had and answers false.
    diro::testing::FileSizeLimit full(16);
    // Even with an empty list the notebook's JSON is longer than 16 bytes, so this write cannot
    // fit. The limit ends with the braces, before the next save.
    EXPECT_EQ(failureOf(notes.saveDraft("lost")), "Reflection storage unavailable.");
  }
  EXPECT_EQ(failureOf(notes.saveDraft("next")), "") << "the chain goes on after a failure";
  EXPECT_EQ(run(notes.load()).draft, "next");
}

// The notes go (their page closed) while a draft is being written and a note waits its turn:
// both updates still end, the note is kept, and neither touches the notes that went.
TEST_F(GlowNotesTest, UpdatesQueuedWhenTheNotesGoStillEndAndKeepTheNote) {
  auto notes = std::make_unique<DiroGlowNotes>(notesFor("owner"));
  // Held before either update starts, so that the draft's write is certain to be caught.
  writes.hold();
  diro::testing::StartedTask<void> drafting = diro::testing::startTask(notes->saveDraft("draft"));
  diro::testing::StartedTask<void> adding = diro::testing::startTask(notes->add("kept", at("2026-03-04T09:05:12Z")));
  ASSERT_TRUE(writes.waitForWrites(1)) << "the draft is being written";
  notes.reset();
  writes.release();
  ASSERT_TRUE(drafting.finish() && adding.finish());
  EXPECT_EQ(drafting.failure(), "");
  EXPECT_EQ(adding.failure(), "");
  // A new notebook for the same owner reads the store, so the note must have been written there
  // and not just held by the notebook that is gone.
  EXPECT_EQ(run(notesFor("owner").load()).notes, (std::vector<DiroGlowNote>{{"kept", at("2026-03-04T09:05:12Z")}}));
}

}  // namespace
}  // namespace diro::wellbeing
