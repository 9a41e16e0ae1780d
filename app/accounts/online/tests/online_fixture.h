#pragma once

// A community client against the loopback fake document database, for two accounts ("alice"
// and "bob", with "carol" and more on request) whose signed-in user a test switches at will,
// on a manual clock.

#include <diro/accounts/online/online_failure.h>
#include <diro/accounts/online/online_service.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/testing/fake_firebase_backend.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace diro::accounts {

class OnlineTest : public ::testing::Test {
 protected:
  using Json = platform::Json;
  using FakeFirestore = diro::testing::FakeFirestore;
  using ScriptedResponse = diro::testing::ScriptedResponse;

  OnlineTest()
      : config_(testing::testProjectConfig()),
        backend_(testing::fakeHostsFor(config_)),
        db_(backend_.firestore()) {
    for (const char* name : {"alice", "bob", "carol"}) account(name);
    signedIn_ = "alice";
    service_ = makeService();
  }

  ~OnlineTest() override {
    service_->close();
    platform::drainMainLoop();
  }

  // A user of the fake with a valid identity token; its profile has a handle and a username.
  void account(const std::string& uid) {
    tokens_[uid] = backend_.issueTokens(uid).idToken;
    db_.seed("users/" + uid, {{"uid", uid}, {"displayName", uid + " display"}, {"handle", uid}});
    db_.seed("usernames/" + uid, {{"uid", uid}});
  }

  std::shared_ptr<DiroOnlineService> makeService() {
    DiroOnlineDependencies dependencies;
    dependencies.config = config_;
    dependencies.clock = &clock_;
    return DiroOnlineService::create(
        [this]() -> platform::Task<std::string> {
          if (tokenSource_) co_return co_await tokenSource_();
          co_return signedIn_ ? tokens_[*signedIn_] : std::string();
        },
        [this] { return signedIn_; }, backend_.httpClientFactory()(), dependencies);
  }

  template <class T>
  T run(platform::Task<T> task) {
    return platform::runUntilComplete(std::move(task));
  }

  // The sentence an operation failed with, or "succeeded".
  template <class T>
  std::string failureOf(platform::Task<T> task) {
    try {
      platform::runUntilComplete(std::move(task));
    } catch (const OnlineFailure& failure) {
      return failure.what();
    } catch (const std::exception& other) {
      return std::string("not an online failure: ") + other.what();
    }
    return "succeeded";
  }

  // Starts the operation; the outcome ("succeeded" or the failure's sentence) appears later.
  template <class T>
  std::shared_ptr<std::optional<std::string>> start(platform::Task<T> task) {
    auto outcome = std::make_shared<std::optional<std::string>>();
    platform::spawn([](platform::Task<T> work, std::shared_ptr<std::optional<std::string>> out) -> platform::Task<void> {
      try {
        co_await std::move(work);
        *out = "succeeded";
      } catch (const std::exception& error) {
        *out = error.what();
      }
    }(std::move(task), outcome));
    return outcome;
  }

  // Waits for an outcome of start().
  static std::string outcomeOf(const std::shared_ptr<std::optional<std::string>>& outcome) {
    if (!pumpUntil([&] { return outcome->has_value(); })) return "still running";
    return **outcome;
  }

  std::size_t documentRequests() const {
    std::size_t count = 0;
    for (const char* operation : {FakeFirestore::kGet, FakeFirestore::kRunQuery, FakeFirestore::kCommit,
                                  FakeFirestore::kBeginTransaction, FakeFirestore::kRollback}) {
      count += backend_.requestCount(operation);
    }
    return count;
  }

  std::size_t commits() const { return backend_.requestCount(FakeFirestore::kCommit); }

  // A private chat of two users with messages "m1".."mN", one second apart.
  void seedChat(const std::string& chatId, const std::string& a, const std::string& b, int messages = 0) {
    db_.seedTyped("chats/" + chatId,
                  {{"participants", FakeFirestore::typedValue(Json::array({a, b}))},
                   {"type", FakeFirestore::typedValue("private")},
                   {"lastMessageTime", FakeFirestore::timestamp("2026-01-01T00:00:00Z")}});
    for (int i = 1; i <= messages; ++i) seedMessage(chatId, "m" + std::to_string(i), i % 2 ? a : b, i);
  }

  void seedMessage(const std::string& chatId, const std::string& id, const std::string& sender, int second,
                   const Json& extra = Json::object()) {
    Json fields = {{"text", {{"stringValue", "text of " + id}}},
                   {"senderId", {{"stringValue", sender}}},
                   {"timestamp", FakeFirestore::timestamp(timeAt(second))}};
    for (const auto& [name, value] : extra.items()) fields[name] = FakeFirestore::typedValue(value);
    db_.seedTyped("chats/" + chatId + "/messages/" + id, fields);
  }

  static std::string timeAt(int second) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-02-01T%02d:%02d:%02dZ", second / 3600, second / 60 % 60, second % 60);
    return text;
  }

  // Pumps the main loop until `done` holds (or a bound passes).
  static bool pumpUntil(const std::function<bool()>& done) {
    return platform::pumpMainLoopUntil(done, std::chrono::milliseconds(5000));
  }

  FirebaseProjectConfig config_;
  diro::testing::FakeFirebaseBackend backend_;
  FakeFirestore& db_;
  platform::ManualClock clock_;
  std::map<std::string, std::string> tokens_;
  std::optional<std::string> signedIn_;
  std::function<platform::Task<std::string>()> tokenSource_;
  std::shared_ptr<DiroOnlineService> service_;
};

}  // namespace diro::accounts
