/*
 * Gives the tests a client whose HTTP, clock, signed-in account and token store are all held by
 * the fixture. The client reaches the account and the store through callbacks, so a test steers it
 * by changing signedIn_ and reads its saves from stored_. start() with pumpUntil() serves tasks
 * that overlap, and failureOf() turns a task's outcome into text that can be compared.
 */
#pragma once

// A provider client wired to the loopback provider fake, with a manual clock and a token store
// that records what it was given.

#include <diro/platform/http.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/rings/bitrefill_client.h>
#include <diro/testing/fake_bitrefill_provider.h>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::rings::test {

using platform::Json;
using platform::OrderedJson;
using platform::Task;
using platform::runUntilComplete;

// A task started now, whose result is read later, so that several run at once.
template <class T>
struct Started {
  // Set last, so once it is true either value or error is filled.
  bool done = false;
  std::optional<T> value;
  std::exception_ptr error;
};

template <class T>
std::shared_ptr<Started<T>> start(Task<T> task) {
  auto state = std::make_shared<Started<T>>();
  // The lambda captures nothing: its arguments are copied into the coroutine frame, while captures
  // would vanish with the temporary lambda at its first suspension.
  platform::spawn(
      [](Task<T> work, std::shared_ptr<Started<T>> into) -> Task<void> {
        try {
          into->value.emplace(co_await std::move(work));
        } catch (...) {
          into->error = std::current_exception();
        }
        into->done = true;
      }(std::move(task), state),
      "test task");
  return state;
}

inline void pumpUntil(const std::function<bool()>& predicate) {
  ASSERT_TRUE(platform::pumpMainLoopUntil(predicate, std::chrono::milliseconds(10000)));
}

// The text of whatever the task threw, or "(done)".
template <class T>
std::string failureOf(Task<T> task) {
  try {
    runUntilComplete(std::move(task));
  } catch (const std::exception& error) {
    return error.what();
  }
  return "(done)";
}

class BitrefillFixture : public ::testing::Test {
 protected:
  // Tools and HTTP are set up before the client exists, so its first request already goes to the
  // fake.
  BitrefillFixture() {
    provider_.server().configure(http_);
    provider_.addTool("search-products", [](const Json& arguments) {
      const Json query = arguments.is_object() ? arguments.value("query", Json("")) : Json("");
      return Json{{"structuredContent", {{"query", query}}},
                  {"content", {{{"type", "text"}, {"text", "found"}}}}};
    });
    provider_.addTool("buy-products", [](const Json&) {
      return testing::FakeBitrefillProvider::textResult(R"({"invoiceId":"inv-1"})");
    });
    client_ = makeClient();
  }

  std::unique_ptr<BitrefillClient> makeClient(platform::Milliseconds timeout = platform::Milliseconds(25000)) {
    BitrefillClient::Dependencies dependencies;
    dependencies.http = &http_;
    dependencies.clock = &clock_;
    dependencies.requestTimeout = timeout;
    return std::make_unique<BitrefillClient>(
        [this] { return signedIn_; },
        [this](BitrefillTokens tokens) -> Task<void> {
          stored_.push_back(tokens);
          co_return;
        },
        dependencies);
  }

  // The client is taken by reference and must outlive the task. The account is fixed as alice, so
  // signedIn_ has to be alice as well.
  Task<BitrefillTokens> connect(BitrefillClient& client) {
    auto attempt = co_await client.beginOAuth(kRedirect, "alice");
    std::string callback = co_await provider_.authorizeAsBrowser(http_, attempt->authorizationUrl);
    co_return co_await client.completeOAuth(attempt, callback);
  }

  static constexpr const char* kRedirect = "http://127.0.0.1:49152/callback";

  testing::FakeBitrefillProvider provider_;
  platform::HttpClient http_;
  platform::ManualClock clock_;
  std::optional<std::string> signedIn_ = "alice";
  std::vector<BitrefillTokens> stored_;
  // Declared last and so destroyed first, while the HTTP client, clock and store it points to
  // still exist.
  std::unique_ptr<BitrefillClient> client_;
};

}  // namespace diro::rings::test
