// The form assistant over the real browser controller: its application requests travel to
// the loopback browser service of a general session and its replies come back through it.

#include <diro/jobs/pages/application_assist_sheet.h>

#include "browser_fixture.h"

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/jobs/application_store.h>
#include <diro/jobs/testing/signed_in_jobs_service.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>

namespace diro::jobs {
namespace {

using browser::testing::BrowserFixture;
using diro::testing::RecordedRequest;
using diro::testing::ScriptedResponse;
using platform::Json;
namespace screen = diro::testing;

// Adding the sheet to a shown window is enough to start the scan; the test presses just the fill
// button. The scan's reply decides what the fill sends: the field id, the URL and the revision.
TEST(AssistSheetOverTheBrowser, AScanThenAFillGoThroughTheSessionsApplicationEndpoint) {
  screen::TemporaryDirectory home("diro-assist-browser");
  // Set before the account and the store are made, so that anything written under the user's data
  // folder lands in the temporary one.
  screen::ScopedEnvironment data("XDG_DATA_HOME", (home.path() / ".local/share").c_str());
  accounts::testing::SignedInTestAccount account;
  DiroApplicationStore store(account.uid, [] { return true; });
  // Saved and waited for before the sheet exists: this first name is the one value the fill can
  // offer for the scanned field.
  platform::runUntilComplete(store.save(DiroApplicationBundle(DiroApplicationProfile::fromMap(
      Json{{"version", 1}, {"fields", {{"firstName", "Ada"}}}, {"work", Json::array()}, {"education", Json::array()},
           {"references", Json::array()}, {"answers", Json::array()}}))));

  BrowserFixture fixture;
  std::vector<Json> bodies;
  // Notes the body before answering, and treats an action other than "scan" as the fill.
  fixture.service.route("sessions/*/application", [&](const RecordedRequest& request) {
    const Json body = request.json();
    bodies.push_back(body);
    if (body.at("action") == "scan") {
      return ScriptedResponse::json(Json{{"protocol", "diro.application.v1"},
                                         {"url", "https://apply.example.com/form"},
                                         {"revision", std::string(64, 'b')},
                                         {"fields", Json::array({{{"id", "f1"}, {"label", "First name"}, {"name", "given"},
                                                                  {"type", "text"}, {"filled", false}, {"required", true},
                                                                  {"options", Json::array()}}})}});
    }
    return ScriptedResponse::json(Json{{"protocol", "diro.application.v1"}, {"filled", Json::array({"f1"})},
                                       {"skipped", Json::array()}, {"changed", false}});
  });
  browser::OstrelBrowserController* controller = fixture.makeController();
  fixture.openGeneral(*controller);
  // One frame is sent and waited for, so the session is known to be live before the sheet uses the
  // controller.
  fixture.service.sendFrame(Json::object(), browser::testing::testPng(4, 7));
  ASSERT_TRUE(fixture.waitFor([&] { return controller->frame().has_value(); }));

  screen::TestWindow window(360, 720);
  ui::ThemeHost theme;
  theme.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false));
  Gtk::Box root;
  ui::ScopeAttachment themed = theme.attachTo(root);
  // The sheet reaches the browser through the callback given here: the controller turns the
  // request into a call to the route scripted above.
  DiroApplicationAssistSheet sheet(
      diro::testing::signedInJobsService(account),
      [controller](platform::OrderedJson request) { return controller->applicationAction(std::move(request)); },
      account.controller);
  root.pack_start(sheet);
  window.show(root);
  // The fill button shows up once the scan has been answered, so waiting for it also covers the
  // first request.
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(window, "assist-fill") != nullptr; }, "the scan"))
      << screen::textOf(window.window());
  screen::press(window, "assist-fill");
  // One id in "filled" and an empty "skipped" match the 1 and the 0 of this sentence.
  const std::string filled =
      "Filled 1 fields; 0 need attention. Review the application in the browser, then inspect the next step. Nothing "
      "was marked submitted by the app.";
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::showsText(window.window(), filled); }, "the fill"))
      << screen::textOf(window.window());
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0], (Json{{"action", "scan"}}));
  // The value is keyed by the scanned id "f1", not by the label "First name" or the name "given".
  // The URL and the revision are the scan's own, sent back unchanged.
  EXPECT_EQ(bodies[1], (Json{{"action", "fill"}, {"url", "https://apply.example.com/form"}, {"revision", std::string(64, 'b')},
                             {"values", {{"f1", "Ada"}}}}));
}

}  // namespace
}  // namespace diro::jobs
