/*
 * Lays out one generated report from top to bottom: summary, lists, framework cards, evidence with
 * its dates, and source buttons. All content is built once in the constructor from the report's
 * JSON, so a different report needs a new widget. Text goes through `addText`, while sources
 * become buttons whose clicks start a coroutine bound to this widget's lifetime.
 */
#include <diro/finance/pages/report_body.h>

#include <diro/finance/zu_vaderezuz_json.h>
#include <diro/finance/zu_vaderezuz_links.h>
#include <diro/ui/keys.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "page_parts.h"

namespace diro::finance {

namespace {

using platform::OrderedJson;

constexpr int kGap = 12;

const OrderedJson& memberOr(const OrderedJson& object, std::string_view key) {
  return zuVaderezuzMember(object, key);
}

using ui::wrappingLabel;
using parts::sentAsIs;

}  // namespace

ZuVaderezuzReportBody::ZuVaderezuzReportBody(const VavEverizireDazore& report,
                                             ZuVaderezuzOpenSource openSource)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, kGap), openSource_(std::move(openSource)) {
  ui::setKey(*this, "zu-vaderezuz-report-body");
  // Fields of the report read with `[]` and `get` must be present and of the expected type, as no
  // fallback is applied to them. Evidence fields go through `memberOr` instead, and each has its
  // own text for values that are not usable.
  const OrderedJson& body = report.report();
  const OrderedJson& evidence = report.evidence();

  addText(body["summary"].get<std::string>(), "diro-body-large");
  addSection("Strengths", body["strengths"]);
  addSection("Weaknesses", body["weaknesses"]);
  addSection("Risks", body["risks"]);
  addSection("What remains unknown", body["unknowns"]);

  addText("Investors\u2019 Table", "diro-title-large");
  addText("Generated framework perspectives. These investors are not speaking, participating or "
          "endorsing this asset.");
  for (const OrderedJson& row : body["investorsTable"]) {
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kGap / 2);
    card->get_style_context()->add_class("diro-card");
    card->pack_start(wrappingLabel(row["framework"].get<std::string>() + " framework", "diro-title-medium"),
                     Gtk::PACK_SHRINK);
    card->pack_start(wrappingLabel(row["assessment"].get<std::string>(), nullptr), Gtk::PACK_SHRINK);
    for (const OrderedJson& question : row["questions"]) {
      card->pack_start(wrappingLabel("\u2022 " + question.get<std::string>(), nullptr), Gtk::PACK_SHRINK);
    }
    pack_start(*card, Gtk::PACK_SHRINK);
  }

  addText("Evidence and dates", "diro-title-medium");
  addText("Generated: " + dateText(report.object()["generatedAt"]) + "\n" +
          "Input observation: " + dateText(memberOr(evidence, "asOf")) + "\n" +
          "Fibonacci assessment: " + dateText(memberOr(evidence, "scoredAt")) + "\n" +
          "Assessment status: " + shownStatus(evidence));
  const OrderedJson& study = memberOr(evidence, "study");
  const OrderedJson& gain = memberOr(study, "projectedGainPct");
  // Only a JSON number counts as a gain: 12.5 shows as "12.5%", while a text holding the same
  // digits shows "Not supplied". The two counts are more lenient, so hits of 7 with a null
  // observed count show as "7 / 0".
  addText("Projected reference: " + (gain.is_number() ? gain.dump() + "%" : std::string("Not supplied")) +
          " \u00B7 Historical hits: " + sentAsIs(memberOr(study, "historicalHits")) + " / " +
          sentAsIs(memberOr(study, "historicalObserved")));
  addText("Based on the supplied snapshot; no live research was performed. Source links identify "
          "the supplied market evidence. This generated educational assessment is not "
          "personalized financial advice or a guarantee.");
  for (const OrderedJson& source : report.object()["sources"]) addSource(source);
}

std::string ZuVaderezuzReportBody::shownStatus(const OrderedJson& evidence) {
  const OrderedJson& status = memberOr(evidence, "status");
  // A status that is not a text is still shown, in its JSON form, so null reads "null".
  return status.is_string() ? status.get<std::string>() : status.dump();
}

// Static, so the saved panel can word its dates the same way without having a report body.
std::string ZuVaderezuzReportBody::dateText(const OrderedJson& value) {
  return parts::isoUtcOr(value, "Not supplied");
}

void ZuVaderezuzReportBody::addText(const std::string& text, const char* styleClass) {
  pack_start(wrappingLabel(text, styleClass), Gtk::PACK_SHRINK);
}

void ZuVaderezuzReportBody::addSection(const char* heading, const OrderedJson& items) {
  addText(heading, "diro-title-medium");
  for (const OrderedJson& item : items) addText("\u2022 " + item.get<std::string>());
}

void ZuVaderezuzReportBody::addSource(const OrderedJson& source) {
  Gtk::Button* button = &parts::iconTextButton(source["title"].get<std::string>(), "zu-vaderezuz-source");
  std::string url = source["url"].get<std::string>();
  // The address is captured by value because the local `url` is gone by the time of a click.
  button->signal_clicked().connect([this, url] {
    // Checked at the click: an address that is refused, or a body without an opener, does nothing
    // and shows no message.
    if (!zuVaderezuzIsHttpsAddress(url) || !openSource_) return;
    // The ticket comes from this widget's own `lifetime_`, which ties the failure message to the
    // widget that serves as its context.
    lifetime_.spawn(parts::openOrSay(openSource_, url, lifetime_.ticket(), *this, "Unable to open this source."),
                    "Opening a report source");
  });
  pack_start(*button, Gtk::PACK_SHRINK);
}

}  // namespace diro::finance
