/*
 * Shows the saved assets of one account and lets the user check, open or remove them. `update`
 * takes in new values, drops state that belongs to another account and calls `rebuild`, which
 * picks the state text and announces the entries; `buildEntryCard` then makes a card for an index.
 * Cards hold no check results: they read the panel's `current_`, `checking_` and `failed_` and
 * redraw when `stateChanged_` fires. Checks and removals are coroutines that compare the account
 * again after waiting, before they touch the panel.
 */
#include <diro/finance/pages/saved_panel.h>

#include <diro/finance/pages/formulas_page.h>
#include <diro/finance/pages/saved_report_page.h>
#include <diro/finance/zu_vaderezuz_json.h>
#include <diro/platform/errors.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/spinner.h>

#include "page_parts.h"

namespace diro::finance {

namespace {

using ui::wrappingLabel;

const std::string kUnopenable = "This saved Formulas report could not be opened. Your Portfolio is retained.";

// Anything but a text becomes empty, so a card whose name is not a text still shows its symbol
// after the separator.
std::string textOf(const OrderedJson& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

std::string when(const OrderedJson& value) { return ZuVaderezuzReportBody::dateText(value); }

Gtk::Button& textButton(const std::string& text, const std::string& key) {
  return parts::button(text, key, "diro-text");
}

// Without a navigator above `from` nothing opens, and the page is destroyed on return because this
// function owns it.
void push(Gtk::Widget& from, std::unique_ptr<Gtk::Widget> page, const char* name) {
  if (auto* navigator = ui::Navigator::maybeOf(from)) {
    (void)navigator->push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{name}));
  }
}

}  // namespace

// One entry's card; it follows the panel's state of its entry by itself.
class ZuVaderezuzSavedPanel::EntryCard : public Gtk::Box {
 public:
  // The card works from its own copy of the entry, so its buttons don't depend on the panel's
  // `shown_`, which `rebuild` replaces. The panel is held by reference and must outlive the card.
  EntryCard(ZuVaderezuzSavedPanel& panel, ZuVaderezuzSavedItem entry)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), panel_(panel), entry_(std::move(entry)), id_(entry_.id()) {
    const std::string key = keyPartOf(id_);
    Gtk::Box& body = parts::cardBody(*this, 18);
    body_ = &body;
    const OrderedJson& asset = entry_.asset();
    std::string symbol = textOf(zuVaderezuzMember(asset, "symbol"));
    body_->pack_start(wrappingLabel(textOf(zuVaderezuzMember(asset, "name")) + " \u00B7 " + symbol, "diro-title-medium"),
               Gtk::PACK_SHRINK);
    body_->pack_start(wrappingLabel("Saved: " + when(OrderedJson(entry_.savedAt())) + " \u00B7 Saved status: " + entry_.status()),
               Gtk::PACK_SHRINK);
    ui::setKey(status_, "wi-saved-status-" + key);
    status_.set_xalign(0);
    status_.set_line_wrap(true);
    body_->pack_start(status_, Gtk::PACK_SHRINK);

    Gtk::Button& evidence = textButton("Saved Fibonacci evidence", "wi-saved-evidence-" + key);
    // Opens the asset as it was saved; the button for current evidence below opens the result of
    // the latest successful check instead.
    evidence.signal_clicked().connect([this] { panel_.actions_.openSnapshot(entry_.asset(), entry_.status()); });
    body_->pack_start(evidence, Gtk::PACK_SHRINK);
    refresh_ = &textButton("Refresh current status", "wi-saved-refresh-" + key);
    refresh_->signal_clicked().connect([this] { panel_.refresh(entry_); });
    body_->pack_start(*refresh_, Gtk::PACK_SHRINK);
    current_ = &textButton("Current Fibonacci evidence", "wi-saved-current-" + key);
    current_->signal_clicked().connect([this] {
      // Looked up at the click rather than captured, because a change of account clears the
      // results and a new check replaces them.
      auto found = panel_.current_.find(id_);
      if (found != panel_.current_.end()) panel_.actions_.openSnapshot(found->second.asset, found->second.status);
    });
    // Keeps `show_all` calls on the card or its parents from revealing the button before there is
    // a result; `show()` alone decides its visibility.
    current_->set_no_show_all(true);
    body_->pack_start(*current_, Gtk::PACK_SHRINK);
    Gtk::Button& remove = textButton("Remove asset and saved calls", "wi-saved-remove-" + key);
    remove.signal_clicked().connect([this] {
      // `runRemove` uses the account without a null check, so this test has to come first.
      if (!panel_.active()) return;
      // Runs under `mounted_`, not `lifetime_`, since a removal must still report its outcome
      // after a new generation has begun.
      panel_.mounted_.spawn(panel_.runRemove(id_), "Removing a Portfolio entry");
    });
    body_->pack_start(remove, Gtk::PACK_SHRINK);

    // The widget shares the panel's save object for this asset, so later calls of `saveFor` reach
    // it without the card being rebuilt.
    auto* save = Gtk::make_managed<ZuVaderezuzAssetActions>(panel_.saveFor(entry_));
    ui::setKey(*save, "wi-saved-actions-" + key);
    body_->pack_start(*save, Gtk::PACK_SHRINK);

    const auto& reports = entry_.reports();
    // Runs from last to first: with 3 reports `i` is 2, 1, 0. The test compares before it
    // decrements, so the body never sees a wrapped unsigned value, and an empty list is skipped.
    // The key keeps the report's stored position, not its place on screen.
    for (std::size_t i = reports.size(); i-- > 0;) {
      Gtk::Button& open = textButton("Saved Summary \u00B7 " + when(reports[i].object()["generatedAt"]),
                                     "wi-saved-summary-" + key + "-" + std::to_string(i));
      // The index stays valid because it is applied to the card's own `entry_`, which is the list
      // being counted here.
      open.signal_clicked().connect([this, i] { panel_.openSummary(entry_.reports()[i]); });
      body_->pack_start(open, Gtk::PACK_SHRINK);
    }
    const auto& formulas = entry_.formulaReports();
    for (std::size_t i = formulas.size(); i-- > 0;) {
      Gtk::Button& open =
          textButton("Saved Formulas \u00B7 " + when(zuVaderezuzMember(formulas[i].data(), "generatedAt")),
                     "wi-saved-formulas-" + key + "-" + std::to_string(i));
      open.signal_clicked().connect([this, i] { panel_.openFormulas(entry_, entry_.formulaReports()[i]); });
      body_->pack_start(open, Gtk::PACK_SHRINK);
    }
    // Subscribed before the first `show()` below, which fills in the state that exists already;
    // later changes arrive through the signal.
    changes_ = panel_.stateChanged_.subscribe([this] { show(); });
    show_all_children();
    show();
  }

 private:
  // Brings the labels and buttons in line with the panel's state. Within this class the name hides
  // `Gtk::Widget::show`, so a call here does not make the card itself visible.
  void show() {
    auto found = panel_.current_.find(id_);
    // A failure is tested first because an earlier result may still be in `current_`. After one
    // good and one failed check the text says unavailable, yet the button for the earlier evidence
    // stays visible.
    if (panel_.failed_.contains(id_)) {
      status_.set_text("Current status unavailable. Saved snapshot retained.");
    } else if (found == panel_.current_.end()) {
      status_.set_text("Current status not checked.");
    } else {
      const OrderedJson& asOf = zuVaderezuzMember(found->second.asset, "asOf");
      status_.set_text("Current status: " + found->second.status + " \u00B7 Observation: " + when(asOf));
    }
    const bool checking = panel_.checking_.contains(id_);
    refresh_->set_label(checking ? "Checking\u2026" : "Refresh current status");
    refresh_->set_sensitive(!checking);
    current_->set_visible(found != panel_.current_.end());
  }

  ZuVaderezuzSavedPanel& panel_;
  Gtk::Box* body_ = nullptr;
  ZuVaderezuzSavedItem entry_;
  // Declared after `entry_` because it is initialised from it; members are initialised in order of
  // declaration.
  std::string id_;
  Gtk::Label status_;
  Gtk::Button* refresh_ = nullptr;
  Gtk::Button* current_ = nullptr;
  platform::Subscription changes_;
};

ZuVaderezuzSavedPanel::ZuVaderezuzSavedPanel(Actions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), actions_(std::move(actions)) {
  ui::setKey(*this, "zu-vaderezuz-portfolio");
}

ZuVaderezuzSavedPanel::~ZuVaderezuzSavedPanel() {
  // Both lifetimes end before any member is destroyed, so no ticket still holds while the state it
  // guards is going away.
  mounted_.end();
  lifetime_.end();
}

// Without the replacement, ids that differ only after a U+0000 would get the same key: "a",
// U+0000, "b" and "a", U+0000, "c" would both end at "a". All other bytes are copied unchanged, so
// UTF-8 text stays intact.
std::string ZuVaderezuzSavedPanel::keyPartOf(const std::string& assetId) {
  // Widget names end at U+0000; the symbol for it stands in.
  std::string key;
  for (char c : assetId) {
    if (c == '\0') {
      key += "\u2400";
    } else {
      key.push_back(c);
    }
  }
  return key;
}

std::string ZuVaderezuzSavedPanel::rowKey(const ZuVaderezuzSavedItem& entry) {
  return "wi-saved-" + keyPartOf(entry.id());
}

// Also the null check for the account: code that reads `values_.account->uid()` relies on this
// having returned true.
bool ZuVaderezuzSavedPanel::active() const { return values_.account && values_.account->active(); }

void ZuVaderezuzSavedPanel::update(Values values) {
  std::optional<std::string> savedUid =
      values.saved ? std::optional<std::string>(values.saved->uid()) : std::nullopt;
  // Check results belong to one account. A different account object or Portfolio uid starts a new
  // generation, so tickets of running checks stop holding, and the sets are emptied so no status
  // carries over. A reopened Portfolio with the same uid and account keeps its results.
  if (values.account != values_.account || savedUid != savedUid_) {
    lifetime_.nextGeneration();
    current_.clear();
    checking_.clear();
    failed_.clear();
  }
  savedUid_ = savedUid;
  // Compares pointers, so the same Portfolio reopened as a new object counts as changed. It must
  // be worked out before `values_` is overwritten.
  const bool reopened = values.saved != values_.saved;
  const bool changed = reopened || values.account != values_.account || values.loading != values_.loading ||
                       values.error != values_.error || !built_;
  values_ = std::move(values);
  // An account can become inactive while its pointer stays the same, so the new state is compared
  // with what the last `rebuild` displayed.
  const bool activityChanged = active() != shownActive_;
  // Dropped before `rebuild`, whose calls of `saveFor` then copy the assets from the newly opened
  // Portfolio.
  if (reopened) savedAssets_.clear();
  if (changed || activityChanged) rebuild();
}

void ZuVaderezuzSavedPanel::rebuild() {
  built_ = true;
  shownActive_ = active();
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  // Filled by the condition that tests for an empty Portfolio, which is reached only for an active
  // account with a matching uid. In every other state it stays empty, so no cards are offered.
  std::vector<ZuVaderezuzSavedItem> shown;
  // The order of the branches matters: this one rules out a null account before the uid comparison
  // reads it, and that comparison comes before any entries are read, so another account's assets
  // are not listed.
  if (!active()) {
    content->pack_start(wrappingLabel("Sign in and reopen ZuVaderezuz to view your Portfolio."), Gtk::PACK_SHRINK);
  } else if (values_.loading) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    ui::setKey(*spinner, "zu-vaderezuz-portfolio-loading");
    spinner->set_halign(Gtk::ALIGN_CENTER);
    spinner->set_size_request(32, 32);
    spinner->start();
    content->pack_start(*spinner, Gtk::PACK_SHRINK);
  } else if (values_.error) {
    content->pack_start(wrappingLabel(*values_.error), Gtk::PACK_SHRINK);
    Gtk::Button& retry = textButton("Retry Portfolio", "zu-vaderezuz-portfolio-retry");
    retry.signal_clicked().connect([this] { actions_.reload(); });
    content->pack_start(retry, Gtk::PACK_SHRINK);
  } else if (values_.saved && values_.saved->uid() != values_.account->uid()) {
    content->pack_start(wrappingLabel("Portfolio account changed. Reopen ZuVaderezuz."), Gtk::PACK_SHRINK);
  } else if (!values_.saved || (shown = values_.saved->entries()).empty()) {
    content->pack_start(wrappingLabel("Your Portfolio is empty. Save an asset or a report from either Fibonacci list."),
                        Gtk::PACK_SHRINK);
  } else {
    content->pack_start(wrappingLabel("Your Portfolio is saved on this device for your account. Each asset keeps its saved "
                              "Summary and Formulas calls, sources and dates. Refresh checks current status "
                              "separately."),
                        Gtk::PACK_SHRINK);
  }
  ui::setKey(*content, "zu-vaderezuz-portfolio-state");
  // The old content may hold the button being handled now: it goes a little later.
  if (content_) ui::destroyLater(std::move(content_));
  content_ = std::move(content);
  pack_start(*content_, Gtk::PACK_SHRINK);
  content_->show_all();
  // Replaced before the signal is sent, so a listener that asks for a card by index gets one of
  // the new entries.
  shown_ = std::move(shown);
  // Each shown entry's save object receives the new account and status here, whether or not a card
  // is built for it.
  for (const ZuVaderezuzSavedItem& entry : shown_) saveFor(entry);
  entriesChanged_.emit();
}

std::unique_ptr<Gtk::Widget> ZuVaderezuzSavedPanel::buildEntryCard(int index) {
  // `at` throws for an index outside the list; a negative one becomes a huge unsigned value and
  // throws too.
  return std::make_unique<EntryCard>(*this, shown_.at(static_cast<std::size_t>(index)));
}

// Returns the one save object for this asset id, made on first use and kept across rebuilds, and
// brings it up to date on each call.
std::shared_ptr<ZuVaderezuzAssetSave> ZuVaderezuzSavedPanel::saveFor(const ZuVaderezuzSavedItem& entry) {
  const std::string id = entry.id();
  // A reference into the map, so the assignment below also stores the new object there.
  std::shared_ptr<ZuVaderezuzAssetSave>& save = saves_[id];
  if (!save) save = std::make_shared<ZuVaderezuzAssetSave>([this](const std::string& text) { message(text); },
                                                          actions_.store);
  // The same pointer is handed out until the Portfolio is reopened, so repeated calls don't
  // present an unchanged asset as a new object.
  std::shared_ptr<const OrderedJson>& asset = savedAssets_[id];
  if (!asset) asset = std::make_shared<const OrderedJson>(entry.asset());
  save->update({.asset = asset, .status = entry.status(), .account = values_.account, .saved = true,
                .onSaved = actions_.reload});
  return save;
}

void ZuVaderezuzSavedPanel::refresh(const ZuVaderezuzSavedItem& entry) {
  // Allows one running check per asset, and ensures that `runRefresh` starts with an account.
  if (checking_.contains(entry.id()) || !active()) return;
  mounted_.spawn(runRefresh(entry), "Checking a Portfolio entry's current status");
}

// Takes the entry by value because the coroutine goes on after the caller's reference may have
// gone. Its result counts only if panel, generation and account are still the same after the wait.
platform::Task<void> ZuVaderezuzSavedPanel::runRefresh(ZuVaderezuzSavedItem entry) {
  const std::string id = entry.id();
  std::shared_ptr<ZuVaderezuzAccount> account = values_.account;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The ticket holds only while the panel lives and its generation is the same.
  auto sameContext = [&] { return ticket.holds() && values_.account == account; };
  // Marked before the wait, so the card shows the check at once and `refresh` turns away a second
  // one. Clearing the old failure lets the card show the earlier result, if there is one, in the
  // meantime.
  checking_.insert(id);
  failed_.erase(id);
  stateChanged();

  bool failed = false;
  try {
    const OrderedJson& key = zuVaderezuzMember(entry.asset(), "key");
    // A null key is allowed and is passed to the loader as an empty text; a number, for example,
    // throws and ends as a failed check.
    if (!key.is_null() && !key.is_string()) throw FormatError("Invalid asset key.");
    auto loading = actions_.loadAsset(key.is_string() ? key.get<std::string>() : "");
    ZuVaderezuzCheckedAsset result = co_await std::move(loading);
    if (sameContext() && account->active()) {
      // A result for another asset must not be stored under this id, so it counts as a failure. An
      // inactive account skips this block: nothing is stored and nothing is marked as failed.
      if (zuVaderezuzAssetId(result.asset) != id) throw FormatError("Changed asset identity");
      current_[id] = std::move(result);
    }
  } catch (const platform::OperationCancelled&) {
    throw;
  } catch (const std::exception&) {
    failed = true;
  }
  // After a change of account the sets have been emptied and may describe the new account's
  // checks, so a late result must leave them alone.
  if (!sameContext()) co_return;
  if (failed) failed_.insert(id);
  checking_.erase(id);
  stateChanged();
}

platform::Task<void> ZuVaderezuzSavedPanel::runRemove(std::string assetId) {
  std::shared_ptr<ZuVaderezuzAccount> account = values_.account;
  std::shared_ptr<ZuVaderezuzSaved> saved = values_.saved;
  // Removes only from a Portfolio that belongs to the account that was active at the click.
  if (!saved || saved->uid() != account->uid()) co_return;
  // The two tickets answer different questions: this one tells the removal whether its generation
  // is still current, the next only whether the panel is still there to report to.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::LifetimeTicket mounted = mounted_.ticket();
  // The tickets hold only while the panel lives, so its values are read only then.
  auto stillCurrent = [ticket, account, self = this] {
    return ticket.holds() && account->active() && self->values_.account == account;
  };
  bool failed = false;
  try {
    auto removing = saved->remove(std::move(assetId), stillCurrent);
    co_await std::move(removing);
  } catch (const platform::OperationCancelled&) {
    throw;
  } catch (const std::exception&) {
    failed = true;
  }
  // A removal outlives a newer Portfolio of the same account: its outcome still counts.
  if (!mounted.holds() || !account->active() || values_.account != account) co_return;
  if (failed) {
    message("Unable to remove this saved asset. Existing material is retained.");
  } else {
    // The entry is not taken out of `shown_` here; the list changes when `update` brings in new
    // values.
    actions_.reload();
  }
}

void ZuVaderezuzSavedPanel::openSummary(const VavEverizireDazore& report) {
  if (!active()) return;
  push(*this, std::make_unique<SavedReportPage>(report, values_.account, actions_.openLink), "zu-vaderezuz-summary");
}

void ZuVaderezuzSavedPanel::openFormulas(const ZuVaderezuzSavedItem& entry, const ZuVaderezuzSavedFormula& formula) {
  // A Portfolio that belongs to another account opens nothing, even if a card for it is still on
  // screen.
  if (!active() || !values_.saved || values_.saved->uid() != values_.account->uid()) return;
  try {
    const OrderedJson& data = formula.data();
    // The report is read with the evidence saved beside it, not with the result of a later check.
    // Reading comes before the push, so data that cannot be read leads to the message below and no
    // page opens.
    auto report = std::make_shared<const ZuVaderezuzFormulaReport>(
        ZuVaderezuzFormulaReport::fromMap(data, zuVaderezuzMember(data, "evidence")));
    push(*this,
         std::make_unique<ZuVaderezuzFormulasPage>(
             ZuVaderezuzFormulasPage::Values{.asset = entry.asset(),
                                             .status = entry.status(),
                                             .account = values_.account,
                                             .report = std::move(report),
                                             .savedAt = formula.savedAt()},
             actions_.openLink),
         "zu-vaderezuz-formulas");
  } catch (const std::exception&) {
    message(kUnopenable);
  }
}

void ZuVaderezuzSavedPanel::message(const std::string& text) { parts::showMessage(*this, text); }

// Makes the cards redraw their status in place; the list itself is not rebuilt.
void ZuVaderezuzSavedPanel::stateChanged() { stateChanged_.emit(); }

}  // namespace diro::finance
