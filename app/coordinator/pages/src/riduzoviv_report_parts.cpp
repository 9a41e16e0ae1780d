/*
 * Turns one saved report into a card and finds its resource contributions among the receipts. A
 * report holds its recommendations as JSON text inside a string member and its topics as the lines
 * of another, so both are decoded whenever a card is built. The contributions arrive already
 * collected, since the caller gets them from riduzovivContributions() and puts them into the card.
 * Members that are missing or of the wrong type read as empty text, and unfit list entries are
 * skipped. Nothing is kept here between calls: the set of open tiles and the callbacks belong to
 * the caller.
 */
#include "riduzoviv_report_parts.h"

#include <diro/platform/text_helpers.h>
#include <diro/ui/keys.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/expander.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <sstream>

namespace diro::coordinator {
namespace {

constexpr const char* kDone = "done:";
constexpr const char* kPartial = "Some resources were unavailable. See the report for remaining gaps.";

// One reading rule for all report members: a missing member and one that isn't a string both give
// the empty text, so callers need no checks.
std::string textMember(const platform::OrderedJson& object, const char* name) {
  auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// "Original resource contribution (op-1)" unless the operation's metadata names its capability
// and the issues it answers.
std::string contributionTitle(const std::string& reportId, const std::string& operationId,
                              const RiduzovivOperations& receipts) {
  auto metadata = receipts.find(reportId + "/@metadata/" + operationId);
  if (metadata != receipts.end()) {
    platform::OrderedJson decoded = platform::parseOrderedJsonOrDiscarded(metadata->second);
    // With {"capability":"search","issueIds":["i1","i2"]} the title becomes "search • i1, i2".
    // Text that doesn't parse, or issueIds that is no array, falls through to the title with the
    // operation id.
    if (decoded.is_object() && decoded.contains("issueIds") && decoded["issueIds"].is_array()) {
      std::string issues;
      for (const platform::OrderedJson& id : decoded["issueIds"]) {
        if (!issues.empty()) issues += ", ";
        // An id that isn't a string is shown as its JSON text, so the number 7 appears as "7".
        issues += id.is_string() ? id.get<std::string>() : id.dump();
      }
      const platform::OrderedJson& capability = decoded.value("capability", platform::OrderedJson());
      return (capability.is_string() ? capability.get<std::string>() : capability.dump()) + " \u2022 " + issues;
    }
  }
  return "Original resource contribution (" + operationId + ")";
}

Gtk::Label& addLabel(Gtk::Box& box, const std::string& text, const char* styleClass, bool selectable = false) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_selectable(selectable);
  if (styleClass) label->get_style_context()->add_class(styleClass);
  box.pack_start(*label, Gtk::PACK_SHRINK);
  return *label;
}

// The caller owns the returned tile until it is handed to a container. `expanded` may be null, and
// the tile then starts closed and remembers nothing; otherwise the set must outlive the tile,
// whose handler keeps the pointer.
std::unique_ptr<Gtk::Widget> contributionTile(const std::string& reportId, const RiduzovivContribution& contribution,
                                              const std::string& key, std::set<std::string>* expanded) {
  auto tile = std::make_unique<Gtk::Expander>();
  tile->get_style_context()->add_class("diro-expansion-tile");
  ui::setKey(*tile, key);
  auto* title = Gtk::make_managed<Gtk::Label>(contribution.title);
  title->set_xalign(0);
  title->set_line_wrap(true);
  title->get_style_context()->add_class("diro-list-tile-title");
  tile->set_label_widget(*title);
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->set_margin_top(6);
  ui::setKey(addLabel(*body, contribution.text, "diro-body-medium", true), key + "-text");
  tile->add(*body);
  const std::string identity = riduzovivContributionIdentity(reportId, contribution);
  if (expanded) {
    // The remembered state is applied before the handler is connected, so restoring it doesn't
    // write to the set.
    tile->set_expanded(expanded->contains(identity));
    Gtk::Expander* raw = tile.get();
    // The handler captures the raw pointer of the very widget it is connected to, so it can't run
    // after that widget is gone.
    raw->property_expanded().signal_changed().connect([raw, expanded, identity] {
      if (raw->get_expanded()) {
        expanded->insert(identity);
      } else {
        expanded->erase(identity);
      }
    });
  }
  return tile;
}

Gtk::Button& addButton(Gtk::Box& box, const std::string& label, const std::string& key, const char* styleClass,
                       const char* icon = nullptr) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  button->get_style_context()->add_class(styleClass);
  if (icon) {
    button->set_image(*Gtk::make_managed<Gtk::Image>(icon, Gtk::ICON_SIZE_BUTTON));
    button->set_always_show_image(true);
  }
  button->set_halign(Gtk::ALIGN_START);
  ui::setKey(*button, key);
  box.pack_start(*button, Gtk::PACK_SHRINK);
  return *button;
}

}  // namespace

// Takes the finished operations of one report out of the receipts, in key order. For report "r1"
// the entry "r1/op-1" = "done:Hello" gives operation "op-1" with the text "Hello", while
// "r1/@metadata/op-1" only serves the title.
std::vector<RiduzovivContribution> riduzovivContributions(const std::string& reportId,
                                                          const RiduzovivOperations& receipts) {
  std::vector<RiduzovivContribution> contributions;
  // The slash belongs to the prefix, so that report "r1" doesn't pick up "r10/op-1".
  const std::string prefix = reportId + "/";
  // Keys with the same prefix lie next to each other in the ordered map, so the scan can stop at
  // the first key that doesn't match.
  for (auto it = receipts.lower_bound(prefix); it != receipts.end() && it->first.starts_with(prefix); ++it) {
    const std::string operationId = it->first.substr(prefix.size());
    // A second slash marks other entries of the report, such as "@metadata/op-1" or
    // "@request/plan/…", which are no contributions themselves.
    if (operationId.empty() || operationId.find('/') != std::string::npos) continue;
    // An operation that has a receipt but no result yet is left out of the card.
    if (!it->second.starts_with(kDone)) continue;
    contributions.push_back({operationId, contributionTitle(reportId, operationId, receipts),
                             it->second.substr(std::char_traits<char>::length(kDone))});
  }
  return contributions;
}

// Gives an empty list for text that is no JSON array, and drops single entries without harm to the
// others: of [{"appId":"a","action":"b","reason":"c"},{"appId":"x"}] only the first remains.
std::vector<RiduzovivRecommendation> riduzovivRecommendations(const std::string& json) {
  std::vector<RiduzovivRecommendation> recommendations;
  platform::OrderedJson decoded = platform::parseOrderedJsonOrDiscarded(json);
  if (!decoded.is_array()) return recommendations;
  for (const platform::OrderedJson& entry : decoded) {
    if (!entry.is_object()) continue;
    // contains() has to come first, because entry is const and its subscript operator can't handle
    // a missing member.
    auto isText = [&](const char* name) { return entry.contains(name) && entry[name].is_string(); };
    if (!isText("appId") || !isText("action") || !isText("reason")) continue;
    recommendations.push_back({entry["appId"], entry["action"], entry["reason"]});
  }
  return recommendations;
}

std::string RiduzovivReportCard::id() const { return textMember(report, "id"); }

// A contribution whose text or title has changed gets another identity, so its tile starts closed
// again.
std::string riduzovivContributionIdentity(const std::string& reportId, const RiduzovivContribution& contribution) {
  // The four strings form a JSON array, whose quoting keeps them apart; plain joining could make
  // different contributions look alike.
  platform::OrderedJson identity = {reportId, contribution.operationId, contribution.title, contribution.text};
  return identity.dump();
}

// The keys of all parts start with the report's id, so parts of different cards stay distinct as
// long as the ids do. `actions` is needed only during the call, except for the set that `expanded`
// points to.
std::unique_ptr<Gtk::Widget> buildRiduzovivReportCard(const RiduzovivReportCard& shown, const RiduzovivCardActions& actions) {
  const std::string id = shown.id();
  const std::string key = "riduzoviv-report-" + id;
  auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  card->get_style_context()->add_class("diro-card");
  // The card's own margin belongs to its look; the padding sits on what it holds.
  auto* frame = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  frame->set_margin_start(16);
  frame->set_margin_end(16);
  frame->set_margin_top(16);
  frame->set_margin_bottom(16);
  card->pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);

  const std::string createdAt = textMember(shown.report, "createdAt");
  // An ISO time is cut at its 'T' down to the day. Without a 'T', find() gives npos and substr()
  // keeps the whole text.
  ui::setKey(addLabel(*frame, createdAt.substr(0, createdAt.find('T')), "diro-title-small"), key + "-date");
  if (textMember(shown.report, "completion") == "partial") {
    ui::setKey(addLabel(*frame, kPartial, "diro-body-small"), key + "-partial");
  }
  ui::setKey(addLabel(*frame, textMember(shown.report, "text"), "diro-body-medium", true), key + "-text");

  for (const RiduzovivContribution& contribution : shown.contributions) {
    // release() gives up the unique_ptr's ownership and Gtk::manage() passes it to the frame,
    // which then destroys the tile along with itself.
    frame->pack_start(*Gtk::manage(contributionTile(id, contribution, key + "-resource-" + contribution.operationId,
                                                    actions.expanded).release()),
                      Gtk::PACK_SHRINK);
  }

  int index = 0;
  for (const RiduzovivRecommendation& recommendation : riduzovivRecommendations(textMember(shown.report, "recommendations"))) {
    // Unfit entries were filtered out before, so the numbers in the row keys run from 0 without
    // gaps.
    const std::string rowKey = key + "-app-" + std::to_string(index++);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->get_style_context()->add_class("diro-list-tile");
    ui::setKey(*row, rowKey);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    addLabel(*texts, recommendation.action, "diro-list-tile-title");
    addLabel(*texts, recommendation.reason, "diro-list-tile-subtitle");
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    Gtk::Button& open = addButton(*row, "Open app", rowKey + "-open", "diro-text");
    open.set_valign(Gtk::ALIGN_CENTER);
    // The callback and the id are copied into the handler, because `actions` and the decoded list
    // are gone by the time the user clicks.
    open.signal_clicked().connect([openApp = actions.openApp, appId = recommendation.appId] {
      if (openApp) openApp(appId);
    });
    frame->pack_start(*row, Gtk::PACK_SHRINK);
  }

  std::istringstream topics(textMember(shown.report, "topics"));
  std::string line;
  index = 0;
  while (std::getline(topics, line)) {
    // Trimming comes before the test, so lines of blanks give no button and use up no number:
    // "sleep", an empty line and " budgeting " become learn-0 "sleep" and learn-1 "budgeting".
    std::string topic = platform::diroTrimmedText(line);
    if (topic.empty()) continue;
    Gtk::Button& learn = addButton(*frame, "Learn: " + topic, key + "-learn-" + std::to_string(index++), "diro-outlined",
                                   "accessories-dictionary-symbolic");
    learn.signal_clicked().connect([openLessons = actions.openLessons, topic] {
      if (openLessons) openLessons(topic);
    });
  }
  // GTK widgets start hidden, and the list may build this card long after the page's own
  // show_all_children().
  card->show_all();
  return card;
}

}  // namespace diro::coordinator
