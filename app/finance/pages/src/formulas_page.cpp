/*
 * Checks a saved formula report again on a worker and shows it as one scrolling list: a header, a
 * card for each shown formula and a closing row of limits. load() starts run(), which sets the
 * shared state (opened_, error_, loading_) and calls rebuild() both before and after the check.
 * New values or a lost account move the lifetime to a new generation, so that an older run does
 * not write its result over the newer state. Rows are built on demand from opened_, which must be
 * set while the row count is above zero.
 */
#include <diro/finance/pages/formulas_page.h>

#include <diro/finance/pages/finance_frame.h>
#include <diro/finance/zu_vaderezuz_evidence.h>
#include <diro/finance/zu_vaderezuz_json.h>
#include <diro/finance/zu_vaderezuz_saved.h>
#include <diro/platform/worker.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/widget_tree.h>

#include <atkmm/object.h>
#include <gtkmm/expander.h>
#include <gtkmm/image.h>
#include <gtkmm/spinner.h>

#include <cstdio>

#include "page_parts.h"

namespace diro::finance {

namespace {

using ui::wrappingLabel;

// The first two texts serve both as exception messages and as page messages. run() does not show
// what an exception says: it picks one of the two by the state of the account.
const std::string kUnopenable = "This saved Formulas report could not be opened. Your Portfolio is retained.";
const std::string kSignedOut = "The signed-in account changed. Reopen ZuVaderezuz.";
const std::string kDataNotFound = "Data not found";

// The result is a reference, so the object passed in has to outlive its use.
const OrderedJson& member(const OrderedJson& object, std::string_view key) { return zuVaderezuzMember(object, key); }

// A value that is not a string becomes empty text, so a number read through this shows nothing.
// Numbers go through dump() instead.
std::string textOf(const OrderedJson& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// An empty string counts as missing here, just like a value of another type.
std::string orNotFound(const OrderedJson& value) {
  std::string text = textOf(value);
  return text.empty() ? kDataNotFound : text;
}

// Strings go in without quotes and other items as JSON text, so [41, 42] with ", " gives "41, 42".
// The separator depends on text already being there, so an empty first string leaves no leading
// separator.
std::string joined(const OrderedJson& list, const char* separator) {
  std::string text;
  for (const OrderedJson& item : list) {
    if (!text.empty()) text += separator;
    text += item.is_string() ? item.get<std::string>() : item.dump();
  }
  return text;
}

// The comparison is with JSON numbers: an id stored as the string "41" does not match, and no type
// makes it throw.
bool isBasicRatio(const OrderedJson& id) {
  return id == 41 || id == 42 || id == 43 || id == 50 || id == 51;
}

void put(Gtk::Box& box, Gtk::Widget& widget) { box.pack_start(widget, Gtk::PACK_SHRINK); }
void addText(Gtk::Box& box, const std::string& text, const char* style = nullptr) { put(box, wrappingLabel(text, style)); }
Gtk::Label& selectable(const std::string& text) {
  Gtk::Label& made = wrappingLabel(text);
  made.set_selectable(true);
  return made;
}

// The first formula note's explanation for the formula `id`, when there is one.
const OrderedJson* noteFor(const OrderedJson& report, const OrderedJson& id) {
  // The first matching note wins. The pointer leads into the report's own JSON and is good only
  // while that report lives.
  for (const OrderedJson& note : member(member(report, "explanation"), "formulaNotes")) {
    if (member(note, "formulaId") == id) return &member(note, "explanation");
  }
  return nullptr;
}

}  // namespace

// The row model starts empty, and its key function asks shownFormulas() each time, so keys follow
// the current report. load() comes after the widgets are made because it leads to rebuild(), which
// uses header_ and list_.
ZuVaderezuzFormulasPage::ZuVaderezuzFormulasPage(Values values, ZuVaderezuzOpenSource openSource)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      values_(std::move(values)),
      openSource_(std::move(openSource)),
      rows_(0, [this](int index) {
        // A formula row is keyed by its id, not its position. With the five basic ratios, indexes
        // 0 to 4 give formula keys and index 5, one past the end, gives the limits key.
        std::vector<const OrderedJson*> formulas = shownFormulas();
        if (index < static_cast<int>(formulas.size())) {
          return "zu-vaderezuz-formula-" + (*formulas[index])["id"].dump();
        }
        return std::string("zu-vaderezuz-formulas-limits");
      }) {
  ui::setKey(*this, "zu-vaderezuz-formulas");
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  // The plain pointer is taken before the header moves into the list, which then owns it. The same
  // is done with list_ before the scaffold takes the list.
  header_ = header.get();
  auto list = std::make_unique<ui::ListView>(rows_, [this](int index) { return buildRow(index); },
                                            ui::ListViewOptions{.header = std::move(header),
                                                                .rowSpacing = 8,
                                                                .padding = {16, 16, 16, 24}});
  list_ = list.get();
  ui::setKey(*list_, "zu-vaderezuz-formulas-list");
  list_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);  // always scrollable
  list_->set_vexpand(true);
  scaffold_ = zuVaderezuzScaffold(std::move(list));
  pack_start(*scaffold_, Gtk::PACK_EXPAND_WIDGET);
  listen();
  load();
  show_all_children();
}

ZuVaderezuzFormulasPage::~ZuVaderezuzFormulasPage() {
  // Both kinds of task use this page: loads write its fields, and source openings are handed the
  // page itself. They are ended first, while the members still exist, and the account callback,
  // which captures this, is cancelled too.
  mounted_.end();
  lifetime_.end();
  accountChanges_.cancel();
}

void ZuVaderezuzFormulasPage::listen() {
  // Dropping the old subscription first lets setValues() call this again for another account
  // without leaving the page subscribed to the old one. Without an account or controller the page
  // stays unsubscribed.
  accountChanges_.cancel();
  if (values_.account && values_.account->controller()) {
    accountChanges_ = values_.account->controller()->listen([this] { accountChanged(); });
  }
}

void ZuVaderezuzFormulasPage::setValues(Values values) {
  // Static, so that the reference taken below still points at a living object when there is no
  // report.
  static const OrderedJson kNoReport;
  const OrderedJson& evidence = member(values.report ? values.report->object() : kNoReport, "evidence");
  // Equal values return early and keep the opened report and scroll position, because going on
  // would load again and jump to the top. The evidence is compared with the copy the last run
  // stored.
  if (values.account == values_.account &&
      zuVaderezuzAssetId(values.asset) == zuVaderezuzAssetId(values_.asset) &&
      zuVaderezuzSame(evidence, targetEvidence_) && values.report == values_.report &&
      values.savedAt == values_.savedAt) {
    return;
  }
  values_ = std::move(values);
  lifetime_.nextGeneration();
  opened_.reset();
  // load() returns at once while this is true, so without the reset the new values would not be
  // loaded if an older run was still going.
  loading_ = false;
  error_.reset();
  listen();
  load();
}

// This reads the report given to the page, not the opened one, so the right heading shows while
// the check is running or has failed. Without a report it is false.
bool ZuVaderezuzFormulasPage::basic() const {
  return values_.report && values_.report->isBasic();
}

void ZuVaderezuzFormulasPage::load() {
  // A second request during a load is ignored. Code that must replace a running load, as
  // setValues() does, clears loading_ first.
  if (loading_) return;
  // The generation moves on before run() is called, so the ticket that run() takes belongs to the
  // new one.
  lifetime_.nextGeneration();
  lifetime_.spawn(run(), "Opening a saved Formulas report");
}

platform::Task<void> ZuVaderezuzFormulasPage::run() {
  // The ticket and the inputs are held in locals because setValues() can replace values_ while
  // this coroutine waits for the worker.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<ZuVaderezuzAccount> account = values_.account;
  std::shared_ptr<const ZuVaderezuzFormulaReport> given = values_.report;
  const std::string status = values_.status;
  OrderedJson reportObject = given ? given->object() : OrderedJson();
  // This copy has to be made before reportObject is moved into the worker's closure below.
  targetEvidence_ = member(reportObject, "evidence");
  opened_.reset();
  error_.reset();
  loading_ = true;
  // Shows the loading state with an empty list before the wait begins.
  rebuild();

  std::shared_ptr<const ZuVaderezuzFormulaReport> result;
  try {
    // Throwing here puts a missing account or report on the same path as a failed check: result
    // stays null and the message is chosen after the wait.
    if (!account || !account->active() || !given) throw StateError(kSignedOut);
    OrderedJson asset = zuVaderezuzCopy(values_.asset);
    // The closure owns its own copies of the asset, status and report, so the worker does not read
    // page fields that may change on the main thread meanwhile.
    auto checking = platform::runOnWorker([asset = std::move(asset), status, report = std::move(reportObject)] {
      OrderedJson snapshot = zuVaderezuzEvidence(asset, status);
      const OrderedJson& evidence = member(report, "evidence");
      // The report must belong to this asset: evidence is built afresh from the asset and status,
      // and its source and asset id have to equal the saved ones. A report saved for another asset
      // id ends here and is not shown.
      if (member(evidence, "source") != snapshot["source"] || member(evidence, "assetId") != snapshot["assetId"]) {
        throw FormatError(kUnopenable);
      }
      return std::make_shared<const ZuVaderezuzFormulaReport>(
          ZuVaderezuzFormulaReport::fromMap(report, zuVaderezuzCopy(evidence)));
    });
    result = co_await std::move(checking);
  } catch (const platform::OperationCancelled&) {
    // Cancellation is passed on before the general handler, which would otherwise turn it into an
    // ordinary failed check with an error message.
    throw;
  } catch (const std::exception&) {
  }
  // The check stands between the wait and the first write to the page, so a run from an older
  // generation stops before it changes newer state.
  ticket.check();
  opened_ = result;
  // The account is asked again because it may have become inactive during the wait. An active
  // account with no result means the report itself could not be opened.
  if (!result) error_ = account && account->active() ? kUnopenable : kSignedOut;
  loading_ = false;
  rebuild();
}

void ZuVaderezuzFormulasPage::accountChanged() {
  // Changes that leave the account active need no action. Otherwise the running load is made stale
  // and the opened report dropped, so its contents leave the page.
  if (values_.account && values_.account->active()) return;
  lifetime_.nextGeneration();
  opened_.reset();
  loading_ = false;
  error_ = kSignedOut;
  rebuild();
}

std::vector<const OrderedJson*> ZuVaderezuzFormulasPage::shownFormulas() const {
  // The pointers lead into the JSON held by opened_ and are void once that is reset, so callers
  // ask for a fresh list instead of storing it. The report's order is kept, and row indexes rely
  // on that.
  std::vector<const OrderedJson*> formulas;
  if (!opened_) return formulas;
  for (const OrderedJson& formula : member(opened_->object(), "formulas")) {
    if (!basic() || isBasicRatio(member(formula, "id"))) formulas.push_back(&formula);
  }
  return formulas;
}

void ZuVaderezuzFormulasPage::rebuild() {
  rebuildHeader();
  const bool active = values_.account && values_.account->active();
  // The extra one is the limits row, so five shown formulas make six rows. With no report or an
  // inactive account the count is zero and only the header remains.
  const int count = active && opened_ ? static_cast<int>(shownFormulas().size()) + 1 : 0;
  // Every state change is a new generation here, so the list starts at its top again.
  rows_.setCount(0);
  rows_.setCount(count);
  list_->jumpToOffset(0);
}

void ZuVaderezuzFormulasPage::rebuildHeader() {
  // The old content may hold the button being handled now: it goes a little later.
  if (headerContent_) ui::destroyLater(std::move(headerContent_));
  headerContent_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  header_->pack_start(*headerContent_, Gtk::PACK_SHRINK);
  // The old button goes away with the old header, so the pointer is cleared before a new button
  // may be made.
  retry_ = nullptr;
  Gtk::Box& header = *headerContent_;
  const bool active = values_.account && values_.account->active();
  const bool showReport = active && opened_;
  addText(header, basic() ? "Basic financial ratios" : "Saved Formulas & Ratings", "diro-headline-small");
  // Until the report is open, the name and symbol come from the given asset. Afterwards they come
  // from the evidence saved in the report.
  const OrderedJson& source = showReport ? member(opened_->object(), "evidence") : values_.asset;
  addText(header, textOf(member(source, "name")) + " \u00B7 " + textOf(member(source, "symbol")));
  if (showReport) {
    addText(header, "Saved to Portfolio: " + when(OrderedJson(values_.savedAt)) + " \u00B7 Original call snapshot");
  }
  if (basic()) {
    addText(header, "Five company ratios from dated financial statements. Missing inputs stay unavailable; these "
                    "are measurements, not investment ratings.");
  } else {
    addText(header, "Generated Tessmark-led, asset-aware analysis. Broader value, macro, trend and risk principles "
                    "are used when relevant. These investors are not speaking, participating or endorsing this "
                    "asset.");
  }
  addText(header, "Educational research; no guaranteed returns or quantified upside without sourced assumptions.");
  if (loading_ && active) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    ui::setKey(*spinner, "zu-vaderezuz-formulas-loading");
    spinner->set_halign(Gtk::ALIGN_START);
    spinner->start();
    if (auto accessible = spinner->get_accessible()) accessible->set_name("Researching financial statement inputs");
    put(header, *spinner);
    addText(header, "Researching dated sources and checking formulas. This may take several minutes.");
  }
  // An inactive account takes precedence over any stored error, so the signed-out text shows even
  // if error_ is empty.
  std::optional<std::string> message = active ? error_ : std::optional<std::string>(kSignedOut);
  if (message) {
    Gtk::Label& shown = wrappingLabel(*message);
    ui::setKey(shown, "zu-vaderezuz-formulas-message");
    put(header, shown);
    retry_ = &parts::button("Try again", "zu-vaderezuz-formulas-retry", "diro-filled");
    // Trying again needs an active account and no load in progress. Elsewhere the button stays
    // visible but cannot be pressed.
    retry_->set_sensitive(active && !loading_);
    retry_->signal_clicked().connect([this] { load(); });
    put(header, *retry_);
  }
  if (showReport) {
    const OrderedJson& report = opened_->object();
    addText(header, textOf(member(member(report, "explanation"), "summary")), "diro-body-large");
    if (!basic()) {
      addText(header, "Four horizon ratings", "diro-title-large");
      addText(header, "Thumbs up means an exceptionally strong candidate under the disclosed research criteria. "
                      "Each horizon needs its own evidence; fundamentals alone do not establish a trading edge.");
      // The horizon cards belong to the full report only; a basic report goes straight on to the
      // method and provenance.
      for (const OrderedJson& rating : member(report, "ratings")) put(header, buildRatingCard(rating));
    }
    addText(header, "Method and input provenance", "diro-title-large");
    addText(header, textOf(member(report, "methodology")));
    put(header, buildProvenance());
    if (basic()) {
      addText(header, "Five statement ratios", "diro-title-large");
      addText(header, "Margins are percentages. Debt and liquidity ratios are multiples. Expand a ratio to inspect "
                      "its inputs. Missing evidence stays unavailable.");
    } else {
      addText(header, "All 130 formulas", "diro-title-large");
      addText(header, "Data not found means required evidence is missing. N/A means the formula does not apply to "
                      "this asset. Rates are fractions unless the displayed expression states otherwise. Formula "
                      "results retain their declared units.");
      addText(header, "Owner formulas 101\u2013105 are experimental and unvalidated.");
    }
  }
  // GTK 3 widgets start hidden, and this header is also rebuilt after the page was first shown, so
  // its new children must be shown here.
  header.show_all();
}

std::unique_ptr<Gtk::Widget> ZuVaderezuzFormulasPage::buildRow(int index) {
  std::vector<const OrderedJson*> formulas = shownFormulas();
  // The index just past the formulas is the limits row, matching the count set in rebuild() and
  // the keys given in the constructor.
  if (index < static_cast<int>(formulas.size())) return buildFormulaCard(*formulas[index]);
  return buildLimits();
}

std::unique_ptr<Gtk::Widget> ZuVaderezuzFormulasPage::buildFormulaCard(const OrderedJson& formula) {
  const OrderedJson& id = member(formula, "id");
  // The id must be a number, since get() throws for other JSON types. The number also serves as
  // the key in expanded_.
  const long long number = id.get<long long>();
  const bool calculated = member(formula, "status") == "calculated";
  const std::string status = displayStatus(member(formula, "status"));
  const std::string name = textOf(member(formula, "name"));

  auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Gtk::Box& body = parts::cardBody(*card, 8);
  auto* expander = Gtk::make_managed<Gtk::Expander>();
  expander->get_style_context()->add_class("diro-expansion-tile");
  ui::setKey(*expander, "zu-vaderezuz-formula-card-" + id.dump());
  auto* title = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  title->pack_start(wrappingLabel(basic() ? name : id.dump() + ". " + name, "diro-title-medium"), Gtk::PACK_SHRINK);
  // A basic card puts its value in the closed title: a calculated fraction of 0.1234 reads
  // "12.34%", then the status. Without a calculated value only the status is shown. The full view
  // shows the category and status, leaving the value for the details.
  std::string subtitle = basic() ? (calculated ? basicValue(formula) + " \u00B7 " + status : status)
                                 : textOf(member(formula, "category")) + " \u00B7 " + status;
  title->pack_start(wrappingLabel(subtitle, "diro-body-medium"), Gtk::PACK_SHRINK);
  expander->set_label_widget(*title);

  auto* details = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  details->set_margin_top(8);
  if (number >= 101 && number <= 105) addText(*details, "Owner formula \u00B7 experimental / unvalidated");
  put(*details, selectable("Expression: " + textOf(member(formula, "expression"))));
  // The raw value is printed as JSON, unrounded, unlike the two decimals of the basic title. A
  // formula that was not calculated shows its status instead.
  put(*details, selectable("Result: " + (calculated ? member(formula, "value").dump(2) : status)));
  const std::string unit = textOf(member(formula, "unit"));
  addText(*details, "Unit: " + (unit.empty() ? std::string("Not specified") : unit));
  addText(*details, "Supplied operands (source mapping, dates and units above):");
  const OrderedJson& inputs = member(formula, "inputs");
  if (inputs.empty()) {
    addText(*details, kDataNotFound);
  } else {
    for (const auto& [input, value] : inputs.items()) put(*details, selectable(input + ": " + value.dump(2)));
  }
  const OrderedJson& missing = member(formula, "missing");
  if (!missing.empty()) addText(*details, "Missing inputs: " + joined(missing, ", "));
  const std::string reason = textOf(member(formula, "reason"));
  if (!reason.empty()) addText(*details, "Reason: " + reason);
  if (const OrderedJson* note = noteFor(opened_->object(), id)) addText(*details, "Explanation: " + textOf(*note));
  expander->add(*details);

  // The row goes when it scrolls away; whether it was open is kept here.
  expander->set_expanded(expanded_.contains(number));
  expander->property_expanded().signal_changed().connect([this, expander, number] {
    if (expander->get_expanded()) {
      expanded_.insert(number);
    } else {
      expanded_.erase(number);
    }
  });
  body.pack_start(*expander, Gtk::PACK_SHRINK);
  card->show_all();
  return card;
}

// The card is a managed widget, so the caller must pack it into a container, which then owns it.
Gtk::Widget& ZuVaderezuzFormulasPage::buildRatingCard(const OrderedJson& rating) {
  auto* outer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  ui::setKey(*outer, "zu-vaderezuz-rating-" + textOf(member(rating, "horizon")));
  Gtk::Box* card = &parts::cardBody(*outer, 14);
  addText(*card, horizonLabel(member(rating, "horizon")), "diro-title-medium");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  const OrderedJson& verdict = member(rating, "verdict");
  // Only these two verdicts get an icon. Others show their label alone, with "N/A" in front for
  // not_applicable. The icon has an accessible name because the picture itself gives a screen
  // reader no text.
  if (verdict == "thumbs_up" || verdict == "thumbs_down") {
    const bool up = verdict == "thumbs_up";
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(up ? "emblem-ok-symbolic" : "dialog-error-symbolic", Gtk::ICON_SIZE_BUTTON);
    ui::setKey(*icon, up ? "zu-vaderezuz-thumbs-up" : "zu-vaderezuz-thumbs-down");
    if (auto accessible = icon->get_accessible()) accessible->set_name(up ? "Thumbs up" : "Thumbs down");
    row->pack_start(*icon, Gtk::PACK_SHRINK);
  }
  row->pack_start(wrappingLabel((verdict == "not_applicable" ? "N/A \u00B7 " : "") + textOf(member(rating, "label"))),
                  Gtk::PACK_SHRINK);
  put(*card, *row);
  addText(*card, textOf(member(rating, "reason")));
  const OrderedJson& ids = member(rating, "formulaIds");
  if (!ids.empty()) addText(*card, "Related formulas: " + joined(ids, ", "));
  for (const OrderedJson& criterion : member(rating, "criteria")) {
    const OrderedJson& passed = member(criterion, "passed");
    // There are three outcomes: only an explicit false reads "Not met". A null or absent answer
    // must not look like a failed criterion, so it reads "Data not found".
    std::string outcome = passed == true ? "Met" : passed == false ? "Not met" : kDataNotFound;
    addText(*card, textOf(member(criterion, "label")) + ": " + outcome + " \u00B7 " +
                       textOf(member(criterion, "detail")));
  }
  return *outer;
}

Gtk::Widget& ZuVaderezuzFormulasPage::buildProvenance() {
  const OrderedJson& report = opened_->object();
  const OrderedJson& data = member(report, "data");
  auto* block = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  ui::setKey(*block, "zu-vaderezuz-provenance");
  // when() puts "Data not found" in place of a date it cannot use, so the four lines keep their
  // places.
  addText(*block, "Generated: " + when(member(report, "generatedAt")) + "\nSelected asset observation: " +
                      when(member(member(report, "evidence"), "asOf")) + "\nResearched inputs as of: " +
                      when(member(data, "asOf")) + "\nData status: " + textOf(member(data, "status")));
  addText(*block, "Period: " + orNotFound(member(data, "period")) + "\nUnits: " + orNotFound(member(data, "units")));
  const std::string reason = textOf(member(data, "reason"));
  if (!reason.empty()) addText(*block, reason);
  const OrderedJson& sources = member(data, "sources");
  if (sources.empty()) addText(*block, "Source data not found.");
  for (const OrderedJson& source : sources) {
    const OrderedJson& url = member(source, "url");
    Gtk::Button& button = parts::iconTextButton(textOf(member(source, "title")), "zu-vaderezuz-formula-source");
    // The address is copied into the handler as a string, because the JSON it came from can be
    // freed by a later load while the button still exists.
    button.signal_clicked().connect([this, url = textOf(url)] {
      // The address is checked at the click, and one that does not pass, or a page without an
      // opener, makes the click do nothing.
      if (!zuVaderezuzIsSourceUrl(OrderedJson(url)) || !openSource_) return;
      // Shown while the page is, whatever its loads do meanwhile.
      mounted_.spawn(parts::openOrSay(openSource_, url, mounted_.ticket(), *this, "Unable to open this source."),
                     "Opening a formula source");
    });
    put(*block, button);
    // The address is also shown as text, so it can be read and copied without opening it.
    put(*block, selectable(textOf(url)));
  }
  return *block;
}

std::unique_ptr<Gtk::Widget> ZuVaderezuzFormulasPage::buildLimits() {
  const OrderedJson& explanation = member(opened_->object(), "explanation");
  auto block = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  addText(*block, basic() ? "Limits" : "Model explanation and limitations", "diro-title-large");
  // Basic reports have no horizon ratings on the page, so the rating notes are left out too. The
  // limitations below are shown for both kinds.
  if (!basic()) {
    addText(*block, "The model explains the calculated results and judges each horizon within the disclosed "
                    "evidence rules. Arithmetic stays fixed. If a model explanation is unavailable, the calculated "
                    "results and evidence-based reasons remain available.");
    for (const OrderedJson& note : member(explanation, "ratingNotes")) {
      addText(*block, horizonLabel(member(note, "horizon")) + ": " + textOf(member(note, "explanation")));
    }
  }
  for (const OrderedJson& limitation : member(explanation, "limitations")) {
    addText(*block, "\u2022 " + textOf(limitation));
  }
  block->show_all();
  return block;
}

std::string ZuVaderezuzFormulasPage::displayStatus(const OrderedJson& status) {
  if (status == "calculated") return "Calculated";
  if (status == "invalid_inputs") return "Invalid inputs";
  if (status == "not_applicable") return "N/A";
  if (status == "assumptions_required") return "Assumptions required";
  return kDataNotFound;  // "missing_inputs" and anything unknown
}

std::string ZuVaderezuzFormulasPage::basicValue(const OrderedJson& formula) {
  // A fraction is scaled to a percentage, so 0.256 gives "25.60%". Any other unit is shown as a
  // multiple, so 1.5 gives "1.50×". The card calls this only for calculated formulas.
  const OrderedJson& value = member(formula, "value");
  const double number = value.is_number() ? value.get<double>() : 0;
  char buffer[64];
  if (member(formula, "unit") == "fraction") {
    std::snprintf(buffer, sizeof buffer, "%.2f%%", number * 100);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.2f\u00D7", number);
  }
  return buffer;
}

std::string ZuVaderezuzFormulasPage::horizonLabel(const OrderedJson& horizon) {
  if (horizon == "long_term") return "Long term";
  if (horizon == "mid_term") return "Mid term";
  if (horizon == "swing") return "Swing trading";
  if (horizon == "day") return "Day trading";
  // An unknown horizon is shown under its raw name, and one that is not a string gives an empty
  // label.
  return textOf(horizon);
}

std::string ZuVaderezuzFormulasPage::when(const OrderedJson& value) { return parts::isoUtcOr(value, kDataNotFound); }

}  // namespace diro::finance
