// The assistant session: which handles need a bound identity, and what its close does.

#include "ostrel_transport_fixture.h"

#include <diro/accounts/ostrel_session.h>

namespace diro::accounts::testing {
namespace {

// Writes its name into a log shared by the handles of a test, so the log shows the order of the
// closes and whether one was closed twice.
struct RecordingHandle : OstrelSessionHandle {
  explicit RecordingHandle(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
  void close() override { log.push_back(name); }
  // The log belongs to the test and must outlive the handle, so the tests declare it before the
  // handles and sessions that use it.
  std::vector<std::string>& log;
  std::string name;
};

using OstrelSessionTest = OstrelTransportFixture;

TEST_F(OstrelSessionTest, ControlledSessionsNeedBothHalvesAndABoundIdentity) {
  std::vector<std::string> log;
  auto transport = std::shared_ptr<DiroOstrelTransport>(makeTransport(providers()));
  auto engine = std::make_shared<RecordingHandle>(log, "engine");
  // A stub that only has to be there; the session checks that it is set, and this test never sends
  // through it.
  DiroOstrelSession::ControlledSend send = [](OrderedJson, std::vector<OrderedJson>) -> Task<OrderedJson> {
    co_return OrderedJson();
  };
  const std::string refusal = "Controlled sessions require a bound phone identity.";
  // Only the construction is tried: the text of the refusal comes back, or "" when the session
  // could be made.
  auto failure = [](DiroOstrelSession::Setup setup) -> std::string {
    try {
      DiroOstrelSession session(std::move(setup));
    } catch (const ArgumentError& error) {
      return error.what();
    }
    return "";
  };
  // The engine and the send function belong together: either one alone is refused, even with a
  // bound identity.
  EXPECT_EQ(failure({.transport = transport, .controlEngine = engine}), refusal);
  EXPECT_EQ(failure({.transport = transport, .sendControlled = send}), refusal);
  EXPECT_EQ(failure({.transport = transport, .sendControlled = send, .controlEngine = engine}), "");

  DiroOstrelTransport::Providers unbound = providers();
  // An empty owner id is what makes a transport unbound.
  unbound.ownerId = [] { return std::string(); };
  auto unboundTransport = std::shared_ptr<DiroOstrelTransport>(makeTransport(unbound));
  // The hardware handle needs a bound identity by itself, without the controlled half; a session
  // with no handles doesn't, as the next line shows.
  EXPECT_EQ(failure({.transport = unboundTransport, .hardware = engine}), refusal);
  EXPECT_EQ(failure({.transport = unboundTransport}), "");
}

TEST_F(OstrelSessionTest, CloseEndsQuestionsEmptiesListsClosesHandlesOnce) {
  std::vector<std::string> log;
  auto transport = std::shared_ptr<DiroOstrelTransport>(makeTransport(providers()));
  DiroOstrelSession session({.transport = transport,
                             .sendControlled = [](OrderedJson, std::vector<OrderedJson>) -> Task<OrderedJson> {
                               co_return OrderedJson();
                             },
                             .controlEngine = std::make_shared<RecordingHandle>(log, "engine"),
                             .deviceSettings = std::make_shared<RecordingHandle>(log, "settings"),
                             .hardware = std::make_shared<RecordingHandle>(log, "hardware"),
                             .soundAdapter = std::make_shared<RecordingHandle>(log, "sound"),
                             .soundGlowAdapter = std::make_shared<RecordingHandle>(log, "glow")});
  // The session has no owner of its own in the setup; the id comes from the transport's provider.
  EXPECT_EQ(session.ownerId(), "alice");
  session.messages().push_back({"user", "hi"});
  int notified = 0;
  auto subscription = session.listen([&] { ++notified; });

  passageGate_.emplace();
  // The question goes straight to the transport, not through the session, and the session's close
  // must end it all the same.
  auto asked = watchTask(transport->sendConqueror("Who?", {}));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !passageQuestions_.empty(); }, std::chrono::seconds(10)));
  session.close();
  // The second close must change nothing: the log below has each handle once and the listener was
  // called once.
  session.close();
  ASSERT_TRUE(finishes(asked));
  EXPECT_EQ(asked->error, "API request cancelled.");
  EXPECT_TRUE(session.messages().empty());
  // The handles close in a fixed order that isn't the setup's: the engine first, the hardware
  // last.
  EXPECT_EQ(log, (std::vector<std::string>{"engine", "sound", "glow", "settings", "hardware"}));
  EXPECT_EQ(notified, 1);
  // The session only uses the transport and leaves it open, so the test closes it itself, after
  // the session.
  EXPECT_FALSE(transport->isClosed());
  session.dispose();
  transport->close();
}

TEST(OstrelHeldHandleTest, KeepsItsObjectUntilClosed) {
  auto adapter = std::make_shared<int>(7);
  // The weak pointer watches the object without keeping it. The adapter is then moved into the
  // handle, which leaves the handle as its only owner.
  std::weak_ptr<int> watched = adapter;
  std::shared_ptr<OstrelSessionHandle> handle = ostrelHeldHandle(std::move(adapter));
  EXPECT_FALSE(watched.expired());
  // The close alone lets the object go; the handle itself still exists at this point.
  handle->close();
  EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace diro::accounts::testing
