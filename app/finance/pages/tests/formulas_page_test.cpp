/*
 * Checks the formulas page from the outside, by widget keys and shown text, for basic and full
 * reports, sign-out, a mismatched asset and changed values. Most tests edit a valid report
 * fixture, pass it to show(), which parses it and pushes a page, and then call waitUntilOpened()
 * before reading anything, because the page checks the report first. That check ends either in the
 * provenance block or in a message with a retry button. The last test calls the page's static text
 * helpers without a window.
 */
#include <diro/finance/pages/formulas_page.h>

#include <diro/testing/readable_text.h>
#include <diro/finance/zu_vaderezuz_evidence.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/screen.h>
#include <diro/ui/list_view.h>

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/expander.h>

#include "../../tests/feed_fixtures.h"
#include "../../tests/report_fixtures.h"
#include "finance_screen_fixture.h"

namespace diro::finance {
namespace {

using namespace testing;
using diro::testing::find;
using diro::testing::findRow;
using diro::testing::maybeFind;

// Both texts are compared whole with the page's message label, so a change of wording there must
// be repeated here.
const std::string kSignedOut = "The signed-in account changed. Reopen ZuVaderezuz.";
const std::string kUnopenable = "This saved Formulas report could not be opened. Your Portfolio is retained.";

// A basic report: formulas 41, 42 and 43 are fractions, 50 and 51 multiples.
OrderedJson basicReport(const OrderedJson& evidence) {
  OrderedJson report = validFormulaReport(evidence);
  report["scope"] = "basic";
  for (int id : {41, 42, 43, 50, 51}) {
    // Formulas are stored in id order starting at 1, so formula 41 is at index 40.
    OrderedJson& formula = report["formulas"][id - 1];
    // The two values show both formats: 0.1234 as a fraction reads 12.34%, and 1.5 as a multiple
    // reads 1.50×.
    formula["value"] = id < 50 ? 0.1234 : 1.5;
    formula["unit"] = id < 50 ? "fraction" : "x";
  }
  return report;
}

class FormulasPageTest : public FinanceScreenTest {
 protected:
  OrderedJson asset = validAsset();
  // Built from `asset`, so it must stay declared after it.
  OrderedJson evidence = zuVaderezuzEvidence(asset, "active");

  // The report is parsed against its own evidence, while `entryAsset` is passed to the page
  // separately. A test can therefore pair a well-formed report with an entry it does not belong
  // to. The returned reference is good only while the page's route stays open, since the navigator
  // takes the page over.
  ZuVaderezuzFormulasPage& show(const OrderedJson& report, const OrderedJson& entryAsset,
                                const std::string& savedAt = "2026-03-06T10:00:00Z") {
    auto page = std::make_unique<ZuVaderezuzFormulasPage>(
        ZuVaderezuzFormulasPage::Values{
            .asset = entryAsset,
            .status = "active",
            .account = account(),
            .report = std::make_shared<const ZuVaderezuzFormulaReport>(
                ZuVaderezuzFormulaReport::fromMap(report, report["evidence"])),
            .savedAt = savedAt},
        recordingOpener());
    ZuVaderezuzFormulasPage& shown = *page;
    open(std::move(page));
    return shown;
  }
  void waitUntilOpened() {
    // Waiting for the loading widget to go is not enough: the outcome, provenance or message, must
    // be there too, or a test could read the page before it shows either.
    ASSERT_TRUE(diro::testing::pumpUntil(
        [&] { return maybeFind(window, "zu-vaderezuz-formulas-loading") == nullptr && (maybeFind(window, "zu-vaderezuz-provenance") || maybeFind(window, "zu-vaderezuz-formulas-message")); },
        "the report's check"));
    diro::testing::pumpFrame(window);
  }
  // Reads with Reach::all because the details are checked on cards that the test has not expanded.
  std::string cardText(int id) { return textOf(findRow(window, "zu-vaderezuz-formula-" + std::to_string(id)), ui::Reach::all); }
};

TEST_F(FormulasPageTest, ABasicReportShowsFiveRatiosAsPercentagesAndMultiplesAndNoRatings) {
  show(basicReport(evidence), asset);
  waitUntilOpened();
  EXPECT_TRUE(showsText(window, "Basic financial ratios"));
  EXPECT_TRUE(showsText(window, "Five statement ratios"));
  // Looked up with Reach::all, so a rating that was built but not on view would fail the test too.
  EXPECT_EQ(maybeFind(window, "zu-vaderezuz-rating-day", ui::Reach::all), nullptr);
  EXPECT_EQ(textOf(window, ui::Reach::all).find("Four horizon ratings"), std::string::npos);

  auto& list = find<ui::ListView>(window, "zu-vaderezuz-formulas-list");
  // The report still holds its other formulas; basic scope is what cuts the list to ids 41, 42,
  // 43, 50 and 51, plus the limits row.
  ASSERT_EQ(list.model().count(), 6) << "five ratios and the closing block";
  std::vector<std::string> keys;
  for (int i = 0; i < 5; ++i) keys.push_back(list.model().keyAt(i));
  EXPECT_EQ(keys, (std::vector<std::string>{"zu-vaderezuz-formula-41", "zu-vaderezuz-formula-42",
                                            "zu-vaderezuz-formula-43", "zu-vaderezuz-formula-50",
                                            "zu-vaderezuz-formula-51"}));
  EXPECT_NE(cardText(41).find("Formula 41\n12.34% \u00B7 Calculated\n"), std::string::npos) << cardText(41);
  EXPECT_NE(cardText(51).find("Formula 51\n1.50\u00D7 \u00B7 Calculated\n"), std::string::npos) << cardText(51);
  const std::string limits = textOf(findRow(window, "zu-vaderezuz-formulas-limits"));
  EXPECT_EQ(limits, "Limits\n\u2022 One filing only.\n") << "no rating notes in basic mode";
}

TEST_F(FormulasPageTest, AFullReportListsEveryFormulaWithItsDetailsAndTheRatings) {
  OrderedJson report = validFormulaReport(evidence);
  // Index 6 is formula 7. Its empty unit must read "Not specified" and its empty inputs "Data not
  // found", rather than leave blank lines.
  report["formulas"][6]["unit"] = "";
  report["formulas"][6]["inputs"] = OrderedJson::object();
  // Index 7 is formula 8. The status gives "Data not found" beside its category, the null value
  // gives the same words as its result, and the missing names are joined as "revenue, assets".
  report["formulas"][7]["status"] = "missing_inputs";
  report["formulas"][7]["value"] = nullptr;
  report["formulas"][7]["missing"] = {"revenue", "assets"};
  report["formulas"][7]["reason"] = "No filing lists revenue.";
  // Only the verdict changes, and the mid term card then reads "N/A · Favourable", so the word
  // after the dot does not follow the verdict.
  report["ratings"][1]["verdict"] = "not_applicable";
  report["data"]["sources"].push_back({{"title", "Plain page"}, {"url", "https://filings.example.test/plain"}});
  // An unreadable save date must not keep the report from opening; only the date in the heading
  // becomes "Data not found".
  show(report, asset, "not a date");
  waitUntilOpened();
  EXPECT_TRUE(showsText(window, "Saved to Portfolio: Data not found \u00B7 Original call snapshot"));
  EXPECT_TRUE(showsText(window, "Four horizon ratings"));
  const std::string longTerm = textOf(find(window, "zu-vaderezuz-rating-long_term"));
  EXPECT_EQ(longTerm, "Long term\nFavourable\nMargins hold.\nRelated formulas: 1, 2, 3\nMargin: Data not found \u00B7 \n");
  EXPECT_NE(maybeFind(find(window, "zu-vaderezuz-rating-long_term"), "zu-vaderezuz-thumbs-up"), nullptr);
  EXPECT_NE(textOf(find(window, "zu-vaderezuz-rating-mid_term")).find("N/A \u00B7 Favourable"), std::string::npos);

  auto& list = find<ui::ListView>(window, "zu-vaderezuz-formulas-list");
  // Formulas 1 to 130, one row each, and the closing limits row.
  ASSERT_EQ(list.model().count(), 131);
  const std::string seventh = cardText(7);
  for (const char* line : {"7. Formula 7\n", "Unit: Not specified\n", "Supplied operands (source mapping, dates and units above):\nData not found\n",
                           "Explanation: Uses trailing revenue.\n"}) {
    EXPECT_NE(seventh.find(line), std::string::npos) << line << "\nin:\n" << seventh;
  }
  EXPECT_EQ(seventh.find("Owner formula"), std::string::npos);
  for (const char* line : {"Valuation \u00B7 Data not found\n", "Result: Data not found\n",
                           "Missing inputs: revenue, assets\n", "Reason: No filing lists revenue.\n"}) {
    EXPECT_NE(cardText(8).find(line), std::string::npos) << line << "\nin:\n" << cardText(8);
  }
  EXPECT_NE(cardText(103).find("Owner formula \u00B7 experimental / unvalidated\n"), std::string::npos);
  EXPECT_NE(cardText(2).find("Result: 2\n"), std::string::npos);
  EXPECT_NE(cardText(2).find("a: 2\nb: 1\n"), std::string::npos);
  EXPECT_NE(textOf(findRow(window, "zu-vaderezuz-formulas-limits")).find("Day trading: Too short to judge.\n"),
            std::string::npos);

  // An expanded card stays expanded when its row is built again.
  Gtk::Widget& row = findRow(window, "zu-vaderezuz-formula-2");
  auto& expander = find<Gtk::Expander>(row, "zu-vaderezuz-formula-card-2");
  diro::testing::tap(*expander.get_label_widget());
  EXPECT_TRUE(expander.get_expanded());
  // Going to the last formula moves the list far from card 2, so its row can be dropped and
  // rebuilt. The card is then looked up afresh, because `row` and `expander` may no longer refer
  // to live widgets.
  findRow(window, "zu-vaderezuz-formula-130");
  EXPECT_TRUE(find<Gtk::Expander>(findRow(window, "zu-vaderezuz-formula-2"), "zu-vaderezuz-formula-card-2").get_expanded());
}

TEST_F(FormulasPageTest, TheFormulasPageAtPhoneSizeInEveryPresentation) {
  OrderedJson report = validFormulaReport(evidence);
  report["ratings"][1]["verdict"] = "thumbs_down";
  // Parsed once and shared as const, so each presentation draws the same report.
  auto opened = std::make_shared<const ZuVaderezuzFormulaReport>(ZuVaderezuzFormulaReport::fromMap(report, evidence));
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    // Made inside the loop, so one screen closes its pages and window before the next look is
    // applied.
    PresentedScreen screen(look, 360, 720);
    screen.open(std::make_unique<ZuVaderezuzFormulasPage>(
        ZuVaderezuzFormulasPage::Values{.asset = asset, .status = "active", .account = account(), .report = opened,
                                        .savedAt = "2026-03-06T10:00:00Z"},
        recordingOpener()));
    ASSERT_TRUE(diro::testing::pumpUntil([&] { return maybeFind(screen.window, "zu-vaderezuz-rating-day"); }, "the report"));
    diro::testing::pumpFrame(screen.window);
    diro::testing::saveScreenshot(screen.window.window(), look.screenshotName("zu-vaderezuz-formulas-360x720"));
    // Card 7 is opened after the screenshot, so the picture shows the page as first drawn and the
    // readability check covers an expanded card.
    Gtk::Widget& card = findRow(screen.window, "zu-vaderezuz-formula-7");
    diro::testing::tap(*find<Gtk::Expander>(card, "zu-vaderezuz-formula-card-7").get_label_widget());
    diro::testing::pumpFrame(screen.window);
    EXPECT_TRUE(diro::testing::expectReadableText(screen.window, "an open formula card"));
  }
}

TEST_F(FormulasPageTest, SourcesOpenOnlyByTheSourceRuleAndSayWhenOpeningFails) {
  OrderedJson report = validFormulaReport(evidence);
  show(report, asset);
  waitUntilOpened();
  // Set after the page is open, which works because the opener reads the flag at each call.
  openFails = true;
  diro::testing::press(window, "zu-vaderezuz-formula-source");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return !snackBarText().empty(); }, "the snack bar"));
  EXPECT_EQ(snackBarText(), "Unable to open this source.\n");
  // The address is recorded even though opening failed, which shows that the page did hand this
  // source to the opener.
  EXPECT_EQ(opened, std::vector<std::string>{"https://filings.example.test/10-k"});
}

TEST_F(FormulasPageTest, SigningOutHidesTheReportAtOnceAndDisablesTryAgain) {
  show(validFormulaReport(evidence), asset);
  waitUntilOpened();
  ASSERT_NE(maybeFind(window, "zu-vaderezuz-provenance"), nullptr);
  signInAs(std::nullopt);
  // No wait is needed beyond the pump in signInAs: the message must already have replaced the
  // report, and the list must be empty, so no formula stays readable after sign-out.
  EXPECT_EQ(find<Gtk::Label>(window, "zu-vaderezuz-formulas-message").get_text(), kSignedOut);
  EXPECT_FALSE(find<Gtk::Button>(window, "zu-vaderezuz-formulas-retry").get_sensitive());
  EXPECT_EQ(maybeFind(window, "zu-vaderezuz-provenance"), nullptr);
  EXPECT_EQ(find<ui::ListView>(window, "zu-vaderezuz-formulas-list").model().count(), 0);

  // Signing in again as the same user changes nothing on the page by itself.
  signInAs(signedIn.uid);
  EXPECT_EQ(maybeFind(window, "zu-vaderezuz-provenance"), nullptr);
  EXPECT_EQ(find<Gtk::Label>(window, "zu-vaderezuz-formulas-message").get_text(), kSignedOut);
  EXPECT_FALSE(find<Gtk::Button>(window, "zu-vaderezuz-formulas-retry").get_sensitive());
}

TEST_F(FormulasPageTest, AReportForAnotherSourceThanTheEntryDoesNotOpen) {
  OrderedJson elsewhere = validAsset("btc", "coinmarketcap");
  // The report's evidence describes the default asset, while the entry is btc from coinmarketcap.
  // Parsing succeeds, so it is the page's own check that refuses the report.
  show(validFormulaReport(evidence), elsewhere);
  waitUntilOpened();
  EXPECT_EQ(find<Gtk::Label>(window, "zu-vaderezuz-formulas-message").get_text(), kUnopenable);
  EXPECT_EQ(maybeFind(window, "zu-vaderezuz-provenance"), nullptr);
  EXPECT_TRUE(showsText(window, "Asset btc \u00B7 SYM")) << "the entry's asset names the page";
  diro::testing::press(window, "zu-vaderezuz-formulas-retry");  // checks again, with the same outcome
  waitUntilOpened();
  EXPECT_EQ(find<Gtk::Label>(window, "zu-vaderezuz-formulas-message").get_text(), kUnopenable);
}

TEST_F(FormulasPageTest, NewValuesStartOverAndTheSameValuesChangeNothing) {
  OrderedJson report = validFormulaReport(evidence);
  auto opened = std::make_shared<const ZuVaderezuzFormulaReport>(ZuVaderezuzFormulaReport::fromMap(report, evidence));
  ZuVaderezuzFormulasPage::Values values{
      .asset = asset, .status = "active", .account = account(), .report = opened, .savedAt = "2026-03-06T10:00:00Z"};
  auto made = std::make_unique<ZuVaderezuzFormulasPage>(values, recordingOpener());
  ZuVaderezuzFormulasPage& page = *made;
  open(std::move(made));
  waitUntilOpened();
  Gtk::Widget* provenance = maybeFind(window, "zu-vaderezuz-provenance");
  ASSERT_NE(provenance, nullptr);

  // Equal values must not start the check again. Comparing the widget pointer proves this, as a
  // rebuilt block with the same text would pass a text comparison.
  page.setValues(values);
  EXPECT_EQ(maybeFind(window, "zu-vaderezuz-provenance"), provenance) << "nothing was built again";
  EXPECT_EQ(maybeFind(window, "zu-vaderezuz-formulas-loading"), nullptr);

  // One changed field is enough to start over, even with the same report pointer. `provenance` may
  // be gone after this call and must not be used again.
  values.savedAt = "2026-03-07T10:00:00Z";
  page.setValues(values);
  waitUntilOpened();
  EXPECT_TRUE(showsText(window, "Saved to Portfolio: 2026-03-07T10:00:00.000Z \u00B7 Original call snapshot"));
}

TEST(FormulasPageTexts, StatusesHorizonsAndDates) {
  using Page = ZuVaderezuzFormulasPage;
  EXPECT_EQ(Page::displayStatus("missing_inputs"), "Data not found");
  EXPECT_EQ(Page::displayStatus("assumptions_required"), "Assumptions required");
  // An unknown status falls back to "Data not found", whereas an unknown horizon such as "weekly"
  // is shown as it came.
  EXPECT_EQ(Page::displayStatus("something new"), "Data not found");
  EXPECT_EQ(Page::horizonLabel("swing"), "Swing trading");
  EXPECT_EQ(Page::horizonLabel("weekly"), "weekly");
  // Times are turned into UTC with milliseconds: 08:04:09 at +01:00 becomes 07:04:09.000Z.
  EXPECT_EQ(Page::when("2026-03-05T08:04:09+01:00"), "2026-03-05T07:04:09.000Z");
  EXPECT_EQ(Page::when(""), "Data not found");
  // The sign is kept and two decimals are shown: -0.005 times 100 is -0.50%.
  EXPECT_EQ(Page::basicValue({{"unit", "fraction"}, {"value", -0.005}}), "-0.50%");
}

}  // namespace
}  // namespace diro::finance
