// The Vizudavar passage helper's client against a stand-in helper process: the line protocol,
// which replies close the context and which only fail one select, the turn queue and the
// time-out with its late reply.

#include "conqueror_helper_fixture.h"
#include "task_watch.h"

#include <diro/accounts/ostrel_conqueror_context.h>
#include <diro/accounts/ostrel_errors.h>
#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>

#include <gtest/gtest.h>

#include <csignal>

namespace diro::accounts::testing {
namespace {

using namespace std::chrono_literals;
using platform::ChildProcess;
using platform::ChildProcessOptions;
using platform::Task;

class ConquerorContextTest : public ::testing::Test {
 protected:
  // The home callback captures this and is asked for the path later, so the fixture must outlive
  // each context made here.
  std::unique_ptr<DiroOstrelConquerorContext> makeContext() {
    return std::make_unique<DiroOstrelConquerorContext>(DiroOstrelConquerorContext::Dependencies{
        .home = [this] { return std::optional<std::string>(helper_.home()); }, .clock = &clock_});
  }

  OstrelConquerorEvidence select(const std::string& question) {
    return platform::runUntilComplete(context_->select(question));
  }

  // The failure's text; "" when the select succeeded.
  std::string failureOf(const std::string& question) {
    // A catch of std::exception covers StateError, FormatError and time-outs alike, so callers
    // tell failures apart by their text alone.
    try {
      select(question);
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }

  platform::ManualClock clock_;
  ConquerorHelperHome helper_;
  // Declared last because its initializer hands out a pointer to clock_ and a callback into
  // helper_. As the last member it is also destroyed first, while both still exist.
  std::unique_ptr<DiroOstrelConquerorContext> context_ = makeContext();
};

TEST_F(ConquerorContextTest, KeepsOneHelperAndNumbersItsRequestsFromOne) {
  OstrelConquerorEvidence first = select("passages:2");
  EXPECT_EQ(first.corpusRevision(), "rev-7");
  ASSERT_EQ(first.passages().size(), 2u);
  EXPECT_EQ(first.passages()[1].bookId(), "book-1");
  EXPECT_EQ(first.passages()[1].text(), "Make thee an ark of gopher wood 1");
  EXPECT_EQ(first.passages()[0].wordEnd(), 5);
  select("passages:1");

  std::vector<platform::Json> requests = helper_.requests();
  ASSERT_EQ(requests.size(), 2u);
  // Comparing the whole object also shows that a request has no further members and that its id is
  // a text, not a number.
  EXPECT_EQ(requests[0]["request"], (platform::Json{{"requestId", "1"}, {"question", "passages:2"}}));
  EXPECT_EQ(requests[1]["request"]["requestId"], "2");
  // Equal process ids show that one process served both selects.
  EXPECT_EQ(requests[0]["pid"], requests[1]["pid"]);
  EXPECT_EQ(requests[0]["pythonpath"], (helper_.root() / "runtime").string());
  EXPECT_EQ(requests[0]["manifest"], (helper_.root() / "CONQUEROR_INDEX.json").string());
}

TEST_F(ConquerorContextTest, RepliesThatFailOnlyTheirSelectLeaveTheHelperRunning) {
  struct Case {
    const char* question;
    const char* failure;  // "" for accepted
  };
  // The word span is end minus start: 1011 - 10 = 1001 is still accepted, 1012 - 10 = 1002 is not,
  // and 10 to 10 is an empty span. The passage count may reach 20.
  const Case cases[] = {
      {"bounds:10:1011", ""},
      {"bounds:10:1012", "Invalid Vizudavar passage bounds."},
      {"bounds:10:10", "Invalid Vizudavar passage bounds."},
      {"bounds:-1:5", "Invalid Vizudavar passage bounds."},
      {"passages:20", ""},
      {"passages:21", "Invalid Vizudavar evidence."},
      {"revision:", "Invalid Vizudavar evidence."},
      {"shape:text-passage", "Invalid Vizudavar passage."},
      {"shape:not-json", "The Vizudavar context reply is not valid JSON."},
  };
  for (const Case& c : cases) {
    const std::string failure = failureOf(c.question);
    if (std::string(c.failure).empty()) {
      EXPECT_EQ(failure, "") << c.question;
    } else {
      // Only part of the text has to match here, so a failure may carry more detail around the
      // expected sentence.
      EXPECT_NE(failure.find(c.failure), std::string::npos) << c.question << ": " << failure;
    }
    EXPECT_FALSE(context_->isClosed()) << c.question;
  }
  EXPECT_EQ(select("passages:1").passages().size(), 1u);
  std::vector<platform::Json> requests = helper_.requests();
  // The first and last logged requests come from the same process, so none of the refused replies
  // made the context start a new helper.
  EXPECT_EQ(requests.front()["pid"], requests.back()["pid"]);
}

TEST_F(ConquerorContextTest, RepliesForAnotherQuestionOrOfAnotherShapeCloseTheContext) {
  struct Case {
    const char* question;
    const char* failure;
  };
  // Each of these questions is request "2" of its context, so "id:previous" answers with "1". That
  // request was already answered, which makes its id a mismatch, unlike the late reply to a
  // request that timed out.
  const Case cases[] = {
      {"id:999", "Invalid Vizudavar context."},
      {"id:previous", "Invalid Vizudavar context."},
      {"protocol:conqueror.context.v2", "Invalid Vizudavar context."},
      {"shape:array", "Invalid Vizudavar context."},
      {"shape:no-passages", "Invalid Vizudavar context."},
      {"exit", "Vizudavar context ended."},
  };
  for (const Case& c : cases) {
    // A closed context refuses further selects, so each case needs a new one, whose request ids
    // start from "1" again.
    context_ = makeContext();
    select("passages:1");  // gives "id:previous" a previous request
    EXPECT_EQ(failureOf(c.question), c.failure) << c.question;
    EXPECT_TRUE(context_->isClosed()) << c.question;
    EXPECT_EQ(failureOf("passages:1"), "Vizudavar context is unavailable.") << c.question;
  }
}

TEST_F(ConquerorContextTest, RefusesBlankAndLongQuestionsWithoutStartingTheHelper) {
  // A refused question gives the same sentence as a closed context. Only isClosed() tells the two
  // apart, which is why it is checked at the end.
  EXPECT_EQ(failureOf(std::string(4001, 'a')), "Vizudavar context is unavailable.");
  EXPECT_EQ(failureOf(" \t\n"), "Vizudavar context is unavailable.");
  // The list is also empty when there is no log at all, since requests() then reads no lines.
  EXPECT_TRUE(helper_.requests().empty());
  EXPECT_FALSE(context_->isClosed());

  // 4,000 characters are sent as they are (the stand-in answers its default for them).
  const std::string longest = std::string(3999, 'a') + "é";  // 4,000 characters, 4,001 bytes
  // A limit counted in bytes would refuse this question, because "é" takes two bytes in UTF-8.
  select(longest);
  EXPECT_EQ(helper_.requests().at(0)["request"]["question"], longest);
}

TEST_F(ConquerorContextTest, ConcurrentSelectsTakeTurnsAndBothGetTheirAnswer) {
  // Both selects are issued before the first is waited for. They ask for different passage counts,
  // so a swapped answer would show.
  auto first = watchTask(context_->select("passages:1"));
  auto second = watchTask(context_->select("passages:3"));
  ASSERT_TRUE(finishes(first));
  ASSERT_TRUE(finishes(second));
  ASSERT_TRUE(first->value) << first->error;
  ASSERT_TRUE(second->value) << second->error;
  EXPECT_EQ(first->value->passages().size(), 1u);
  EXPECT_EQ(second->value->passages().size(), 3u);
  std::vector<platform::Json> requests = helper_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1]["request"]["question"], "passages:3");
  EXPECT_EQ(requests[1]["request"]["requestId"], "2");
}

TEST_F(ConquerorContextTest, ALateReplyAfterATimeOutIsSkippedAndTheContextStaysOpen) {
  auto held = watchTask(context_->select("hold"));
  // The clock may move only once the helper has the request. Otherwise the time-out could end the
  // select before anything was sent, and there would be no late reply.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return helper_.requests().size() == 1; }, 10s));
  settle();
  // The two advances enclose the limit: at 59 seconds the select still waits, at 60 it fails.
  clock_.advance(59s);
  settle();
  EXPECT_FALSE(held->done);
  clock_.advance(1s);
  ASSERT_TRUE(finishes(held));
  EXPECT_TRUE(failedWith<OstrelTimeoutError>(held->failure)) << held->error;
  EXPECT_FALSE(context_->isClosed());

  // The helper sends the late answer to request 1 before it answers request 2.
  EXPECT_EQ(select("passages:2").passages().size(), 2u);
  // The answer with id "1" came while request "2" was waiting and was passed over. The timed-out
  // request keeps its number, so the next one does not reuse it.
  EXPECT_FALSE(context_->isClosed());
  EXPECT_EQ(helper_.requests().back()["request"]["requestId"], "2");
}

TEST_F(ConquerorContextTest, WithoutAnAbsoluteHomeTheSelectFailsAndTheContextStaysOpen) {
  // One case has no home at all, the other has a path that does not start at the root.
  for (std::optional<std::string> home : {std::optional<std::string>(), std::optional<std::string>("relative")}) {
    DiroOstrelConquerorContext context({.home = [home] { return home; }, .clock = &clock_});
    try {
      platform::runUntilComplete(context.select("passages:1"));
      ADD_FAILURE() << "selected without a home";
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), "Vizudavar library is unavailable.");
    }
    EXPECT_FALSE(context.isClosed());
  }
  // The fixture places its script with installedRoot() too, so only this literal would notice a
  // change of the path.
  EXPECT_EQ(DiroOstrelConquerorContext::installedRoot("/home/ada"),
            "/home/ada/.local/share/diro/judah-library/conqueror");
  try {
    DiroOstrelConquerorContext::installedRoot("home/ada");
    ADD_FAILURE() << "accepted a relative home";
  } catch (const ArgumentError& error) {
    EXPECT_EQ(error.name(), "home");
  }
}

TEST_F(ConquerorContextTest, AHelperThatStartsAfterCloseIsKilledAtOnce) {
  platform::Completer<void> allowStart;
  pid_t started = 0;
  auto starter = DiroOstrelConquerorContext::installedStarter([this] {
    return std::optional<std::string>(helper_.home());
  });
  // The coroutine uses allowStart, starter and started by reference. They are declared before the
  // context and so outlive it.
  auto slowStarter = [&](ChildProcessOptions options) -> Task<std::unique_ptr<ChildProcess>> {
    co_await allowStart;
    std::unique_ptr<ChildProcess> child = co_await starter(std::move(options));
    started = child->pid();
    co_return child;
  };
  DiroOstrelConquerorContext context({.starter = slowStarter, .clock = &clock_});
  auto selecting = watchTask(context.select("passages:1"));
  // Lets the select get as far as the held start, so that close() falls between the request for a
  // process and its arrival.
  settle();
  context.close();
  allowStart.complete();
  ASSERT_TRUE(finishes(selecting));
  EXPECT_EQ(selecting->error, "Vizudavar context is unavailable.");
  // This must stop the test when no process was started: kill() with pid 0 addresses the test's
  // own process group and would succeed.
  ASSERT_NE(started, 0);
  // Signal 0 sends nothing and only asks whether the process exists. A child that ended but was
  // not yet waited for still counts as existing, so this also needs the child to be reaped.
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return ::kill(started, 0) != 0; }, 10s));
  EXPECT_TRUE(helper_.requests().empty());
}

}  // namespace
}  // namespace diro::accounts::testing
