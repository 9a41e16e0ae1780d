/*
 * Checks the three ways of announcing a change: ChangeNotifier with plain listeners, ValueNotifier
 * with a value, and Signal with arguments. Most tests alter the set of listeners while a
 * notification is running, since that is where iteration and object lifetime can go wrong. The
 * shared rules are that an added listener waits for the next round, a removed one is skipped at
 * once, and destroying the sender ends the round. Subscriptions remove their listener when they go
 * out of scope and may outlive the object they came from.
 */
#include <diro/platform/change_notifier.h>
#include <diro/platform/signal.h>
#include <diro/platform/value_notifier.h>

#include <diro_engine/errors.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace diro::platform {
namespace {

// Gives the tests a public way to start a notification.
class Counter : public ChangeNotifier {
 public:
  void changed() { notifyListeners(); }
};

class ChangeNotifierTest : public ::testing::Test {
 protected:
  Counter counter;
  std::vector<std::string> calls;
};

TEST_F(ChangeNotifierTest, ListenerAddedDuringNotificationWaitsForTheNextOne) {
  counter.addListener([&] {
    calls.push_back("first");
    // The size is 1 only in the first round, so the late listener is added once. In the second
    // round it runs last, after the listener that added it.
    if (calls.size() == 1) counter.addListener([&] { calls.push_back("late"); });
  });
  counter.changed();
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  counter.changed();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "late"}));
}

TEST_F(ChangeNotifierTest, ListenerRemovedDuringNotificationIsNotCalledAnyMore) {
  // The id is captured by reference and filled in when the second listener is added, before any
  // notification runs. From the second round on, the same id is removed again, which must do
  // nothing.
  ListenerId second = 0;
  counter.addListener([&] {
    calls.push_back("first");
    counter.removeListener(second);
  });
  second = counter.addListener([&] { calls.push_back("second"); });
  counter.addListener([&] { calls.push_back("third"); });
  counter.changed();
  counter.changed();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "first", "third"}));
}

TEST_F(ChangeNotifierTest, ListenerThatRemovesItselfKeepsItsCapturesWhileRunning) {
  ListenerId self = 0;
  auto label = std::make_shared<std::string>("still here");
  self = counter.addListener([&, label] {
    counter.removeListener(self);
    // Reading the capture after the removal is what AddressSanitizer watches here.
    calls.push_back(*label);
  });
  // From here the listener's capture is the sole owner of the string. If the notifier destroyed
  // the callback on removal, the running listener would read freed memory.
  label.reset();
  counter.changed();
  counter.changed();
  EXPECT_EQ(calls, (std::vector<std::string>{"still here"}));
  EXPECT_FALSE(counter.hasListeners());
}

TEST_F(ChangeNotifierTest, NestedNotificationsCallEachListenerOncePerNotification) {
  int depth = 0;
  ListenerId removed = 0;
  counter.addListener([&] {
    calls.push_back("outer" + std::to_string(depth));
    // The increment happens before the nested call, so the inner round sees depth 1 and does not
    // nest again. The inner round still calls "removed"; the outer round then finds it removed and
    // skips it. That gives outer0, outer1, removed.
    if (depth++ == 0) {
      counter.changed();
      counter.removeListener(removed);
    }
  });
  removed = counter.addListener([&] { calls.push_back("removed"); });
  counter.changed();
  EXPECT_EQ(calls, (std::vector<std::string>{"outer0", "outer1", "removed"}));
  calls.clear();
  counter.changed();
  EXPECT_EQ(calls, (std::vector<std::string>{"outer2"}));
}

TEST(ChangeNotifierLifetime, NotifierDestroyedByItsListenerStopsTheNotification) {
  auto owned = std::make_unique<Counter>();
  Counter* counter = owned.get();
  bool laterCalled = false;
  // The callback destroys the notifier that is calling it, so notifyListeners() must touch no
  // member of its own after this listener returns.
  counter->addListener([&] { owned.reset(); });
  counter->addListener([&] { laterCalled = true; });
  counter->changed();
  EXPECT_EQ(owned, nullptr);
  EXPECT_FALSE(laterCalled);
}

TEST_F(ChangeNotifierTest, ThrowingListenerDoesNotSilenceTheOthers) {
  // The exception is kept inside the notifier: changed() does not throw, and the listeners after
  // this one still run.
  counter.addListener([] { throw std::runtime_error("broken listener"); });
  counter.addListener([&] { calls.push_back("after"); });
  EXPECT_NO_THROW(counter.changed());
  EXPECT_EQ(calls, (std::vector<std::string>{"after"}));
}

TEST_F(ChangeNotifierTest, UseAfterDisposeIsAStateError) {
  ListenerId id = counter.addListener([&] { calls.push_back("called"); });
  counter.dispose();
  // A second dispose() is allowed.
  counter.dispose();
  EXPECT_TRUE(counter.isDisposed());
  EXPECT_FALSE(counter.hasListeners());
  EXPECT_THROW(counter.changed(), StateError);
  EXPECT_THROW(counter.addListener([] {}), StateError);
  // Removal stays allowed after disposal, unlike adding or notifying, so that owners can clean up
  // in any order.
  EXPECT_NO_THROW(counter.removeListener(id));
  EXPECT_TRUE(calls.empty());
}

TEST_F(ChangeNotifierTest, DisposeDuringNotificationStopsIt) {
  counter.addListener([&] { counter.dispose(); });
  counter.addListener([&] { calls.push_back("after dispose"); });
  counter.changed();
  EXPECT_TRUE(calls.empty());
}

TEST_F(ChangeNotifierTest, SubscriptionRemovesItsListenerAndMayOutliveTheNotifier) {
  {
    Subscription scoped = counter.listen([&] { calls.push_back("scoped"); });
    counter.changed();
  }
  counter.changed();
  EXPECT_EQ(calls, (std::vector<std::string>{"scoped"}));

  Subscription moved;
  {
    auto shortLived = std::make_unique<Counter>();
    Subscription first = shortLived->listen([&] { calls.push_back("moved"); });
    // Moving hands over the duty to remove the listener; the source becomes inactive and its
    // destruction leaves the listener in place.
    moved = std::move(first);
    EXPECT_FALSE(first.active());
    shortLived->changed();
    EXPECT_TRUE(moved.active());
  }
  // The notifier died at the end of the block, and the subscription notices this by itself. The
  // cancel() after it has nothing left to remove.
  EXPECT_FALSE(moved.active());
  moved.cancel();
  EXPECT_EQ(calls, (std::vector<std::string>{"scoped", "moved"}));
}

TEST(ValueNotifierTest, NotifiesOnlyWhenTheValueChanges) {
  ValueNotifier<std::optional<int>> volume(std::nullopt);
  std::vector<std::optional<int>> seen;
  // The listener reads the value back from the notifier, so the new value must be stored before
  // the listeners are told.
  Subscription s = volume.listen([&] { seen.push_back(volume.value()); });
  volume.setValue(40);
  volume.setValue(40);
  volume.setValue(std::nullopt);
  volume.setValue(std::nullopt);
  EXPECT_EQ(seen, (std::vector<std::optional<int>>{40, std::nullopt}));
}

TEST(SignalTest, DeliversToSubscribersPresentWhenEmitted) {
  Signal<std::string, int> events;
  std::vector<std::string> seen;
  Subscription late;
  Subscription second;
  // In the first emit this callback cancels second before its turn and subscribes late, which
  // waits. In the second emit the repeated cancel does nothing and late is already active, so no
  // further subscriber is added.
  Subscription first = events.subscribe([&](const std::string& name, const int& value) {
    seen.push_back("first " + name + " " + std::to_string(value));
    second.cancel();
    if (!late.active()) {
      late = events.subscribe([&](const std::string& n, const int&) { seen.push_back("late " + n); });
    }
  });
  second = events.subscribe([&](const std::string& name, const int&) { seen.push_back("second " + name); });
  events.emit("a", 1);
  events.emit("b", 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"first a 1", "first b 2", "late b"}));
  EXPECT_TRUE(events.hasSubscribers());
}

TEST(SignalTest, SignalDestroyedDuringEmitStopsAndLeavesSubscriptionsHarmless) {
  auto events = std::make_unique<Signal<int>>();
  int calls = 0;
  Subscription first = events->subscribe([&](const int&) {
    ++calls;
    // The signal is destroyed inside its own emit(): the second subscriber is not called, and both
    // subscriptions must cope with being destroyed after their signal.
    events.reset();
  });
  Subscription second = events->subscribe([&](const int&) { ++calls; });
  events->emit(7);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(first.active());
}

}  // namespace
}  // namespace diro::platform
