#pragma once

// The browser screen in a window, as its user meets it: signed in to the loopback identity
// backend, its sessions at the loopback browser service (signed by a test device key), Dodure's
// discovery at the loopback assistant backend with the stand-in corpus worker under a HOME of
// its own, its settings in a preference file of its own, and its timers on a manual clock.

#include <diro/browser/pages/remote_browser_page.h>

#include "browser_fixture.h"

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/preferences.h>
#include <diro/testing/held_flush.h>
#include <diro/testing/fake_ostrel_backend.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/navigator.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::browser::testing {

namespace screen = diro::testing;

class BrowserPageTest : public ::testing::Test {
 protected:
  BrowserPageTest();
  ~BrowserPageTest() override;

  // The screen's options against the fakes (start from these, then change what a test needs).
  DiroRemoteBrowserPageOptions options();
  // Shows a new screen of the signed-in account in a window of that size, in the presentation
  // `look` (none: the dashboard's theme without a presentation).
  DiroRemoteBrowserPage& show(DiroRemoteBrowserPageOptions options, int width = 360, int height = 720,
                              const diro::testing::PresentationCase* look = nullptr);
  DiroRemoteBrowserPage& show() { return show(options()); }

  // Types `text` into the address bar and presses Enter.
  void enterAddress(const std::string& text);
  // Opens `text` as a new session and waits until its stream is up.
  void openSession(const std::string& text = "example.com");
  // Sends the session's next frame at the controller's page size and waits until the screen
  // aims input at it. `overrides` go into the frame's header.
  void showFrame(platform::Json overrides = platform::Json::object());
  // Whether the page offers its scroll actions: input reaches the frame on screen.
  bool inputReaches();
  // The control messages of `type` the service received on the newest stream.
  std::vector<platform::Json> controlsOf(const std::string& type) const;
  // The "query" of each session request.
  std::vector<std::string> sessionQueries() const;
  // Lets what is on its way arrive and be drawn.
  void settle();
  // Where a point of the page view lies in the window.
  screen::WindowPoint onPage(double x, double y);
  // Signs the session in as another user.
  void switchUser(const std::string& username = "second");
  bool shows(const std::string& text) { return screen::showsText(window->window(), text); }
  std::string text() { return screen::textOf(window->window()); }

  screen::TemporaryDirectory home{"diro-browser-page"};
  // Holds the store's file writes when told (hold(), release()).
  diro::testing::HeldFlush storeWrites;
  platform::PreferenceStore preferences{home.path() / "preferences.json", storeWrites.flush()};
  accounts::testing::SignedInTestAccount account;
  BrowserFixture browser;
  platform::ManualClock pageClock;
  diro::testing::FakeOstrelBackend ostrel;
  // What Dodure's discovery proposes.
  std::vector<platform::OrderedJson> sites;
  std::vector<std::string> log;
  std::unique_ptr<screen::TestWindow> window;
  DiroRemoteBrowserPage* page = nullptr;
  std::int64_t frameSeq = 0;

 protected:
  // Takes the screen out of its navigator and destroys it, then the window.
  void closePage();

 private:
  ui::ThemeHost theme_;
  std::unique_ptr<Gtk::Box> root_;
  std::unique_ptr<diro::testing::Presented> presented_;
  std::unique_ptr<ui::Navigator> navigator_;
  ui::ScopeAttachment themed_;
};

}  // namespace diro::browser::testing
