#pragma once

// A browser session against the loopback browser service: a device key store that signs
// everything, an authorizer with short grants on a manual clock, a signed-in account that a
// test can switch, and a token source that a test can hold.

#include <diro/accounts/browser_device_identity.h>
#include <diro/browser/io_ostrel_browser_transport.h>
#include <diro/browser/ostrel_browser_controller.h>
#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/testing/fake_browser_service.h>
#include <diro/testing/test_png.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::browser::testing {

using diro::testing::FakeBrowserService;
using diro::testing::ScriptedResponse;
using diro::testing::testPng;
using platform::Json;

class SigningKeyStore final : public accounts::BrowserDeviceSigner {
 public:
  platform::Task<accounts::BrowserDeviceEnrollment> enrollment() override {
    accounts::BrowserDeviceEnrollment enrolled;
    enrolled.account = "ada@accounts.orvonix.invalid";
    enrolled.device = "pinephone-7f3a";
    enrolled.keyId = "key:2026.1";
    enrolled.generation = generation;
    enrolled.serviceOrigin = std::string("https://") + FakeBrowserService::kHost;
    co_return enrolled;
  }
  platform::Task<platform::Bytes> sign(accounts::BrowserDeviceEnrollment,
                                       platform::Bytes) override {
    if (refuse) throw accounts::BrowserDeviceUnavailable();
    ++signatures;
    if (gate) {
      platform::Completer<void> waiting = *gate;
      co_await waiting;
    }
    co_return platform::Bytes(64, 0x11);
  }

  bool refuse = false;
  std::int64_t generation = 3;
  int signatures = 0;
  // While set, signing waits for it.
  std::optional<platform::Completer<void>> gate;
};

class BrowserFixture {
 public:
  explicit BrowserFixture(std::chrono::seconds grantLife = std::chrono::seconds(60))
      : authorizer_(std::make_shared<accounts::BrowserDeviceAuthorizer>(
            accounts::BrowserDeviceAuthorizer::Dependencies{keyStore, &clock, {}}, grantLife)) {}

  // `client` none: one that reaches the loopback service.
  std::shared_ptr<IoOstrelBrowserTransport> makeTransport(
      std::function<platform::Task<std::string>()> renewalTokens = {},
      std::shared_ptr<platform::HttpClient> client = nullptr) {
    IoOstrelBrowserTransport::Options options;
    options.deviceAuthorization = authorizer_;
    options.httpClient = client ? std::move(client) : service.httpClientFactory()();
    options.tokenForRenewal = std::move(renewalTokens);
    options.clock = &clock;
    return std::make_shared<IoOstrelBrowserTransport>(std::move(options));
  }

  // Every controller is closed before the service, the clock and the account go: a closing
  // that is still running would otherwise reach them after the test.
  ~BrowserFixture() {
    holdTokens = false;
    heldToken.tryComplete("token-ada");
    for (auto& controller : controllers_) {
      auto closing = controller->close();
      clock.advance(std::chrono::seconds(30));
      platform::runUntilComplete(std::move(closing), std::chrono::seconds(30));
      controller.reset();
    }
    settle();
  }

  // A controller of the signed-in account "uid-ada", owned by the fixture.
  OstrelBrowserController* makeController(
      bool general = true, std::optional<accounts::DiroBrowserOAuthRedirect> oauth = std::nullopt) {
    transport = makeTransport();
    OstrelBrowserController::Options options;
    options.genericBrowser = general;
    options.oauthRedirect = std::move(oauth);
    options.transport = transport;
    options.accountTransportFactory = [this]() -> std::shared_ptr<OstrelBrowserTransport> {
      accountTransports.push_back(makeTransport());
      return accountTransports.back();
    };
    options.clock = &clock;
    controllers_.push_back(std::make_unique<OstrelBrowserController>(
        service.base(), [this] { return signedIn; }, "uid-ada",
        [this]() -> platform::Task<std::string> {
          if (holdTokens) {
            platform::Completer<std::string> never = heldToken;
            co_return co_await never;
          }
          co_return std::string("token-ada");
        },
        std::move(options)));
    return controllers_.back().get();
  }

  // Opens a general session and waits for its stream.
  void openGeneral(OstrelBrowserController& controller,
                   const std::string& start = "https://www.example.com/") {
    platform::runUntilComplete(controller.open("open", false, start));
    ASSERT_TRUE(waitFor([this] { return service.stream() != nullptr; }));
  }

  bool waitFor(const std::function<bool()>& ready,
               std::chrono::milliseconds bound = std::chrono::milliseconds(5000)) {
    return platform::pumpMainLoopUntil(ready, bound);
  }

  // Lets messages already on their way arrive.
  void settle() {
    platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(60));
  }

  platform::ManualClock clock;
  FakeBrowserService service;
  std::shared_ptr<SigningKeyStore> keyStore = std::make_shared<SigningKeyStore>();
  std::shared_ptr<IoOstrelBrowserTransport> transport;
  std::vector<std::shared_ptr<IoOstrelBrowserTransport>> accountTransports;
  std::optional<std::string> signedIn = "uid-ada";
  bool holdTokens = false;
  platform::Completer<std::string> heldToken;

 private:
  std::shared_ptr<accounts::BrowserDeviceAuthorizer> authorizer_;
  std::vector<std::unique_ptr<OstrelBrowserController>> controllers_;
};

}  // namespace diro::browser::testing
