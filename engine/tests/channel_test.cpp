/*
 * Tests method channels and the binary messenger end to end on the default GLib main context, with
 * both sides in one process. ChannelPair joins a native and an application channel of the same
 * name over one messenger, and call sends a request and pumps the loop until the reply is in.
 * Handlers and replies run from that loop, so a test sees no outcome before it pumps.
 */
#include <chrono>
#include <thread>

#include <glib.h>
#include <gtest/gtest.h>

#include "diro_engine/method_channel.h"

using namespace diro::engine;

namespace {

// Pumps the default main context until `done` holds or two seconds pass.
template <typename Predicate>
bool pumpUntil(Predicate done) {
  // GLib's monotonic clock counts microseconds. The iterations below do not block, so the deadline
  // is checked even when no event ever arrives.
  const gint64 deadline = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  // Asked once more, because the last iteration may have fulfilled the condition just as the time
  // ran out.
  return done();
}

// The messenger is declared first because members are built in order and destroyed in reverse:
// both channels' endpoints refer to it.
struct ChannelPair {
  BinaryMessenger messenger;
  MethodChannel native{MessengerEndpoint(messenger, MessengerSide::native), "diro/test"};
  MethodChannel application{MessengerEndpoint(messenger, MessengerSide::application), "diro/test"};
};

// Returns an empty optional when no reply came in time, so tests assert the result before they
// look into it.
std::optional<MethodResponse> call(MethodChannel& channel, const std::string& method, EncodableValue args = {}) {
  std::optional<MethodResponse> response;
  channel.invokeMethod(method, args, [&](MethodResponse r) { response = std::move(r); });
  pumpUntil([&] { return response.has_value(); });
  return response;
}

TEST(MethodChannel, DeliversCallsAndEveryKindOfReply) {
  ChannelPair pair;
  pair.native.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    if (call.method == "echo") {
      result->success(call.arguments);
    } else if (call.method == "fail") {
      result->error("geometry", "Bad size.", EncodableValue(3));
    } else {
      result->notImplemented();
    }
  });

  // The text passes through the codec four times: encoded and decoded as the argument, then again
  // as the reply.
  auto echo = call(pair.application, "echo", EncodableValue("hi"));
  ASSERT_TRUE(echo);
  EXPECT_TRUE(echo->ok());
  EXPECT_EQ(echo->value, EncodableValue("hi"));

  auto failed = call(pair.application, "fail");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->code, "geometry");
  EXPECT_EQ(failed->message, "Bad size.");
  EXPECT_EQ(failed->details, EncodableValue(3));

  auto unknown = call(pair.application, "nope");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->kind, MethodResponse::Kind::notImplemented);
}

// No handler is registered on the native side, so the answer has to come from the messenger.
TEST(MethodChannel, ChannelWithoutHandlerAnswersNotImplemented) {
  ChannelPair pair;
  auto response = call(pair.application, "anything");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->kind, MethodResponse::Kind::notImplemented);
}

TEST(MethodChannel, DroppedResultAndThrowingHandlerStillAnswer) {
  ChannelPair pair;
  // The result is left unnamed and unused, so it is destroyed without an answer on both paths, by
  // a normal return or by the exception.
  pair.native.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult>) {
    if (call.method == "throw") throw std::runtime_error("boom");
  });
  // After the normal return, the destructor of MethodResult sends the absent reply.
  auto dropped = call(pair.application, "drop");
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->kind, MethodResponse::Kind::notImplemented);

  // While the exception unwinds, that destructor keeps silent, and the channel's catch block
  // answers with "internal". A not-implemented reply here would mean the destructor got in first.
  auto thrown = call(pair.application, "throw");
  ASSERT_TRUE(thrown);
  EXPECT_EQ(thrown->kind, MethodResponse::Kind::error);
  EXPECT_EQ(thrown->code, "internal");
}

TEST(MethodChannel, EventsFlowFromTheNativeSideAndRepliesFromWorkerThreadsArriveOnTheLoop) {
  ChannelPair pair;
  std::vector<std::string> events;
  pair.application.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    events.push_back(call.method + ":" + call.arguments.get<std::string>());
    result->success();
  });
  std::thread::id replyThread;
  pair.native.setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> result) {
    // The result moves into the worker's closure, so the call stays open after the handler has
    // returned. The pair is captured by reference and has to outlive the worker's use of it.
    std::thread([result = std::move(result), &pair] {
      // Fire-and-forget events may be sent from any thread as well.
      pair.native.invokeMethod("state", EncodableValue("worker"));
      result->success(EncodableValue(1));
    }).detach();
  });
  // Sent without a callback and before the "work" call, so it is expected as the first event.
  pair.native.invokeMethod("state", EncodableValue("first"));
  std::optional<MethodResponse> response;
  pair.application.invokeMethod("work", {}, [&](MethodResponse r) {
    replyThread = std::this_thread::get_id();
    response = std::move(r);
  });
  // The worker's event and its reply are separate messages, so the test waits for both.
  ASSERT_TRUE(pumpUntil([&] { return response.has_value() && events.size() == 2; }));
  // The test's own thread pumps the loop, so the callback must have run here although the worker
  // answered.
  EXPECT_EQ(replyThread, std::this_thread::get_id());
  EXPECT_EQ(events, (std::vector<std::string>{"state:first", "state:worker"}));
}

TEST(MethodChannel, ACallOnTheMainThreadIsHandledAndAnsweredOnlyInLaterLoopIterations) {
  ChannelPair pair;
  bool handled = false;
  // Starts as true so that the check below fails unless the handler has run and cleared it.
  bool answeredInsideRespond = true;
  std::optional<MethodResponse> response;
  pair.native.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    handled = true;
    result->success(call.arguments);
    // Taken right after success returns: if the reply were delivered synchronously, response would
    // already be set.
    answeredInsideRespond = response.has_value();
  });
  pair.application.invokeMethod("echo", EncodableValue(7), [&](MethodResponse r) { response = std::move(r); });
  // Nothing has pumped the loop yet, so neither the handler nor the callback may have run.
  EXPECT_FALSE(handled) << "the handler ran inside invokeMethod";
  EXPECT_FALSE(response) << "the reply arrived inside invokeMethod";
  ASSERT_TRUE(pumpUntil([&] { return response.has_value(); }));
  EXPECT_FALSE(answeredInsideRespond) << "the reply ran inside the handler's respond";
  EXPECT_EQ(response->value, EncodableValue(7));
}

TEST(MethodChannel, MalformedCallIsAnsweredWithAnError) {
  ChannelPair pair;
  bool called = false;
  pair.native.setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult>) { called = true; });
  std::optional<MethodResponse> response;
  // Goes past MethodChannel to send raw bytes. 99 is no known type tag, so decoding the method
  // name throws and the channel answers before it reaches the handler.
  pair.messenger.send(MessengerSide::application, "diro/test", Bytes{99}, [&](std::optional<Bytes> reply) {
    response = StandardMethodCodec::decodeEnvelope(reply);
  });
  ASSERT_TRUE(pumpUntil([&] { return response.has_value(); }));
  EXPECT_FALSE(called);
  EXPECT_EQ(response->code, "malformed-call");
}

TEST(MethodChannel, RemovedHandlerNoLongerReceives) {
  ChannelPair pair;
  pair.native.setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success(); });
  // An empty handler unregisters the first one, and the call below is answered as if none had been
  // set.
  pair.native.setMethodCallHandler({});
  auto response = call(pair.application, "x");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->kind, MethodResponse::Kind::notImplemented);
}

TEST(BinaryMessenger, EveryMessageIsAnsweredExactlyOnce) {
  BinaryMessenger messenger;
  // A handler that answers twice: the second reply is dropped.
  messenger.setMessageHandler(MessengerSide::native, "twice",
                              [](Bytes, std::shared_ptr<MessageResponder> responder) {
                                responder->respond(Bytes{1});
                                responder->respond(Bytes{2});
                              });
  // A handler that keeps no responder: the sender still hears that nobody answered.
  messenger.setMessageHandler(MessengerSide::native, "dropped", [](Bytes, std::shared_ptr<MessageResponder>) {});
  std::vector<std::optional<Bytes>> twice;
  std::vector<std::optional<Bytes>> dropped;
  messenger.send(MessengerSide::application, "twice", {}, [&](std::optional<Bytes> reply) { twice.push_back(reply); });
  messenger.send(MessengerSide::application, "dropped", {},
                 [&](std::optional<Bytes> reply) { dropped.push_back(reply); });
  ASSERT_TRUE(pumpUntil([&] { return !twice.empty() && !dropped.empty(); }));
  // A second reply would have been posted with the first.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  // One entry holding the first answer shows that the second was neither delivered nor allowed to
  // replace it.
  EXPECT_EQ(twice, (std::vector<std::optional<Bytes>>{Bytes{1}}));
  // The callback did run, once, with no bytes; an empty vector would mean the sender was left
  // waiting.
  EXPECT_EQ(dropped, (std::vector<std::optional<Bytes>>{std::nullopt}));
}

// A plug-in may be kept until the process ends, after the view and its messenger have gone:
// its channel can still clear or set its handler and call, harmlessly.
TEST(MethodChannel, AChannelThatOutlivesItsMessengerIsHarmless) {
  // Held by pointer so that the messenger can be destroyed while the kept channel lives on.
  auto pair = std::make_unique<ChannelPair>();
  MethodChannel kept(MessengerEndpoint(pair->messenger, MessengerSide::native), "diro/kept");
  int handled = 0;
  kept.setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> result) {
    ++handled;
    result->success();
  });
  pair.reset();
  kept.setMethodCallHandler({});
  // Its use count shows how many copies of the handler are alive, as each one holds a reference.
  auto held = std::make_shared<int>(0);
  kept.setMethodCallHandler([&, held](const MethodCall&, std::unique_ptr<MethodResult> result) {
    ++handled;
    result->success();
  });
  // Only the local reference is left, so the handler passed in was released rather than stored.
  EXPECT_EQ(held.use_count(), 1) << "nothing keeps a handler for a messenger that is gone";
  std::optional<MethodResponse> response = call(kept, "anything");
  ASSERT_TRUE(response) << "a call through a messenger that is gone is still answered";
  EXPECT_EQ(response->kind, MethodResponse::Kind::notImplemented);
  // Neither handler ran: the first went unused before the messenger was destroyed, the second was
  // never kept.
  EXPECT_EQ(handled, 0);
}

TEST(MethodChannel, MalformedReplyReachesTheCallerAsAnError) {
  ChannelPair pair;
  // Registered directly on the messenger under the channel's name, so the reply is not built by
  // MethodResult and can be malformed.
  pair.messenger.setMessageHandler(MessengerSide::native, "diro/test",
                                   [](Bytes, std::shared_ptr<MessageResponder> responder) {
                                     // Reads as tag 1 for an error, then type 3 with four bytes
                                     // for an int32 code, then two nulls for message and details.
                                     // The envelope is complete, and only the check of the code's
                                     // type rejects it.
                                     responder->respond(Bytes{1, 3, 1, 0, 0, 0, 0, 0});  // code is not text
                                   });
  auto response = call(pair.application, "x");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->kind, MethodResponse::Kind::error);
  EXPECT_EQ(response->code, "malformed-reply");
}

}  // namespace
