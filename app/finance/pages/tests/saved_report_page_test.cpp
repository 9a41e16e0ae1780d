/*
 * Checks the saved report page as a user sees it: the text it renders, the opening of its source,
 * the switch when the account changes, and the Home button. The tests share one route: a fixture
 * asset becomes evidence, the evidence becomes a summary object, and fromMap turns both into the
 * report that a page or body widget shows. The fixture supplies a signed-in uid that a test can
 * change and an opener that records urls where a browser would start.
 */
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/finance/pages/saved_report_page.h>
#include <diro/finance/zu_vaderezuz_evidence.h>
#include <diro/platform/errors.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include "../../tests/feed_fixtures.h"
#include "../../tests/report_fixtures.h"
#include "finance_screen_fixture.h"

namespace diro::finance {
namespace {

using platform::runUntilComplete;

using testing::textOf;

// Applies the change before the evidence is built, so a test edits the raw asset and the derived
// fields follow. The fixed status is where "Assessment status: stale" in the expected text comes
// from.
OrderedJson evidenceWith(const std::function<void(OrderedJson&)>& change) {
  OrderedJson asset = testing::validAsset();
  change(asset);
  return zuVaderezuzEvidence(asset, "stale");
}

class SavedReportPageTest : public ::testing::Test {
 protected:
  // The uid reader looks at current at call time, so a later assignment changes what the account
  // sees. It captures the fixture by pointer, so the account must not outlive the test.
  std::shared_ptr<ZuVaderezuzAccount> account() {
    return std::make_shared<ZuVaderezuzAccount>(signedIn.uid,
                                                [this] { return current; }, signedIn.controller);
  }
  ZuVaderezuzOpenSource recordingOpener() {
    return [this](std::string url) -> platform::Task<void> {
      // Recorded before the failure is raised, so a failed opening still counts as an attempt.
      opened.push_back(url);
      if (openFails) throw StateError("No browser.");
      co_return;
    };
  }

  accounts::testing::SignedInTestAccount signedIn;
  // Initialised from signedIn, which therefore has to be declared first.
  std::optional<std::string> current = signedIn.uid;
  std::vector<std::string> opened;
  bool openFails = false;
  diro::testing::TestWindow window;
};

TEST_F(SavedReportPageTest, ShowsTheReportAndItsEvidence) {
  // The empty asOf and the erased gain produce the two "Not supplied" texts below; 10:00 at +02:00
  // is expected back as 08:00 UTC.
  OrderedJson evidence = evidenceWith([](OrderedJson& asset) {
    asset["asOf"] = "";
    asset["scoredAt"] = "2026-03-05T10:00:00+02:00";
    asset["study"].erase("projectedGainPct");
  });
  OrderedJson object = testing::validSummary(evidence);
  SavedReportPage page(VavEverizireDazore::fromMap(object, evidence), account(), recordingOpener());
  window.show(page);

  std::string text = textOf(page);
  for (const char* expected :
       {"Saved ViVi Vizerivor Summary \u00B7 Asset btc\n", "A measured view.\n", "Strengths\n\u2022 Liquidity\n",
        "What remains unknown\n\u2022 Future adoption\n", "Investors\u2019 Table\n",
        "Isvander Tessmark framework\nSteady cash flows.\n\u2022 What moat remains?\n",
        "Generated: 2026-03-05T09:00:00.000Z\nInput observation: Not supplied\n"
        "Fibonacci assessment: 2026-03-05T08:00:00.000Z\nAssessment status: stale\n",
        "Projected reference: Not supplied \u00B7 Historical hits: 3 / 5\n", "Market page\n"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
  }
}

TEST_F(SavedReportPageTest, OpensOnlyHttpsSourcesAndSaysWhenOpeningFails) {
  for (const char* url : {"http://market.example.test/btc", "https://market.example.test/btc"}) {
    // Evidence and summary are rebuilt for each url because fromMap rejects a report whose sources
    // differ from its evidence.
    OrderedJson evidence = evidenceWith([&](OrderedJson& asset) { asset["sourceUrl"] = url; });
    ZuVaderezuzReportBody body(VavEverizireDazore::fromMap(testing::validSummary(evidence), evidence),
                               recordingOpener());
    window.show(body);
    openFails = true;
    diro::testing::press(body, "zu-vaderezuz-source");
    diro::testing::pump();
  }
  EXPECT_EQ(opened, std::vector<std::string>{"https://market.example.test/btc"});
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return window.host().currentSnackBar() != nullptr; },
                                       "the snack bar"));
  EXPECT_NE(textOf(*window.host().currentSnackBar()).find("Unable to open this source."), std::string::npos);
}

TEST_F(SavedReportPageTest, SwitchesAtOnceWhenTheAccountChanges) {
  OrderedJson evidence = evidenceWith([](OrderedJson&) {});
  SavedReportPage page(VavEverizireDazore::fromMap(testing::validSummary(evidence), evidence), account(),
                       recordingOpener());
  window.show(page);
  EXPECT_EQ(diro::testing::maybeFind(page, "zu-vaderezuz-account-changed"), nullptr);

  // This assignment notifies nobody; the page learns of the change through restore() on the next
  // line.
  current = "someone-else";
  runUntilComplete(signedIn.controller->restore());  // the controller tells its listeners
  EXPECT_NE(diro::testing::maybeFind(page, "zu-vaderezuz-account-changed"), nullptr);
  EXPECT_EQ(diro::testing::maybeFind(page, "zu-vaderezuz-report-body"), nullptr);
  EXPECT_EQ(textOf(page).find("A measured view."), std::string::npos);
}

TEST_F(SavedReportPageTest, HomeClosesEveryPageAboveTheFirst) {
  ui::Navigator navigator;
  window.show(navigator);
  navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("finance"), ui::RouteSettings{"first"}));
  navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("detail"), ui::RouteSettings{"detail"}));
  OrderedJson evidence = evidenceWith([](OrderedJson&) {});
  auto report = VavEverizireDazore::fromMap(testing::validSummary(evidence), evidence);
  navigator.push(std::make_shared<ui::PageRoute>(
      std::make_unique<SavedReportPage>(report, account(), recordingOpener()), ui::RouteSettings{"report"}));
  diro::testing::pump();
  diro::testing::press(window, "diro-phone-home");
  diro::testing::pump();
  // Three routes were pushed, and one press must remove both upper ones, not just the report.
  ASSERT_EQ(navigator.history().size(), 1u);
  EXPECT_EQ(navigator.currentRoute()->settings().name, "first");
}

}  // namespace
}  // namespace diro::finance
