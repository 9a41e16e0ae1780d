// The shop passage context against stand-ins of the installed passage script, python3
// scripts written into a temporary HOME where the installed script would be. The main script
// answers each request with the next entry of replies.json beside it (an object gets the
// request's id unless it carries one; "silent" answers nothing; "exit" ends the script) and
// logs its command line, its two variables and every request line to requests.log.

#include "shop_fixtures.h"
#include "task_outcome.h"

#include <diro/platform/child_process.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/shopping/shop_codex_context.h>
#include <diro/shopping/shop_errors.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <fstream>

namespace diro::shopping {
namespace {

using platform::OrderedJson;
using platform::Task;
using testing::contentOf;
using testing::startTask;

// Replies are picked by request index, and the last entry repeats once the list runs out. A plain
// string is printed raw, which is how a test sends a line that isn't JSON. The command line comes
// from /proc because sys.argv leaves out the interpreter and its "-u"; the [:-1] drops the empty
// piece after the final NUL. Each request is flushed to the log before its answer, so a test that
// has the reply can already read the request.
constexpr const char* kScript = R"PY(
import json, os, sys

root = os.path.dirname(os.path.abspath(__file__))
log = open(os.path.join(root, "requests.log"), "a")
command = open("/proc/self/cmdline", "rb").read().decode().split("\0")[:-1]
log.write(json.dumps({"command": command, "pythonpath": os.environ.get("PYTHONPATH"),
                      "manifest": os.environ.get("OSTREL_CONQUEROR_MANIFEST")}) + "\n")
log.flush()
replies = json.load(open(os.path.join(root, "replies.json")))
for index, line in enumerate(sys.stdin):
    log.write(line)
    log.flush()
    reply = replies[min(index, len(replies) - 1)]
    if reply == "exit":
        sys.exit(0)
    if reply == "silent":
        continue
    if not isinstance(reply, dict):
        print(reply if isinstance(reply, str) else json.dumps(reply), flush=True)
        continue
    reply = dict(reply)
    reply.setdefault("requestId", json.loads(line)["requestId"])
    print(json.dumps(reply), flush=True)
)PY";

// Words are separated by single spaces and their digits wrap at ten: words(12) ends in "w9 w0 w1".
std::string words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? " w" : "w") + std::to_string(i % 10);
  return text;
}

// The range is half-open, so a valid passage has wordEnd - wordStart words: four words at 0 to 4,
// or at 10 to 14.
OrderedJson passageJson(const std::string& text, int wordStart, int wordEnd) {
  return OrderedJson{{"bookId", "b1"},       {"title", "Title"},       {"source", "Source"},
                     {"matchedTerm", "oats"}, {"wordStart", wordStart}, {"wordEnd", wordEnd},
                     {"text", text}};
}

// Carries no requestId, so the script fills in that of the request being answered.
OrderedJson replyWith(OrderedJson passages, std::string revision = "rev-3") {
  return OrderedJson{{"protocol", kOstrelShopCodexProtocol},
                     {"corpusRevision", std::move(revision)},
                     {"passages", std::move(passages)}};
}

OrderedJson good() { return replyWith(OrderedJson::array({passageJson("Rolled oats keep well", 0, 4)})); }

class ShopCodexContextTest : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so root is already set. The context exists by
  // then too, but it starts the script only on a select, which lets tests still replace the files.
  ShopCodexContextTest() {
    std::filesystem::create_directories(root);
    std::ofstream(root / "diro_shop_context.py") << kScript;
  }

  // The temporary stream closes at the end of the statement, so the file is complete on return.
  // The script reads it once at startup, so call this before the first select on a context.
  void replies(const OrderedJson& list) { std::ofstream(root / "replies.json") << list.dump(); }

  // The home callback reads the member each time it is called, so a test can change home after the
  // context is made. With an empty starter the context launches the installed script.
  std::unique_ptr<DiroOstrelShopCodexContext> makeContext(
      DiroOstrelShopCodexContext::Starter starter = {}) {
    return std::make_unique<DiroOstrelShopCodexContext>(DiroOstrelShopCodexContext::Dependencies{
        .starter = std::move(starter),
        .home = [this]() -> std::optional<std::string> { return home; },
        .clock = &clock});
  }

  // The sentence `select` failed with, or "".
  std::string failureOf(std::vector<std::string> keywords = {"oats"}) {
    auto outcome = startTask(context->select(std::move(keywords)));
    EXPECT_TRUE(outcome->waitUntilDone());
    return outcome->failure;
  }

  std::vector<OrderedJson> logged() {
    std::vector<OrderedJson> lines;
    std::istringstream log(contentOf(root / "requests.log"));
    for (std::string line; std::getline(log, line);) lines.push_back(OrderedJson::parse(line));
    return lines;
  }

  // Declaration order matters: home and root are derived from this directory, and the context
  // comes last so that it is destroyed before the clock it points to and before the directory is
  // removed.
  diro::testing::TemporaryDirectory temporaryHome{"shop-codex"};
  std::optional<std::string> home = temporaryHome.path().string();
  std::filesystem::path root = temporaryHome / ".local/share/diro/judah-library/conqueror";
  platform::ManualClock clock;
  std::unique_ptr<DiroOstrelShopCodexContext> context = makeContext();
};

TEST_F(ShopCodexContextTest, NumbersRequestsAndClosesOnAReplyForAnotherOne) {
  OrderedJson stale = good();
  // Request 1 has already been answered when this arrives for request 2, so it counts as a
  // mismatch, unlike the late answer to a timed-out request, which is skipped.
  stale["requestId"] = "1";
  replies(OrderedJson::array({good(), stale}));
  auto first = startTask(context->select({" oats ", "Milk"}));
  ASSERT_TRUE(first->waitUntilDone());
  ASSERT_EQ(first->failure, "");
  EXPECT_EQ(first->value->corpusRevision(), "rev-3");
  ASSERT_EQ(first->value->passages().size(), 1u);
  EXPECT_EQ(first->value->passages()[0].text(), "Rolled oats keep well");

  EXPECT_EQ(failureOf(), "Invalid Shop Codex context.");
  EXPECT_TRUE(context->isClosed());
  EXPECT_EQ(failureOf(), kOstrelShopCodexUnavailable);

  const std::vector<OrderedJson> log = logged();
  // One startup line and two requests: the third select failed on the closed context without
  // reaching the script.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0]["command"],
            OrderedJson::array({"/usr/bin/python3", "-u", (root / "diro_shop_context.py").string()}));
  EXPECT_EQ(log[0]["pythonpath"], root.string() + "/runtime:" + root.string());
  EXPECT_EQ(log[0]["manifest"], (root / "CONQUEROR_INDEX.json").string());
  // Comparing the dumped text pins the key order and shows that keywords are sent as given, with
  // the spaces around "oats" kept.
  EXPECT_EQ(log[1].dump(), R"({"requestId":"1","keywords":[" oats ","Milk"]})");
  EXPECT_EQ(log[2]["requestId"], "2");
}

// A single context and script serve all the cases, and each select consumes one reply, so a case
// that sent no request would shift every later pairing.
TEST_F(ShopCodexContextTest, PassageFaultsFailTheRequestAndKeepTheContextOpen) {
  OrderedJson twentyOne = OrderedJson::array();
  for (int i = 0; i < 21; ++i) twentyOne.push_back(passageJson("one", 0, 1));
  // Twelve words against a range of 11 fail on the count, while hyphens and apostrophes don't
  // split words, so the 10 to 14 passage holds four. Ranges of 1001 and 1002 are refused with
  // different messages, so the sizes straddle two separate checks. The good replies in between and
  // at the end show that a refused one does no lasting harm.
  const std::vector<std::pair<OrderedJson, std::string>> cases = {
      {replyWith(OrderedJson::array()), "No matching Shop Codex passages were found."},
      {good(), ""},
      {replyWith(OrderedJson::array({passageJson(words(12), 0, 11)})), "Invalid Shop Codex passage."},
      {replyWith(OrderedJson::array({passageJson("a well-known o'er-grown path", 10, 14)})), ""},
      {replyWith(OrderedJson::array({passageJson(words(1001), 0, 1001)})), "Invalid Shop Codex passage."},
      {replyWith(OrderedJson::array({passageJson(words(1002), 0, 1002)})), "Invalid Vizudavar passage bounds."},
      {replyWith(twentyOne), "Invalid Shop Codex evidence."},
      {replyWith(OrderedJson::array({passageJson("one", 0, 1)}), std::string(129, 'r')),
       "Invalid Shop Codex evidence."},
      {replyWith(OrderedJson::array({"Genesis 6:14"})), "Invalid Shop Codex passage."},
      {"not json", "not json"},
      {good(), ""},
  };
  OrderedJson list = OrderedJson::array();
  for (const auto& [reply, expected] : cases) list.push_back(reply);
  replies(list);
  for (const auto& [reply, expected] : cases) {
    SCOPED_TRACE(reply.dump().substr(0, 80));
    const std::string failure = failureOf();
    // Here "not json" is a marker as well as the reply: the error text for an unparsable line
    // isn't pinned, only that there is one.
    if (expected == "not json") {
      EXPECT_NE(failure, "");
    } else {
      EXPECT_EQ(failure, expected);
    }
    EXPECT_FALSE(context->isClosed());
  }
}

TEST_F(ShopCodexContextTest, RepliesOfAnotherShapeCloseTheContext) {
  // In turn: a list instead of an object, a foreign protocol, no passages key, and a revision that
  // is a number. The script adds the request id to the three objects, so those fail on shape and
  // not on a missing id.
  for (const OrderedJson& reply :
       {OrderedJson(OrderedJson::array({good()})), OrderedJson{{"protocol", "other"}},
        OrderedJson{{"protocol", kOstrelShopCodexProtocol}, {"corpusRevision", "r"}},
        OrderedJson{{"protocol", kOstrelShopCodexProtocol}, {"corpusRevision", 3}, {"passages", OrderedJson::array()}}}) {
    SCOPED_TRACE(reply.dump());
    // Each shape needs a new context because the previous one is closed. The replies can be
    // written afterwards, since the script starts only with the select.
    context = makeContext();
    replies(OrderedJson::array({reply}));
    EXPECT_EQ(failureOf(), "Invalid Shop Codex context.");
    EXPECT_TRUE(context->isClosed());
  }
}

TEST_F(ShopCodexContextTest, AScriptThatEndsClosesTheContext) {
  // This script exits without reading its input, so the first select fails on the ending and the
  // second on the context already being closed.
  std::ofstream(root / "diro_shop_context.py", std::ios::trunc) << "import sys\nsys.exit(0)\n";
  EXPECT_EQ(failureOf(), "Shop Codex context ended.");
  EXPECT_EQ(failureOf(), kOstrelShopCodexUnavailable);

  // One that ends on the second request.
  std::ofstream(root / "diro_shop_context.py", std::ios::trunc) << kScript;
  replies(OrderedJson::array({good(), "exit"}));
  context = makeContext();
  EXPECT_EQ(failureOf(), "");
  EXPECT_EQ(failureOf(), "Shop Codex context ended.");
  EXPECT_TRUE(context->isClosed());
}

// The script holds back its answer to request 1 and prints it just before the answer to request 2.
TEST_F(ShopCodexContextTest, ASilentScriptTimesOutAndItsLateReplyIsSkipped) {
  // The first request gets no answer; the second gets the first's late answer and then its own.
  std::ofstream(root / "diro_shop_context.py", std::ios::trunc) << R"PY(
import json, sys
held = None
for line in sys.stdin:
    request = json.loads(line)
    reply = {"protocol": "shop.codex-context.v1", "requestId": request["requestId"],
             "corpusRevision": "rev-" + request["requestId"],
             "passages": [{"bookId": "b", "title": "t", "source": "s", "matchedTerm": "m",
                           "wordStart": 0, "wordEnd": 1, "text": "oats"}]}
    if held is None and request["requestId"] == "1":
        held = reply
        continue
    if held is not None:
        print(json.dumps(held), flush=True)
        held = None
    print(json.dumps(reply), flush=True)
)PY";
  auto silent = startTask(context->select({"oats"}));
  // Advancing the manual clock before the reply timer exists would expire nothing, so real time is
  // spent here until the script is up and the timer is pending.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return clock.pendingTimers() == 1; },
                                          std::chrono::seconds(20)));
  clock.advance(kOstrelShopCodexReplyWait);
  ASSERT_TRUE(silent->waitUntilDone());
  EXPECT_EQ(silent->failure, "Shop Codex context did not answer in time.");
  EXPECT_FALSE(context->isClosed());

  auto next = startTask(context->select({"oats"}));
  ASSERT_TRUE(next->waitUntilDone());
  ASSERT_EQ(next->failure, "");
  // A revision of "rev-1" would mean that the late answer had been taken for this request's own.
  EXPECT_EQ(next->value->corpusRevision(), "rev-2");
}

TEST_F(ShopCodexContextTest, RefusesKeywordsAndAMissingHomeBeforeStartingAnything) {
  int starts = 0;
  context = makeContext([&](platform::ChildProcessOptions) -> Task<std::unique_ptr<platform::ChildProcess>> {
    ++starts;
    co_return nullptr;
  });
  std::vector<std::string> twentyOne(21, "k");
  // No keywords, 21 keywords, a blank one and one of 81 characters. The blank one is a space plus
  // a no-break space, so trimming ASCII spaces alone wouldn't catch it.
  for (const std::vector<std::string>& keywords :
       {std::vector<std::string>{}, twentyOne, std::vector<std::string>{"oats", " \u00a0"},
        std::vector<std::string>{std::string(81, 'k')}}) {
    EXPECT_EQ(failureOf(keywords), kOstrelShopCodexUnavailable);
  }
  EXPECT_EQ(starts, 0);

  // A home that isn't absolute is refused just like a missing one, which the reset below tests on
  // the same context.
  home = "relative/home";
  context = makeContext();
  EXPECT_EQ(failureOf(), kOstrelShopCodexUnavailable);
  EXPECT_FALSE(context->isClosed()) << "a start failure leaves the context open";
  home.reset();
  EXPECT_EQ(failureOf(), kOstrelShopCodexUnavailable);
  // The script opens this log as it starts, so its absence shows that no script ran.
  EXPECT_FALSE(std::filesystem::exists(root / "requests.log"));
}

TEST_F(ShopCodexContextTest, ClosingWhileTheScriptStartsLeavesNoProcess) {
  auto gate = std::make_shared<platform::Completer<void>>();
  pid_t started = 0;
  replies(OrderedJson::array({good()}));
  // Wraps the real starter behind a gate, so the test can close the context while the start is
  // pending and still learn the pid of the process that is launched afterwards.
  context = makeContext([&, gate](platform::ChildProcessOptions options)
                            -> Task<std::unique_ptr<platform::ChildProcess>> {
    co_await *gate;
    Task<std::unique_ptr<platform::ChildProcess>> starting =
        DiroOstrelShopCodexContext::installedStarter([this] { return home; })(std::move(options));
    std::unique_ptr<platform::ChildProcess> child = co_await std::move(starting);
    started = child->pid();
    co_return child;
  });
  auto outcome = startTask(context->select({"oats"}));
  // Lets select run up to the gate; only then does the close fall in the middle of a start.
  platform::drainMainLoop();
  context->close();
  gate->tryComplete();
  ASSERT_TRUE(outcome->waitUntilDone());
  EXPECT_EQ(outcome->failure, kOstrelShopCodexUnavailable);
  // Without a real pid the check below would prove nothing, because kill with pid 0 addresses the
  // test's own process group.
  ASSERT_NE(started, 0);
  // Signal 0 only probes for existence. A child that has exited but hasn't been waited for still
  // counts as existing, so ESRCH means that it was reaped as well as ended.
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return ::kill(started, 0) != 0 && errno == ESRCH; },
                                          std::chrono::seconds(20)));
}

}  // namespace
}  // namespace diro::shopping
