/*
 * Runs a real transport against a local backend and lets a test steer what the transport depends
 * on. The providers read the fixture's fields when they are called, so a test changes the token or
 * the evidence, or closes a gate, after the transport was made and before it asks. A gate is an
 * optional completer: empty lets the step run through, set holds it until completed. Transports
 * from makeTransport share one clock, one backend and its record of requests, and must not outlive
 * the fixture.
 */
#pragma once

// An assistant transport against the loopback assistant backend, with a manual clock, a token
// provider that counts its fetches and selectors a test can hold.

#include "task_watch.h"

#include <diro/accounts/ostrel_transport.h>
#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/timer.h>
#include <diro/testing/fake_ostrel_backend.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::accounts::testing {

using platform::OrderedJson;
using platform::Task;

// The number sets the book and the word range: samplePassage(2) is "book-2", words 2 to 6.
inline OstrelConquerorPassage samplePassage(int n, std::string text = "Make thee an ark") {
  return OstrelConquerorPassage({.bookId = "book-" + std::to_string(n), .title = "Genesis",
                                 .source = "codex/genesis", .matchedTerm = "ark", .wordStart = n,
                                 .wordEnd = n + 4, .text = std::move(text)});
}

class OstrelTransportFixture : public ::testing::Test {
 protected:
  OstrelTransportFixture()
      : backend_([](const std::string& token) -> std::optional<std::string> {
          if (token == "token-alice") return "alice";
          return std::nullopt;
        }) {}

  // The gates a test leaves closed open when it ends, so that no held step stays waiting.
  ~OstrelTransportFixture() override {
    // A test may have completed its gate already, hence tryComplete.
    for (std::optional<platform::Completer<void>>* gate : {&tokenGate_, &passageGate_, &contextGate_}) {
      if (*gate) (*gate)->tryComplete();
    }
    // The released steps still use the fields, so they must finish here, before the members are
    // destroyed.
    platform::drainMainLoop();
  }

  DiroOstrelTransport::Providers providers() {
    DiroOstrelTransport::Providers p;
    p.idToken = [this]() -> Task<std::string> {
      // Counted before the gate, so a fetch that is held shows too.
      ++tokenFetches_;
      if (tokenGate_) co_await *tokenGate_;
      co_return token_;
    };
    p.conquerorPassages = [this](std::string question) -> Task<OstrelConquerorEvidence> {
      passageQuestions_.push_back(question);
      if (passageGate_) co_await *passageGate_;
      co_return evidence_;
    };
    p.localContext = [this](std::string question) -> Task<std::optional<OrderedJson>> {
      co_return OrderedJson{{"mode", "standard"}, {"question", question}};
    };
    p.conquerorContext = [this](std::string question) -> Task<std::optional<OrderedJson>> {
      co_return OrderedJson{{"mode", "conqueror"}, {"z", 1}, {"a", 2}};
    };
    p.internetContext = [this](std::string question) -> Task<std::optional<OrderedJson>> {
      if (contextGate_) co_await *contextGate_;
      co_return OrderedJson{{"mode", "internet"}};
    };
    p.ownerId = [] { return std::string("alice"); };
    return p;
  }

  std::unique_ptr<DiroOstrelTransport> makeTransport(DiroOstrelTransport::Providers given) {
    return std::make_unique<DiroOstrelTransport>(
        std::move(given), DiroOstrelTransport::Dependencies{.origin = backend_.origin(),
                                                            .clock = &clock_,
                                                            .httpClientFactory = backend_.apiClientFactory()});
  }

  template <class T>
  static std::string failureOf(Task<T> task) {
    // An empty result means that the task completed.
    try {
      platform::runUntilComplete(std::move(task));
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }

  platform::ManualClock clock_;
  diro::testing::FakeOstrelBackend backend_;
  std::string token_ = "token-alice";
  int tokenFetches_ = 0;
  std::optional<platform::Completer<void>> tokenGate_;
  std::optional<platform::Completer<void>> passageGate_;
  std::optional<platform::Completer<void>> contextGate_;
  std::vector<std::string> passageQuestions_;
  OstrelConquerorEvidence evidence_{"rev-7", {samplePassage(1), samplePassage(2)}};
  // Declared last because its initialiser needs the clock and the backend above; it is also
  // destroyed before them.
  std::unique_ptr<DiroOstrelTransport> transport_ = makeTransport(providers());
};

}  // namespace diro::accounts::testing
