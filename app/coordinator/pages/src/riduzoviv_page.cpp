/*
 * Puts the journal, the report button and the saved reports on one screen and keeps them in step
 * with the account's store and background job. Handlers change the fields of State, and refresh()
 * then sets the widgets from those fields. Construction builds the tree, subscribes and spawns
 * load(); until that sets loaded_, the page writes nothing. Edits pass through changed() to a
 * delayed save(), the main button through generate() to the job's run operation. The coroutines
 * take a lifetime ticket before they suspend and check it before they touch members again, because
 * the page may be gone by then.
 */
#include <diro/coordinator/pages/riduzoviv_page.h>
#include <diro/ui/widget_tree.h>

#include "riduzoviv_report_parts.h"

#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/phone_scaffold.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/text_field.h>

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/spinner.h>

namespace diro::coordinator {
namespace {

using platform::OrderedJson;

constexpr const char* kTitle = "Riduzoviv";
constexpr const char* kLine = "Get it all out.";
constexpr const char* kIntroduction =
    "Write down everything that\u2019s bothering you, unfinished, confusing, or weighing on your mind. It doesn\u2019t "
    "need to be neat. Keep going until you feel you\u2019ve gotten it all out. When you\u2019re ready, let Riduzoviv "
    "take it from here.";
constexpr const char* kHint = "What\u2019s on your mind?";
constexpr const char* kPrivacy =
    "Your notebook and saved reports stay on this phone. Creating a report sends relevant text to the selected "
    "services. Riduzoviv\u2019s temporary coordinator copy expires after 24 hours; connected services follow their "
    "own data policies.";
constexpr const char* kWorking = "Working on your report\u2026";
constexpr const char* kContinue = "Continue saved report";
constexpr const char* kStart = "Take it from here";
constexpr const char* kNewRun = "Start a new report instead";
constexpr const char* kSaving = "Saving your journal\u2026";
constexpr const char* kOpenFailed = "Your journal could not be opened. Its files have been preserved.";
constexpr const char* kSaveFailed = "Your latest changes could not be saved. Keep this page open.";
constexpr const char* kRunFailed =
    "The report could not finish. Your journal and run ID are saved; you can check the same run again.";
constexpr const char* kNewRunFailed = "The new run could not be saved. Your existing journal is retained.";
constexpr const char* kSignInAgain = "Sign in again to reopen your journal.";
// Handed to the text field as its limit; generate() and save() pass the journal on without
// measuring it again.
constexpr int kMaxJournalCharacters = 12000;
constexpr platform::Milliseconds kSaveDelay{350};

Gtk::Label& addLabel(Gtk::Box& box, const std::string& text, const char* styleClass, const std::string& key = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->get_style_context()->add_class(styleClass);
  if (!key.empty()) ui::setKey(*label, key);
  box.pack_start(*label, Gtk::PACK_SHRINK);
  return *label;
}

// The last write of a page that goes away: it outlives the page, and its failure is not shown.
platform::Task<void> saveOnClose(std::shared_ptr<RiduzovivStore> store, std::string draft, std::vector<OrderedJson> reports,
                                 std::optional<std::string> pending) {
  // The arguments came by value, so the coroutine's frame holds the text, the reports and a share
  // of the store while it is suspended. References into the page would dangle as soon as ~State()
  // is done.
  try {
    platform::Task<void> saving = store->save(std::move(draft), std::move(reports), std::move(pending));
    co_await std::move(saving);
  } catch (const std::exception&) {
  }
}

}  // namespace

// Holds what the widgets show and must outlive them, as the list, the journal field and the click
// handlers refer to members here. signedOut_ only ever goes from false to true, so a page that
// lost its account stays shut even if the same user comes back.
class RiduzovivPage::State {
 public:
  // build() comes first because refresh(), which the listeners call too, uses reportsHeading_,
  // null until then. load() is spawned last and shows its result through a refresh() of its own.
  State(RiduzovivPage& page, RiduzovivPageOptions options)
      : options_(std::move(options)),
        clock_(options_.clock ? *options_.clock : platform::systemClock()),
        cards_([](const RiduzovivReportCard& card) { return "riduzoviv-report-" + card.id(); }) {
    build(page);
    if (options_.session) session_ = options_.session->listen([this] { accountChanged(); });
    if (options_.job) job_ = options_.job->listen([this] { backgroundChanged(); });
    refresh();
    lifetime_.spawn(load(), "Opening the Riduzoviv journal");
  }

  // The timer, the subscriptions and the lifetime end before disposed() and the last write, so
  // that neither reaches back into a State that is going away. The write is spawned detached,
  // since lifetime_ has already ended, and mayWrite() leaves it out when the draft was never
  // loaded, the account changed or a report is running.
  ~State() {
    saveTimer_.cancel();
    session_ = {};
    job_ = {};
    pulse_.disconnect();
    lifetime_.end();
    if (options_.disposed) options_.disposed();
    if (mayWrite()) {
      platform::spawn(saveOnClose(options_.store, journal_.text(), reports_, options_.store->pendingId()),
                      "Saving the Riduzoviv journal");
    }
  }

 private:
  // Asks for the user at each call and keeps no copy, so code that resumes after a co_await
  // notices a new account even before accountChanged() has run.
  bool current() const {
    if (signedOut_ || !options_.store || !options_.currentUser) return false;
    std::optional<std::string> user = options_.currentUser();
    return user && *user == options_.store->owner();
  }
  bool jobRunning() const { return options_.isRunning && options_.isRunning(); }
  // Without loaded_, a page closed or saved too early would replace the stored draft with an empty
  // journal. While a report starts or runs, the page writes nothing itself.
  bool mayWrite() const { return loaded_ && current() && !starting_ && !jobRunning(); }

  void build(RiduzovivPage& page) {
    auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    header_ = header.get();
    addLabel(*header, kTitle, "diro-headline-small", "riduzoviv-title");
    addLabel(*header, kLine, "diro-title-medium");
    addLabel(*header, kIntroduction, "diro-body-medium");

    ui::setKey(loading_, "riduzoviv-loading");
    header->pack_start(loading_, Gtk::PACK_SHRINK);
    // Moves the bar every 120 ms. Returning true keeps the timer going, so it runs until refresh()
    // or ~State() disconnects it.
    pulse_ = Glib::signal_timeout().connect(
        [this] {
          loading_.pulse();
          return true;
        },
        120);

    header->pack_start(field_, Gtk::PACK_SHRINK);
    addLabel(*header, kPrivacy, "diro-body-small");

    ui::setKey(start_, "riduzoviv-start");
    start_.get_style_context()->add_class("diro-filled");
    start_.set_image(*Gtk::make_managed<Gtk::Image>("starred-symbolic", Gtk::ICON_SIZE_BUTTON));
    start_.set_always_show_image(true);
    start_.signal_clicked().connect([this] { lifetime_.spawn(generate(), "Starting a Riduzoviv report"); });
    header->pack_start(start_, Gtk::PACK_SHRINK);

    ui::setKey(newRun_, "riduzoviv-new-run");
    newRun_.get_style_context()->add_class("diro-text");
    newRun_.set_halign(Gtk::ALIGN_START);
    newRun_.signal_clicked().connect([this] { lifetime_.spawn(startNewRun(), "Starting a new Riduzoviv run"); });
    header->pack_start(newRun_, Gtk::PACK_SHRINK);

    progressRow_.pack_start(spinner_, Gtk::PACK_SHRINK);
    progressLabel_.set_xalign(0);
    progressLabel_.set_line_wrap(true);
    progressLabel_.get_style_context()->add_class("diro-body-medium");
    ui::setKey(progressLabel_, "riduzoviv-progress");
    progressRow_.pack_start(progressLabel_, Gtk::PACK_EXPAND_WIDGET);
    header->pack_start(progressRow_, Gtk::PACK_SHRINK);

    errorLabel_.set_xalign(0);
    errorLabel_.set_line_wrap(true);
    errorLabel_.get_style_context()->add_class("diro-field-error");
    ui::setKey(errorLabel_, "riduzoviv-error");
    header->pack_start(errorLabel_, Gtk::PACK_SHRINK);

    reportsHeading_ = &addLabel(*header, "Your reports", "diro-title-large", "riduzoviv-reports-heading");
    // Has to run before the loop below: show_all() passes over a widget marked no-show-all
    // together with its children, so the spinner and the progress label would stay hidden inside a
    // visible progressRow_.
    header->show_all();
    // Shown by refresh() alone, whoever shows the page's tree.
    for (Gtk::Widget* conditional : {static_cast<Gtk::Widget*>(&loading_), static_cast<Gtk::Widget*>(&newRun_),
                                     static_cast<Gtk::Widget*>(&progressRow_), static_cast<Gtk::Widget*>(&errorLabel_),
                                     static_cast<Gtk::Widget*>(reportsHeading_)}) {
      conditional->set_no_show_all(true);
    }

    // Each card gets a pointer to expanded_ and not a copy, so a tile the user opened is open
    // again when its card is rebuilt.
    auto list = std::make_unique<ui::ListView>(
        cards_,
        [this](int index) {
          return buildRiduzovivReportCard(cards_.at(index), {.openApp = options_.openApp,
                                                             .openLessons = options_.openLessons,
                                                             .expanded = &expanded_});
        },
        ui::ListViewOptions{.header = std::move(header), .rowSpacing = 12, .padding = {16, 16, 16, 24}});
    ui::setKey(*list, "riduzoviv-list");
    dashboard::DiroDashModuleFrame::Options frameOptions;
    frameOptions.valign = Gtk::ALIGN_FILL;  // the page is a list: it takes the card's whole height
    auto frame = std::make_unique<dashboard::DiroDashModuleFrame>(std::move(list), frameOptions);
    dashboard::DiroPhoneScaffold::Options scaffold;
    scaffold.onBack = [&page] { ui::popPageFrom(page); };
    scaffold.onHome = [&page] { ui::popToFirstPageFrom(page); };
    scaffold.homeLabel = "Diro Home";
    scaffold.homeSemanticLabel = "Return to Diro Home";
    page.pack_start(*Gtk::make_managed<dashboard::DiroPhoneScaffold>(scaffold, std::move(frame)), Gtk::PACK_EXPAND_WIDGET);
    page.show_all_children();
  }

  // Puts the state on screen.
  void refresh() {
    const bool isCurrent = current();
    const bool running = jobRunning();
    // The conditional makes a temporary optional, and binding it to a const reference keeps it
    // alive to the end of refresh().
    const std::optional<std::string>& pending =
        options_.store ? options_.store->pendingId() : std::optional<std::string>();
    loading_.set_visible(!loaded_ && !error_);
    field_.set_sensitive(loaded_ && isCurrent);
    // Read-only is kept apart from insensitive: during a run the field stays enabled, but its text
    // can't drift from the one the run was given.
    field_.setReadOnly(starting_ || running);
    // A run in progress wins over a pending id, so the label says "Working on your report…" even
    // when the store holds an id. Only an idle page tells a saved run to continue from a fresh
    // start.
    start_.set_label(starting_ || running ? kWorking : pending ? kContinue : kStart);
    start_.set_sensitive(loaded_ && isCurrent && !starting_ && !running);
    newRun_.set_visible(loaded_ && isCurrent && pending && !starting_ && !running);
    progressRow_.set_visible(progress_.has_value());
    progressLabel_.set_text(progress_.value_or(""));
    if (progress_) {
      spinner_.start();
    } else {
      spinner_.stop();
    }
    errorLabel_.set_visible(error_.has_value());
    errorLabel_.set_text(error_.value_or(""));
    // refresh() runs many times after loading; disconnecting an already disconnected connection
    // does nothing.
    if (loaded_ || error_) pulse_.disconnect();

    std::vector<RiduzovivReportCard> cards;
    for (const OrderedJson& report : reports_) {
      RiduzovivReportCard card{report, {}};
      // Contributions are no part of the report's own JSON. They are looked up again by report id
      // at each refresh, so receipts added since the last one show up.
      if (options_.store && options_.store->operations()) {
        card.contributions = riduzovivContributions(card.id(), *options_.store->operations());
      }
      cards.push_back(std::move(card));
    }
    reportsHeading_->set_visible(!cards.empty());
    cards_.assign(std::move(cards));
  }

  // Fills the journal and the reports only if the store's owner is still signed in when reading
  // ends; otherwise loaded_ stays false and the controls stay disabled.
  platform::Task<void> load() {
    platform::LifetimeTicket ticket = lifetime_.ticket();
    try {
      platform::Task<void> loading = options_.store->load();
      co_await std::move(loading);
      ticket.check();
      if (current()) {
        journal_.setText(options_.store->draft());
        reports_ = options_.store->reports();
        // Set after setText(), so that changed(), should the new text reach it, returns early and
        // doesn't drop the pending run id.
        loaded_ = true;
      }
    } catch (const platform::GuardLost&) {
      // The page is gone. Rethrowing here keeps the general handler below from taking this for a
      // failed load.
      throw;
    } catch (const std::exception&) {
      ticket.check();
      // loaded_ stays false, which keeps the field disabled and mayWrite() false, so the draft
      // that couldn't be read isn't overwritten.
      if (current()) error_ = kOpenFailed;
    }
    refresh();
  }

  // Dropping the id here turns "Continue saved report" back into "Take it from here", and
  // generate() will make a new id for the edited text.
  void changed() {
    if (starting_ || jobRunning() || !loaded_ || !current()) return;
    // An edited journal is a new run.
    options_.store->setPendingId(std::nullopt);
    // The delay counts from the latest edit: if the user stops typing at 200 ms, that text is
    // saved at 550 ms.
    saveTimer_ = clock_.startTimer(kSaveDelay, [this] { lifetime_.spawn(save(), "Saving the Riduzoviv journal"); });
    refresh();
  }

  // The conditions are tested again because a report may have started or the account changed since
  // the timer was set. Success needs no ticket check, as nothing of the page is touched after it;
  // the failure path does.
  platform::Task<void> save() {
    if (!mayWrite()) co_return;
    platform::LifetimeTicket ticket = lifetime_.ticket();
    try {
      platform::Task<void> saving = options_.store->save(journal_.text(), reports_, options_.store->pendingId());
      co_await std::move(saving);
    } catch (const std::exception&) {
      ticket.check();
      if (current()) {
        error_ = kSaveFailed;
        refresh();
      }
    }
  }

  // Runs one report from click to result. An unusable page or a journal of nothing but blanks ends
  // it before any state changes.
  platform::Task<void> generate() {
    if (!mayWrite() || platform::diroIsBlank(journal_.text())) co_return;
    platform::LifetimeTicket ticket = lifetime_.ticket();
    // The waiting save is dropped; once starting_ is set, mayWrite() would turn it away anyway.
    saveTimer_.cancel();
    // A pending id is used again so that the run operation can take up the same run; a new UUID is
    // made only when the store has none.
    std::string runId = options_.store->pendingId().value_or(platform::uuidV4());
    // Set before the first suspension, so a second click finds mayWrite() false and returns.
    starting_ = true;
    error_.reset();
    progress_ = kSaving;
    refresh();
    if (!current()) co_return;
    // The run may report progress after the page is closed. The ticket is tested first, since
    // calling current() on a destroyed State would already be an error.
    RiduzovivProgress onProgress = [this, ticket](const std::string& line) {
      if (!ticket.holds() || !current()) return;
      progress_ = line;
      refresh();
    };
    try {
      platform::Task<std::string> running = options_.run(runId, journal_.text(), std::move(onProgress));
      // The returned report text is not used; the list is read from the store below.
      co_await std::move(running);
      ticket.check();
      if (current()) reports_ = options_.store->reports();
    } catch (const platform::GuardLost&) {
      throw;
    } catch (const StateError& error) {
      ticket.check();
      // A StateError carries a sentence fit for the screen and is shown as it is; other exceptions
      // get the general kRunFailed.
      if (current()) error_ = error.what();
    } catch (const std::exception&) {
      ticket.check();
      if (current()) error_ = kRunFailed;
    }
    // After an account change this is skipped: accountChanged() has emptied progress_ already, and
    // current() keeps the controls disabled whatever starting_ says.
    if (current()) {
      starting_ = false;
      progress_.reset();
    }
    refresh();
  }

  // Starts no report by itself. It saves the same journal without a run id, so that the next
  // generate() finds none to continue.
  platform::Task<void> startNewRun() {
    if (!mayWrite()) co_return;
    platform::LifetimeTicket ticket = lifetime_.ticket();
    saveTimer_.cancel();
    try {
      platform::Task<void> saving = options_.store->save(journal_.text(), options_.store->reports(), std::nullopt);
      co_await std::move(saving);
      ticket.check();
      if (current()) error_.reset();
    } catch (const platform::GuardLost&) {
      throw;
    } catch (const std::exception&) {
      ticket.check();
      if (current()) error_ = kNewRunFailed;
    }
    refresh();
  }

  // While starting_ is set, generate() owns error_, progress_ and reports_, and a notice from the
  // job only leads to a refresh. Otherwise the job's own state replaces them, which is how a page
  // opened during a run gets its progress lines.
  void backgroundChanged() {
    if (current() && !starting_) {
      reports_ = options_.store->reports();
      error_ = options_.errorText ? options_.errorText() : std::nullopt;
      progress_.reset();
      if (jobRunning() && options_.progressText) progress_ = options_.progressText();
    }
    refresh();
  }

  // Session notices that leave the owner signed in are ignored. Otherwise the job is closed and
  // the page emptied, once, as signedOut_ blocks a second pass.
  void accountChanged() {
    if (signedOut_ || current()) return;
    if (options_.closeJob) options_.closeJob();
    saveTimer_.cancel();
    // Must precede setText(""): with current() false, changed() and save() can't carry the emptied
    // journal into the store.
    signedOut_ = true;
    journal_.setText("");
    reports_.clear();
    // The identities in this set contain contribution texts, so they have to go together with the
    // reports.
    expanded_.clear();
    progress_.reset();
    error_ = kSignInAgain;
    refresh();
  }

  RiduzovivPageOptions options_;
  // Declared after options_, because its initializer reads options_.clock and members are
  // initialized in declaration order.
  platform::Clock& clock_;
  bool loaded_ = false;
  bool starting_ = false;
  bool signedOut_ = false;
  std::optional<std::string> error_;
  std::optional<std::string> progress_;
  std::vector<OrderedJson> reports_;
  // Identities of the open contribution tiles, written by the tiles themselves through the pointer
  // they are given.
  std::set<std::string> expanded_;

  platform::TextEditingController journal_;
  // Bound to journal_, which therefore has to be declared before it.
  ui::MultilineTextField field_{journal_,
                                {.key = "riduzoviv-journal",
                                 .hint = kHint,
                                 .maxLength = kMaxJournalCharacters,
                                 .keyboardType = ui::KeyboardType{ui::KeyboardKind::multiline},
                                 .onChanged = [this](const std::string&) { changed(); },
                                 .minLines = 8,
                                 .maxLines = std::nullopt}};
  Gtk::ProgressBar loading_;
  Gtk::Button start_;
  Gtk::Button newRun_{kNewRun};
  Gtk::Box progressRow_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Spinner spinner_;
  Gtk::Label progressLabel_;
  Gtk::Label errorLabel_;
  Gtk::Label* reportsHeading_ = nullptr;
  Gtk::Box* header_ = nullptr;
  ui::VectorListModel<RiduzovivReportCard> cards_;
  platform::TimerHandle saveTimer_;
  sigc::connection pulse_;
  platform::Subscription session_;
  platform::Subscription job_;
  platform::Lifetime lifetime_;
};

RiduzovivPage::RiduzovivPage(RiduzovivPageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), state_(std::make_unique<State>(*this, std::move(options))) {}

RiduzovivPage::~RiduzovivPage() {
  // Deleted from C++, the page takes its widgets apart before the state they show (the list's
  // model and its fields are the state's); a managed page goes with its container, which has
  // taken them apart already.
  if (gobj()) {
    ui::removeAndDestroyChildren(*this);
  }
  // Runs ~State(), and with it the last save, while the Gtk::Box base still exists.
  state_.reset();
}

}  // namespace diro::coordinator
