/*
 * Runs the job search screen: a search form above a list of listings, paging, company reports, and
 * searches saved on the phone. Operations are coroutines that change the state fields and then
 * call refresh(), which copies those fields to the form and to the rows built at that moment. Two
 * guards follow a wait: the lifetime ticket tells whether the state object still exists, and a
 * generation number tells whether a newer search or a change of account has made the operation
 * stale. A successful search is merged into the results, recorded as the current saved search and
 * stored, and a saved search can later be put back on screen with its filters, cursor and reports.
 */
#include <diro/ui/column_parts.h>
#include <diro/jobs/pages/jobs_page.h>

#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/jobs/pages/application_page.h>
#include <diro/jobs/pages/application_parts.h>
#include <diro/platform/errors.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/local_time_zone.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/color.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/wrap.h>

#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/switch.h>
#include <gtkmm/window.h>

#include <atk/atk.h>

#include <regex>
#include <set>

namespace diro::jobs {

namespace {

using platform::Json;
using platform::Task;

constexpr const char* kAccountChanged = "Account changed. Open Jobs again after signing in.";
// Also works as a marker: refresh() hides the retry button when the history message starts with
// this text. Failure messages must therefore not begin with it.
constexpr const char* kSavedOnPhone = "Saved on this phone";
// The position is what the drop-down reports. build() preselects index 2, which is 25 and has to
// agree with the initial radiusMiles_.
constexpr int kRadii[] = {5, 10, 25, 50};
// The first of each pair is the filter value that goes into the search, the second is what the
// user sees.
constexpr std::pair<const char*, const char*> kEmploymentTypes[] = {
    {"", "All job types"}, {"FULLTIME", "Full-time"}, {"PARTTIME", "Part-time"}, {"CONTRACTOR", "Contract"}, {"INTERN", "Internship"}};

// One row of the list: a listing, or the button that loads the next page.
struct JobsRow {
  // Empty for the next-page button.
  std::optional<DiroJob> job;
  bool operator==(const JobsRow&) const = default;
};

Gtk::Box& labelled(const std::string& title, Gtk::Widget& control) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  box->pack_start(ui::wrappingLabel(title, "diro-label-medium"), Gtk::PACK_SHRINK);
  box->pack_start(control, Gtk::PACK_SHRINK);
  return *box;
}

// The error sentence a failed search shows.
std::string searchFailure(std::exception_ptr failure) {
  // Rethrown so that the catch clauses can sort it by type. Texts meant for the user are passed
  // on, and other errors get the general sentence at the end.
  try {
    std::rethrow_exception(failure);
  } catch (const FormatError& error) {
    return error.what();
  } catch (const accounts::FirebaseCallableRestException& error) {
    // Brings the status to one spelling, so "RESOURCE_EXHAUSTED" matches "resource-exhausted".
    // Only the three statuses below show the server's own message.
    std::string status = platform::diroLowerCased(error.status());
    std::replace(status.begin(), status.end(), '_', '-');
    if (status == "resource-exhausted" || status == "failed-precondition" || status == "unauthenticated") return error.message();
  } catch (const std::exception&) {
  }
  return "Unable to search jobs right now. Check your sign-in and connection, then try again.";
}

class JobCard;

// The rows of the list that are built now; a row leaves when the list lets it go.
struct BuiltRows {
  // Lets refresh() reach cards by job id. The rows share ownership of this record because they can
  // be destroyed after the page's state, and their destructors still write to it.
  std::map<std::string, JobCard*> cards;
  // A set, because a new row may be built before the list lets the old one go.
  std::set<Gtk::Widget*> nextPage;
};

// The "Next page" row, as long as it is built.
class NextPageRow : public Gtk::Box {
 public:
  explicit NextPageRow(std::shared_ptr<BuiltRows> built) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), built_(std::move(built)) {
    built_->nextPage.insert(this);
  }
  ~NextPageRow() override { built_->nextPage.erase(this); }

 private:
  std::shared_ptr<BuiltRows> built_;
};

// A listing's card. Its controls follow the page's state through update().
class JobCard : public Gtk::Frame {
 public:
  JobCard(const DiroJob& job, std::shared_ptr<BuiltRows> built, std::function<void()> research, std::function<void()> apply)
      : id_(job.id), built_(std::move(built)) {
    // If the same job is built again, the newest card takes over the entry.
    built_->cards[id_] = this;
    get_style_context()->add_class("diro-card");
    auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    lines->set_border_width(12);
    lines->pack_start(ui::wrappingLabel(job.title, "diro-title-medium"), Gtk::PACK_SHRINK);
    lines->pack_start(ui::wrappingLabel(job.employer), Gtk::PACK_SHRINK);
    for (const std::string* line : {&job.location, &job.salary}) {
      if (!line->empty()) lines->pack_start(ui::wrappingLabel(*line), Gtk::PACK_SHRINK);
    }
    auto* chips = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 6, .runSpacing = 6});
    bool anyChip = false;
    // Empty texts are skipped below, so a listing that is not remote gets no chip for it.
    for (const std::string& chip : {job.employmentType, std::string(job.remote ? "Remote" : ""), job.posted}) {
      if (chip.empty()) continue;
      auto* label = Gtk::make_managed<Gtk::Label>(chip);
      label->get_style_context()->add_class("diro-chip");
      chips->add(*label);
      anyChip = true;
    }
    if (anyChip) lines->pack_start(*chips, Gtk::PACK_SHRINK);
    if (!job.publisher.empty()) lines->pack_start(ui::wrappingLabel("Source: " + job.publisher), Gtk::PACK_SHRINK);
    if (!job.description.empty()) {
      auto* details = Gtk::make_managed<DiroJobsGroup>("Job details", "job-details-" + job.id);
      Gtk::Label& description = ui::wrappingLabel(job.description);
      description.set_selectable(true);
      details->content().pack_start(description, Gtk::PACK_SHRINK);
      details->show_all_children();
      lines->pack_start(*details, Gtk::PACK_SHRINK);
    }
    research_ = &diroJobsButton("Company Research", "company-research-" + job.id);
    research_->signal_clicked().connect(std::move(research));
    lines->pack_start(*research_, Gtk::PACK_SHRINK);
    researching_ = Gtk::make_managed<Gtk::ProgressBar>();
    ui::setKey(*researching_, "company-research-progress-" + job.id);
    researching_->pulse();
    // Keeps the show_all() below from revealing the bar; update() alone decides when it is seen.
    researching_->set_no_show_all(true);
    lines->pack_start(*researching_, Gtk::PACK_SHRINK);
    apply_ = &diroJobsButton("Apply on website", "jobs-apply-" + job.id, "diro-filled");
    apply_->signal_clicked().connect(std::move(apply));
    lines->pack_start(*apply_, Gtk::PACK_SHRINK);
    add(*lines);
    show_all();
  }

  ~JobCard() override {
    auto found = built_->cards.find(id_);
    // A newer card for the same job may already have replaced this one in the map. Erasing without
    // the comparison would cut that card off from refresh().
    if (found != built_->cards.end() && found->second == this) built_->cards.erase(found);
  }

  // Applying has its own flag, so a listing can still be opened while a search or a company report
  // is running.
  void update(bool enabled, bool researchingThis, bool applyEnabled) {
    research_->set_label(researchingThis ? "Researching company\u2026" : "Company Research");
    research_->set_sensitive(enabled);
    researching_->set_visible(researchingThis);
    apply_->set_sensitive(applyEnabled);
  }

 private:
  std::string id_;
  std::shared_ptr<BuiltRows> built_;
  Gtk::Button* research_ = nullptr;
  Gtk::ProgressBar* researching_ = nullptr;
  Gtk::Button* apply_ = nullptr;
};

}  // namespace

std::string diroJobsShortDate(platform::UtcTime time) {
  // "2026-03-07T09:05:03"
  const std::string local = platform::DiroLocalTimeZone().format(time);
  // Going through a number drops leading zeros: "03" becomes "3". The example above gives
  // "3/7/2026 09:05", where the time is copied as text and keeps its zeros.
  auto number = [&](std::size_t at, std::size_t length) { return std::to_string(std::stoi(local.substr(at, length))); };
  return number(5, 2) + "/" + number(8, 2) + "/" + number(0, 4) + " " + local.substr(11, 5);
}

class DiroJobsPage::State {
 public:
  State(DiroJobsPage& page, DiroJobsService service, DiroJobsOpenLink openLink,
        std::shared_ptr<accounts::DiroAuthController> auth, DiroJobsHistory::StoreSource historyStore)
      : page_(page), service_(std::move(service)), openLink_(std::move(openLink)), auth_(std::move(auth)),
        historyStore_(std::move(historyStore)),
        rows_([](const JobsRow& row) { return row.job ? "job-" + row.job->id : std::string("jobs-next-page-row"); }) {
    build();
    // The widgets must exist before this, since accountChanged() writes to them. The refresh()
    // that follows sets the first visibility, because build() leaves everything shown.
    subscription_ = auth_->listen([this] { accountChanged(false); });
    refresh();
  }

  ~State() {
    subscription_.cancel();
    // Makes whatever is still waiting stale, in addition to ending its lifetime.
    ++generation_;
    lifetime_.end();
  }

 private:
  // -- state ---------------------------------------------------------------------------------

  bool current() const { return service_.isCurrent(); }
  // The common gate of the form: no search or save running, no company report in progress, and the
  // account still current.
  bool enabled() const { return !busy_ && !researchingJobId_ && current(); }

  std::optional<DiroJobsHistory> history() const {
    // Without a user id there is nowhere to save, and callers treat the missing store as "no
    // history".
    if (service_.uid().empty()) return std::nullopt;
    // The check captures its own copy of the service, so the store does not depend on this object
    // staying alive.
    return DiroJobsHistory(service_.uid(), [service = service_] { return service.isCurrent(); }, historyStore_);
  }

  platform::UtcTime now() const {
    // Prefers the host's clock, so time on the page follows the one the host supplies, and falls
    // back to the system clock outside a host.
    const ui::OverlayHost* host = ui::OverlayHost::maybeOf(page_);
    const auto time = host ? host->clock().now() : std::chrono::system_clock::now();
    return std::chrono::time_point_cast<std::chrono::microseconds>(time);
  }

  void notice(const std::string& message) {
    if (ui::OverlayHost* host = ui::OverlayHost::maybeOf(page_)) host->showSnackBar({.message = message});
  }

  // Needs savedSearch_ to be set; callers make sure of that first.
  std::string savedLine() const { return std::string(kSavedOnPhone) + " \u2022 " + diroJobsShortDate(savedSearch_->createdAt); }

  // Reads nextCursor_ to decide on the button row, so the cursor must be updated before this call.
  // Ten jobs give 11 rows with a cursor and 10 without.
  void showResults(std::vector<DiroJob> jobs) {
    results_ = std::move(jobs);
    std::vector<JobsRow> rows;
    for (const DiroJob& job : results_) rows.push_back({job});
    if (!nextCursor_.empty()) rows.push_back({});
    rows_.assign(std::move(rows));
  }

  bool zipValid() {
    static const std::regex fiveDigits("^\\d{5}$");
    const bool valid = std::regex_match(platform::diroTrimmedText(zip_.text()), fiveDigits);
    // Testing also updates the field: an empty text clears an earlier error.
    zipField_->setErrorText(valid ? "" : "Enter a five-digit US ZIP code.");
    return valid;
  }

  // -- operations ----------------------------------------------------------------------------

  Task<void> search(bool more) {
    // Tested here as well as through the disabled buttons, because pressing Enter in the keywords
    // field also starts a search.
    if (busy_ || researchingJobId_) co_return;
    // Loading more needs the filters of a search that succeeded. It does not check the ZIP field,
    // since the form is not used for it.
    if (more && !lastFilters_) co_return;
    if (!more && !zipValid()) co_return;
    if (auto* window = dynamic_cast<Gtk::Window*>(page_.get_toplevel())) window->unset_focus();
    platform::LifetimeTicket ticket = lifetime_.ticket();
    // Each search takes a new number. A reply that finds another number in generation_ is dropped.
    const int generation = ++generation_;
    // A next page reuses the filters its cursor came with, so edits made in the form since then do
    // not mix two searches.
    const Json filters = more ? *lastFilters_
                              : Json{{"zip", zip_.text()}, {"keywords", keywords_.text()}, {"radiusMiles", radiusMiles_},
                                     {"employmentType", employmentType_}, {"remoteOnly", remoteOnly_}};
    // Copied before the fields are cleared; a fresh search sends an empty cursor.
    const std::string cursor = more ? nextCursor_ : std::string();
    busy_ = true;
    error_.reset();
    historyMessage_.reset();
    // A fresh search empties the screen at once. Loading more keeps the jobs and reports already
    // there.
    if (!more) {
      savedSearch_.reset();
      reports_.clear();
      nextCursor_.clear();
      searched_ = false;
      showResults({});
    }
    refresh();
    std::exception_ptr failure;
    try {
      auto searching = service_.search(filters["zip"].get<std::string>(), filters["keywords"].get<std::string>(),
                                       filters["remoteOnly"].get<bool>(), filters["radiusMiles"].get<int>(),
                                       filters["employmentType"].get<std::string>(), cursor);
      DiroJobsResult reply = co_await std::move(searching);
      // The ticket comes first: if the page is gone, reading generation_ would already be a use of
      // a destroyed object.
      ticket.check();
      if (generation != generation_) co_return;
      merge(std::move(reply), cursor, more, filters);
    } catch (...) {
      if (platform::isLifetimeStop(std::current_exception())) throw;
      // Kept for handling after the block. If loading a next page fails, the earlier results and
      // cursor are still in place, so the button can be pressed again.
      failure = std::current_exception();
    }
    if (failure) {
      // A stale failure must not overwrite the message of the newer state.
      if (generation != generation_) co_return;
      error_ = searchFailure(failure);
    } else {
      // busy_ stays set while the results are saved, so the form is locked until the save has
      // ended, although the jobs are already in the list.
      auto saving = saveAfterSearch(generation);
      co_await std::move(saving);
      ticket.check();
    }
    // A stale search leaves busy_ alone: accountChanged() has already cleared it, and a newer
    // search may have set it for itself.
    if (generation != generation_) co_return;
    busy_ = false;
    refresh();
  }

  void merge(DiroJobsResult reply, const std::string& cursorSent, bool more, const Json& filters) {
    // Loading more appends to the shown jobs in their order; a fresh search starts from nothing.
    std::vector<DiroJob> merged = more ? results_ : std::vector<DiroJob>{};
    std::set<std::string> ids;
    std::set<std::string> addresses;
    for (const DiroJob& job : merged) {
      ids.insert(job.id);
      addresses.insert(job.applyUrl);
    }
    for (DiroJob& job : reply.jobs) {
      // A job is dropped if its id or its application address was seen before, in earlier pages or
      // in this reply. With ids 1 and 2 on screen, a reply of 2, 3 and 4, where 4 has the address
      // of 1, adds just 3.
      if (!ids.insert(job.id).second) continue;
      if (!addresses.insert(job.applyUrl).second) continue;
      merged.push_back(std::move(job));
    }
    // A server that returns the cursor it was sent would give the same page again, so that counts
    // as the end and the button goes away.
    nextCursor_ = reply.cursor == cursorSent ? std::string() : reply.cursor;
    lastFilters_ = filters;
    searched_ = true;
    // A fresh search starts a new record. Further pages go into the record that exists, so they do
    // not appear as separate searches.
    if (!more || !savedSearch_) {
      const platform::UtcTime created = now();
      DiroSavedJobSearch fresh;
      // The creation time in microseconds since the epoch serves as the id.
      fresh.id = std::to_string(created.time_since_epoch().count());
      fresh.createdAt = created;
      fresh.filters = filters;
      savedSearch_ = std::move(fresh);
    }
    // Uses the updated cursor and has to come before merged is moved away on the next line.
    savedSearch_ = savedSearch_->withResults(merged, nextCursor_);
    showResults(std::move(merged));
  }

  // Saves the search on screen; whether the phone took it.
  Task<bool> saveShown(DiroJobsHistory store) {
    // Needs savedSearch_ to be set. An ordinary failure becomes false so that callers can choose
    // their own message, while a lifetime stop goes on up.
    try {
      auto saving = store.save(*savedSearch_);
      co_await std::move(saving);
    } catch (const std::exception&) {
      if (platform::isLifetimeStop(std::current_exception())) throw;
      co_return false;
    }
    co_return true;
  }

  Task<void> saveAfterSearch(int generation) {
    std::optional<DiroJobsHistory> store = history();
    if (!store || !savedSearch_) co_return;
    platform::LifetimeTicket ticket = lifetime_.ticket();
    auto saving = saveShown(*store);
    const bool saved = co_await std::move(saving);
    ticket.check();
    // If the account changed during the save, its message must not land on the cleared page.
    if (generation != generation_ || !current()) co_return;
    // The failure text lacks the marker prefix, which makes the retry button appear at the
    // refresh() in search().
    historyMessage_ = saved ? savedLine() : "Results are visible, but could not be saved. Tap Retry saving before leaving.";
  }

  Task<void> apply(DiroJob job) {
    // opening_ admits one opening at a time across all cards, whatever busy_ says.
    if (opening_ || !current()) co_return;
    platform::LifetimeTicket ticket = lifetime_.ticket();
    opening_ = true;
    refresh();
    bool failed = false;
    try {
      auto opening = openLink_(job.applyUrl);
      co_await std::move(opening);
    } catch (const std::exception&) {
      if (platform::isLifetimeStop(std::current_exception())) throw;
      failed = true;
    }
    ticket.check();
    if (failed) notice("Unable to open this application. Please try again.");
    opening_ = false;
    refresh();
  }

  Task<void> research(DiroJob job) {
    // One report at a time, and none during a search. In turn, search() refuses while
    // researchingJobId_ is set.
    if (researchingJobId_ || busy_ || !current()) co_return;
    platform::LifetimeTicket ticket = lifetime_.ticket();
    // The number is remembered but not raised, because research belongs to the results on screen
    // and does not replace them.
    const int generation = generation_;
    researchingJobId_ = job.id;
    error_.reset();
    refresh();
    auto still = [&] { return generation == generation_ && current(); };
    std::optional<std::string> failure;
    try {
      // A report fetched earlier for these results is opened again without another call.
      auto found = reports_.find(job.id);
      if (found == reports_.end()) {
        const Json request{{"company", job.employer}, {"location", job.location}, {"website", job.employerWebsite}};
        auto calling = service_.callFunction("researchDiroCompany", request);
        Json reply = co_await std::move(calling);
        ticket.check();
        if (!still()) {
          // If the account is no longer current but the number has not moved yet, this still
          // clears the progress mark; otherwise it does nothing.
          finishResearch(generation);
          co_return;
        }
        if (!reply.is_object()) throw FormatError("Unreadable company report.");
        DiroCompanyResearch report = DiroCompanyResearch::fromMap(reply);
        found = reports_.insert_or_assign(job.id, report).first;
        // The report is stored with the search it came from, before the report page opens.
        if (savedSearch_) {
          savedSearch_ = savedSearch_->withReport(job.id, Json::parse(report.toMap().dump()));
          auto saving = saveReport(generation);
          co_await std::move(saving);
          ticket.check();
        }
      }
      // accountChanged() clears reports_, which would leave found dangling after the waits above.
      // It also raises the number, so still() has to hold before found is used.
      if (still()) {
        std::function<Task<void>()> onSave;
        // Without a store onSave stays empty, and the report page then shows no save button.
        if (history()) {
          // The report page may call this after the state is gone, so the captured ticket is
          // checked before anything reaches this object.
          onSave = [this, owner = lifetime_.ticket(), generation] {
            owner.check();
            return saveFromReport(generation);
          };
        }
        auto route = std::make_shared<ui::PageRoute>(
            std::make_unique<DiroCompanyResearchPage>(found->second, openLink_, [service = service_] { return service.isCurrent(); },
                                                      auth_, std::move(onSave)),
            ui::RouteSettings{"company-research"});
        ui::RouteResult shown = ui::Navigator::of(page_).push(route);
        // Waits until the report page is closed. researchingJobId_ stays set meanwhile, so the
        // form and the research buttons remain disabled underneath.
        co_await shown;
        ticket.check();
      }
    } catch (const accounts::FirebaseCallableRestException& error) {
      failure = error.message();
    } catch (const std::exception&) {
      if (platform::isLifetimeStop(std::current_exception())) throw;
      failure = "Unable to complete company research. Please try again later.";
    }
    // Not shown when stale, so the account message is not replaced by an older failure.
    if (failure && still()) error_ = failure;
    finishResearch(generation);
  }

  void finishResearch(int generation) {
    // After a change of account the mark has been cleared already, and a set one could belong to
    // newer research.
    if (generation != generation_) return;
    researchingJobId_.reset();
    refresh();
  }

  // After a fresh report: saved with the search; a refusal is told but does not stop the way
  // to the report.
  Task<void> saveReport(int generation) {
    std::optional<DiroJobsHistory> store = history();
    if (!store) co_return;
    platform::LifetimeTicket ticket = lifetime_.ticket();
    auto saving = saveShown(*store);
    const bool saved = co_await std::move(saving);
    ticket.check();
    // Success is silent here and leaves the current history message as it is.
    if (saved || generation != generation_ || !current()) co_return;
    historyMessage_ = "Company report could not be saved. Tap Retry saving before leaving.";
    refresh();
  }

  // The company report page's save button.
  Task<void> saveFromReport(int generation) {
    platform::LifetimeTicket ticket = lifetime_.ticket();
    // Throws instead of returning quietly, because the report page turns an exception into its
    // failure notice and a normal return into "saved".
    if (!current() || generation != generation_) throw StateError("Account changed.");
    if (!savedSearch_) throw StateError("Search no longer available.");
    // Used below without a test: research() hands out this path only when history() gave a store.
    std::optional<DiroJobsHistory> store = history();
    // Saved directly rather than through saveShown(), so that a failure reaches the report page as
    // an exception.
    auto saving = store->save(*savedSearch_);
    co_await std::move(saving);
    ticket.check();
    if (!current() || generation != generation_) throw StateError("Account changed.");
    historyMessage_ = savedLine();
    refresh();
  }

  Task<void> retrySave() {
    std::optional<DiroJobsHistory> store = history();
    if (!store || !savedSearch_ || busy_) co_return;
    platform::LifetimeTicket ticket = lifetime_.ticket();
    const int generation = generation_;
    busy_ = true;
    refresh();
    auto saving = saveShown(*store);
    const bool saved = co_await std::move(saving);
    ticket.check();
    // accountChanged() has already reset busy_ and the message in this case.
    if (generation != generation_) co_return;
    if (saved && current()) historyMessage_ = savedLine();
    // Has no marker prefix, so the retry button stays for another attempt.
    if (!saved) historyMessage_ = "Unable to save. Check device storage and try again.";
    busy_ = false;
    refresh();
  }

  Task<void> showHistory() {
    std::optional<DiroJobsHistory> store = history();
    if (!store || busy_ || !current()) co_return;
    platform::LifetimeTicket ticket = lifetime_.ticket();
    const int generation = generation_;
    auto still = [&] { return generation == generation_ && current(); };
    try {
      auto loading = store->load();
      std::vector<DiroSavedJobSearch> searches = co_await std::move(loading);
      ticket.check();
      if (!still()) co_return;
      // Tells accountChanged() that there is a dialog to close.
      historyOpen_ = true;
      ui::RouteResult closed = ui::showAlertDialog(page_, historyDialog(searches), {.key = "jobs-history-dialog"});
      // A row closes the dialog with its index. Closing it without a choice gives no number, and
      // the screen stays as it was.
      std::optional<int> chosen = co_await closed.as<int>();
      ticket.check();
      historyOpen_ = false;
      if (!chosen || !still()) co_return;
      // The index was made from this same vector, which lives in the coroutine while the dialog is
      // open.
      restore(searches.at(static_cast<std::size_t>(*chosen)));
    } catch (const std::exception&) {
      if (platform::isLifetimeStop(std::current_exception())) throw;
      if (!still()) co_return;
      historyMessage_ = "Unable to open saved searches. Please try again.";
    }
    refresh();
  }

  // The rows copy their texts and keep just an index, so the dialog holds no reference into
  // searches.
  ui::AlertDialog historyDialog(const std::vector<DiroSavedJobSearch>& searches) {
    ui::AlertDialog alert;
    alert.title = "Saved searches";
    alert.scrollable = true;
    auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    if (searches.empty()) column->pack_start(ui::wrappingLabel("Your searches and every page you load will be saved here by date."));
    for (std::size_t i = 0; i < searches.size(); ++i) {
      const DiroSavedJobSearch& search = searches[i];
      const std::string keywords = search.filters.value("keywords", "");
      const std::string zip = search.filters.value("zip", "");
      auto* row = Gtk::make_managed<Gtk::Button>();
      ui::setKey(*row, "jobs-history-row-" + std::to_string(i));
      row->get_style_context()->add_class("diro-text");
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      texts->pack_start(ui::wrappingLabel(diroJobsShortDate(search.createdAt), "diro-title-small"), Gtk::PACK_SHRINK);
      // Reads for example "Cook • ZIP 96813 • 12 saved results", with "All jobs" in place of empty
      // keywords.
      texts->pack_start(ui::wrappingLabel((keywords.empty() ? std::string("All jobs") : keywords) + " \u2022 ZIP " + zip + " \u2022 " +
                                     std::to_string(search.jobs.size()) + " saved results"),
                        Gtk::PACK_SHRINK);
      line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      auto* chevron = Gtk::make_managed<Gtk::Image>();
      chevron->set_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_BUTTON);
      line->pack_start(*chevron, Gtk::PACK_SHRINK);
      row->add(*line);
      // The route is looked up at the click, since the row is not yet inside a dialog when this
      // handler is connected.
      row->signal_clicked().connect([row, i] {
        if (ui::Route* route = ui::Route::maybeOf(*row)) route->close(static_cast<int>(i));
      });
      column->pack_start(*row, Gtk::PACK_SHRINK);
    }
    column->show_all();
    alert.content = std::move(column);
    alert.actions = {{.label = "Close", .key = "jobs-history-close"}};
    return alert;
  }

  void restore(const DiroSavedJobSearch& search) {
    // The reports are converted into a local map first. If one cannot be read, this throws before
    // anything on screen has changed.
    std::map<std::string, DiroCompanyResearch> reports;
    for (const auto& [id, map] : search.reports) reports.insert_or_assign(id, DiroCompanyResearch::fromMap(map));
    const Json& filters = search.filters;
    zip_.setText(filters.value("zip", ""));
    keywords_.setText(filters.value("keywords", ""));
    setRadius(filters.value("radiusMiles", 25));
    setEmploymentType(filters.value("employmentType", ""));
    remoteOnly_ = filters.value("remoteOnly", false);
    // Moving the switch makes its handler write remoteOnly_ again, with the same value.
    remote_->set_active(remoteOnly_);
    // With the saved filters and cursor both back, "Next page" continues this search where it had
    // stopped.
    lastFilters_ = filters;
    nextCursor_ = search.cursor;
    savedSearch_ = search;
    reports_ = std::move(reports);
    searched_ = true;
    error_.reset();
    // Starts with the marker text, so the retry button stays hidden.
    historyMessage_ = savedLine() + ". Listings may have changed since this search.";
    showResults(search.jobs);
  }

  void accountChanged(bool force) {
    // Notices that leave the account current are ignored, so the results are not lost to them.
    if (!force && current()) return;
    if (historyOpen_) {
      historyOpen_ = false;
      ui::Navigator::rootOf(page_).pop();
    }
    // Makes every waiting operation stale. Those return without cleaning up, which is why busy_
    // and researchingJobId_ are reset here. opening_ is not, as apply() always clears it itself.
    ++generation_;
    zip_.setText("");
    keywords_.setText("");
    savedSearch_.reset();
    reports_.clear();
    researchingJobId_.reset();
    historyMessage_.reset();
    lastFilters_.reset();
    busy_ = false;
    // Before showResults(), which would otherwise add a next-page row to the empty list.
    nextCursor_.clear();
    searched_ = false;
    error_ = kAccountChanged;
    showResults({});
    refresh();
  }

  // -- screen --------------------------------------------------------------------------------

  void setRadius(int miles) {
    radiusMiles_ = miles;
    // A distance outside the list leaves the drop-down where it is, but is still used for the
    // search and the key.
    for (std::size_t i = 0; i < std::size(kRadii); ++i) {
      if (kRadii[i] == miles) diroJobsDropDownShow(*radius_, i);
    }
    ui::setKey(*radius_, "jobs-radius-" + std::to_string(miles));
  }

  void setEmploymentType(const std::string& type) {
    // Stored before the drop-down moves, so the comparison in its handler finds nothing new to
    // set.
    employmentType_ = type;
    for (std::size_t i = 0; i < std::size(kEmploymentTypes); ++i) {
      if (kEmploymentTypes[i].first == type) diroJobsDropDownShow(*employment_, i);
    }
    ui::setKey(*employment_, "jobs-employment-" + type);
  }

  void build() {
    auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    // The reference stays good after header is moved into the list options, because the box itself
    // does not move.
    Gtk::Box& top = *header;
    top.pack_start(ui::wrappingLabel("Jobs", "diro-headline-small"), Gtk::PACK_SHRINK);
    top.pack_start(ui::wrappingLabel("Find your next opportunity nearby."), Gtk::PACK_SHRINK);
    // Without a user id these two buttons are not made and their pointers stay null; refresh()
    // tests for that.
    if (!service_.uid().empty()) {
      profile_ = &diroJobsButton("Application profile \u2022 Resume", "jobs-application-profile");
      profile_->signal_clicked().connect([this] { openProfile(); });
      top.pack_start(*profile_, Gtk::PACK_SHRINK);
      history_ = &diroJobsButton("History \u2022 Saved searches", "jobs-history");
      history_->signal_clicked().connect([this] { lifetime_.spawn(showHistory(), "Opening saved job searches"); });
      top.pack_start(*history_, Gtk::PACK_SHRINK);
    }
    historyLine_ = &ui::wrappingLabel("");
    ui::setKey(*historyLine_, "jobs-history-message");
    top.pack_start(*historyLine_, Gtk::PACK_SHRINK);
    retry_ = &diroJobsButton("Retry saving", "jobs-retry-save");
    retry_->signal_clicked().connect([this] { lifetime_.spawn(retrySave(), "Saving a job search again"); });
    top.pack_start(*retry_, Gtk::PACK_SHRINK);

    ui::TextFieldOptions zip{.key = "jobs-zip", .label = "ZIP code", .hint = "96813", .maxLength = 5, .showCounter = false};
    zip.keyboardType = ui::KeyboardType{ui::KeyboardKind::number};
    zip.inputFormatters = {std::make_shared<platform::LengthLimitingTextInputFormatter>(5)};
    zipField_ = Gtk::make_managed<ui::TextField>(zip_, zip);
    top.pack_start(*zipField_, Gtk::PACK_SHRINK);
    ui::TextFieldOptions keywords{.key = "jobs-keywords", .label = "Job title or keywords (optional)",
                                  .hint = "Cook, retail, warehouse\u2026", .maxLength = 100, .showCounter = false};
    keywords.textInputAction = ui::TextInputAction::search;
    keywords.onSubmitted = [this](const std::string&) { lifetime_.spawn(search(false), "Searching jobs"); };
    keywordsField_ = Gtk::make_managed<ui::TextField>(keywords_, keywords);
    top.pack_start(*keywordsField_, Gtk::PACK_SHRINK);

    std::vector<std::string> radii;
    for (int miles : kRadii) radii.push_back("About " + std::to_string(miles) + " miles");
    radius_ = &diroJobsDropDown("jobs-radius-25", radii, 2, [this](std::size_t index) {
      // setRadius() also moves the drop-down. If that is reported back here, the values are
      // already equal and it ends there.
      if (kRadii[index] != radiusMiles_) setRadius(kRadii[index]);
    });
    top.pack_start(labelled("Distance", *radius_), Gtk::PACK_SHRINK);
    std::vector<std::string> types;
    for (const auto& [value, label] : kEmploymentTypes) types.push_back(label);
    employment_ = &diroJobsDropDown("jobs-employment-", types, 0, [this](std::size_t index) {
      if (kEmploymentTypes[index].first != employmentType_) setEmploymentType(kEmploymentTypes[index].first);
    });
    top.pack_start(labelled("Job type", *employment_), Gtk::PACK_SHRINK);

    auto* remoteLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    remoteLine->pack_start(ui::wrappingLabel("Remote only"), Gtk::PACK_EXPAND_WIDGET);
    remote_ = Gtk::make_managed<Gtk::Switch>();
    ui::setKey(*remote_, "jobs-remote");
    remote_->set_valign(Gtk::ALIGN_CENTER);
    remote_->property_active().signal_changed().connect([this] { remoteOnly_ = remote_->get_active(); });
    remoteLine->pack_start(*remote_, Gtk::PACK_SHRINK);
    top.pack_start(*remoteLine, Gtk::PACK_SHRINK);

    search_ = &diroJobsButton("Search jobs", "jobs-search", "diro-filled");
    search_->signal_clicked().connect([this] { lifetime_.spawn(search(false), "Searching jobs"); });
    top.pack_start(*search_, Gtk::PACK_SHRINK);
    top.pack_start(ui::wrappingLabel("Powered by JSearch \u2022 Listings from multiple sources. Distance is approximate."),
                   Gtk::PACK_SHRINK);
    signedOut_ = &ui::wrappingLabel("Sign in to search jobs.");
    ui::setKey(*signedOut_, "jobs-signed-out");
    top.pack_start(*signedOut_, Gtk::PACK_SHRINK);
    progress_ = Gtk::make_managed<Gtk::ProgressBar>();
    ui::setKey(*progress_, "jobs-busy");
    progress_->pulse();
    top.pack_start(*progress_, Gtk::PACK_SHRINK);
    errorLine_ = &ui::wrappingLabel("");
    ui::setKey(*errorLine_, "jobs-error");
    // The theme's error colour is looked up when the label is anchored in a window, since the page
    // may not be in one while it is being built.
    errorAnchoring_ = ui::onAnchored(*errorLine_, [this](Gtk::Window&) {
      ui::setOwnLook(*errorLine_, "color: " + ui::cssColor(ui::Theme::of(*errorLine_).colorScheme.error) + ";");
    });
    // Read out as it changes.
    if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(errorLine_->gobj()))) {
      atk_object_set_role(accessible, ATK_ROLE_NOTIFICATION);
    }
    top.pack_start(*errorLine_, Gtk::PACK_SHRINK);
    nothingFound_ = &ui::wrappingLabel("No jobs found. Try a different title, distance, or ZIP code.");
    top.pack_start(*nothingFound_, Gtk::PACK_SHRINK);
    count_ = &ui::wrappingLabel("", "diro-title-medium");
    ui::setKey(*count_, "jobs-count");
    top.pack_start(*count_, Gtk::PACK_SHRINK);
    top.show_all();
    // Shown and hidden by refresh() alone.
    for (Gtk::Widget* toggled : std::initializer_list<Gtk::Widget*>{historyLine_, retry_, signedOut_, progress_, errorLine_,
                                                                     nothingFound_, count_}) {
      // Set after top.show_all(), so that page_.show_all() below and later calls of that kind
      // cannot bring back what refresh() has hidden.
      toggled->set_no_show_all(true);
    }

    ui::ListViewOptions options;
    // The form is the list's header rather than a separate box above it, so it is part of the
    // list.
    options.header = std::move(header);
    options.rowSpacing = 12;
    options.padding = {16, 16, 16, 16};
    options.dropFocusOnDrag = true;
    options.estimatedRowHeight = 260;
    auto list = std::make_unique<ui::ListView>(rows_, [this](int index) { return buildRow(index); }, std::move(options));
    // Plain pointer kept before ownership moves into the frame.
    list_ = list.get();
    ui::setKey(*list_, "jobs-page");
    auto frame = diroJobsPageFrame(std::move(list), [this] { ui::popPageFrom(page_); }, [this] { ui::popToFirstPageFrom(page_); });
    page_.pack_start(*Gtk::manage(frame.release()), Gtk::PACK_EXPAND_WIDGET);
    page_.show_all();
  }

  std::unique_ptr<Gtk::Widget> buildRow(int index) {
    const JobsRow& row = rows_.at(index);
    if (!row.job) {
      auto line = std::make_unique<NextPageRow>(built_);
      Gtk::Button& next = diroJobsButton("Next page \u2022 Load more jobs", "jobs-next-page");
      next.signal_clicked().connect([this] { lifetime_.spawn(search(true), "Loading more jobs"); });
      line->pack_start(next, Gtk::PACK_SHRINK);
      // A row built later gets the present state here, because refresh() reaches only the rows
      // that existed when it ran.
      line->set_sensitive(enabled());
      line->show_all();
      return line;
    }
    // Copied for the click handlers: row refers into the model, whose contents showResults()
    // replaces.
    const DiroJob job = *row.job;
    auto card = std::make_unique<JobCard>(
        job, built_, [this, job] { lifetime_.spawn(research(job), "Researching a company"); },
        [this, job] { lifetime_.spawn(apply(job), "Opening an application"); });
    // Needed for a card that is built while something is running, for instance one scrolled into
    // view during a search.
    card->update(enabled(), researchingJobId_ == job.id, !opening_);
    return card;
  }

  void openProfile() {
    // Asked again at the click, as the account may have changed since the last refresh().
    if (!enabled()) return;
    auto route = std::make_shared<ui::PageRoute>(std::make_unique<DiroJobApplicationPage>(service_, auth_),
                                                 ui::RouteSettings{"application"});
    (void)ui::Navigator::of(page_).push(route);
  }

  // The one place that brings the form and built rows in line with the fields. An operation that
  // changes them calls this afterwards, or the screen keeps showing the old state.
  void refresh() {
    const bool on = enabled();
    for (Gtk::Widget* control : std::initializer_list<Gtk::Widget*>{profile_, history_, retry_, zipField_, keywordsField_,
                                                                     radius_, employment_, remote_, search_}) {
      if (control) control->set_sensitive(on);
    }
    search_->set_label(busy_ ? "Searching\u2026" : "Search jobs");
    historyLine_->set_text(historyMessage_.value_or(""));
    historyLine_->set_visible(historyMessage_.has_value());
    // Offered when there is a message, a search to save, and the message does not report success.
    // "Saved on this phone • 3/7/2026 09:05" hides the button; "Unable to save." shows it.
    retry_->set_visible(historyMessage_ && savedSearch_ && !historyMessage_->starts_with(kSavedOnPhone));
    signedOut_->set_visible(!current());
    progress_->set_visible(busy_);
    errorLine_->set_text(error_.value_or(""));
    errorLine_->set_visible(error_.has_value());
    // searched_ keeps this line away before the first search and while a fresh one is running.
    nothingFound_->set_visible(searched_ && results_.empty());
    count_->set_text(std::to_string(results_.size()) + " opportunities");
    count_->set_visible(!results_.empty());
    // Cards not built now are skipped; buildRow() gives them their state when they are made.
    for (const auto& [id, card] : built_->cards) card->update(on, researchingJobId_ == id, !opening_);
    for (Gtk::Widget* next : built_->nextPage) next->set_sensitive(on);
  }

  DiroJobsPage& page_;
  DiroJobsService service_;
  DiroJobsOpenLink openLink_;
  std::shared_ptr<accounts::DiroAuthController> auth_;
  DiroJobsHistory::StoreSource historyStore_;

  platform::TextEditingController zip_;
  platform::TextEditingController keywords_;
  int radiusMiles_ = 25;
  // Raised by each search, by a change of account and at destruction. An operation compares its
  // remembered value after every wait.
  int generation_ = 0;
  std::string employmentType_;
  std::string nextCursor_;
  bool remoteOnly_ = false;
  bool busy_ = false;
  bool searched_ = false;
  bool opening_ = false;
  bool historyOpen_ = false;
  // Set from the start of research until its report page is closed.
  std::optional<std::string> researchingJobId_;
  // Keyed by job id and valid for the results on screen: a fresh search or a change of account
  // empties it, and a restored search brings its own.
  std::map<std::string, DiroCompanyResearch> reports_;
  std::optional<std::string> error_;
  std::optional<std::string> historyMessage_;
  // The record behind the results on screen. It can be newer than what the phone holds when a save
  // has failed.
  std::optional<DiroSavedJobSearch> savedSearch_;
  std::vector<DiroJob> results_;
  // The filters that nextCursor_ belongs to, which may differ from what the form now shows.
  std::optional<Json> lastFilters_;
  ui::VectorListModel<JobsRow> rows_;
  // Shared with the rows, which may outlive this object.
  std::shared_ptr<BuiltRows> built_ = std::make_shared<BuiltRows>();

  ui::ListView* list_ = nullptr;
  Gtk::Button* profile_ = nullptr;
  Gtk::Button* history_ = nullptr;
  Gtk::Label* historyLine_ = nullptr;
  Gtk::Button* retry_ = nullptr;
  ui::TextField* zipField_ = nullptr;
  ui::TextField* keywordsField_ = nullptr;
  Gtk::ComboBoxText* radius_ = nullptr;
  Gtk::ComboBoxText* employment_ = nullptr;
  Gtk::Switch* remote_ = nullptr;
  Gtk::Button* search_ = nullptr;
  Gtk::Label* signedOut_ = nullptr;
  Gtk::ProgressBar* progress_ = nullptr;
  Gtk::Label* errorLine_ = nullptr;
  Gtk::Label* nothingFound_ = nullptr;
  Gtk::Label* count_ = nullptr;
  platform::Subscription errorAnchoring_;
  platform::Subscription subscription_;
  platform::Lifetime lifetime_;
};

DiroJobsPage::DiroJobsPage(DiroJobsService service, DiroJobsOpenLink openLink,
                           std::shared_ptr<accounts::DiroAuthController> auth, DiroJobsHistory::StoreSource historyStore)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  ui::setKey(*this, "jobs");
  // Runs after the Gtk::Box base is ready, because State fills the page in its own constructor.
  state_ = std::make_unique<State>(*this, std::move(service), std::move(openLink), std::move(auth), std::move(historyStore));
}

// Defined where State is complete. The state goes before the base box and its widgets, so rows can
// still be destroyed after it.
DiroJobsPage::~DiroJobsPage() = default;

}  // namespace diro::jobs
