/*
 * Edits the application profile of one account: text fields, four record lists and an attached
 * resume PDF. The displayed state is spread over the text controllers, recordRows_ and resumePdf_;
 * profile() collects the first two into one object and replace() spreads such an object back.
 * Saving, exporting, drafting and deleting go through run(), which admits one operation at a time
 * and turns exceptions into a message. Edits set dirty_, which leaving() asks about. refresh()
 * maps the state onto the screens and redraws the preview, and identity() empties the page for
 * good when the account is lost.
 */
#include <diro/ui/column_parts.h>
#include <diro/jobs/pages/application_page.h>

#include <diro/jobs/application_sensitive.h>
#include <diro/jobs/pages/application_file_picker.h>
#include <diro/jobs/pages/application_parts.h>
#include <diro/jobs/pages/application_pdf.h>
#include <diro/jobs/resume_draft.h>
#include <diro/platform/errors.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/utf16_text.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/color.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>
#include <diro/ui/scheduling.h>
#include <diro/ui/scroll_behavior.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/wrap.h>

#include "record_editor.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <glibmm/main.h>

#include <cmath>
#include <map>

namespace diro::jobs {

namespace {

using platform::Json;
using platform::Task;
using Row = DiroApplicationProfile::Row;

constexpr const char* kAccountChanged = "Account changed. Open Jobs again.";
constexpr const char* kUnableToFinish = "Unable to finish. Your edits are still here; please try again.";
constexpr const char* kLoadFailed = "Unable to read the saved profile. Your existing data was preserved. Retry before editing.";
constexpr const char* kNotice =
    "Resume AI sends the selected file or your resume facts to OpenAI. Saved legal answers, preferences, references "
    "and screening answers are excluded from polishing. Review the returned draft. OpenAI usage is billed separately.";

// The kind is used three times: as the key in the profile map, as the key in recordRows_ and as a
// part of the widget keys. maxRows is the size at which the Add button is disabled.
struct RecordKind {
  const char* kind;
  const char* title;
  const char* addLabel;
  std::size_t maxRows;
};
// The position in this array is also the position in recordGroups_, and buildMain() refers to the
// entries by number. replace() names the same four kinds, so a new one has to be added there too.
constexpr RecordKind kRecordKinds[] = {
    {"work", "Work experience", "Add experience", 20},
    {"education", "Education", "Add education", 20},
    {"references", "References", "Add reference", 20},
    {"answers", "Reusable screening answers", "Add answer", 100},
};

}  // namespace

class DiroJobApplicationPage::State {
 public:
  // build() creates the text controllers that load() will fill, so it must come first. loading_
  // starts as true, so the first refresh() shows the spinner.
  State(DiroJobApplicationPage& page, DiroJobsService service, std::shared_ptr<accounts::DiroAuthController> auth)
      : page_(page), service_(std::move(service)), auth_(std::move(auth)),
        store_(service_.uid(), [service = service_] { return service.isCurrent(); }) {
    build();
    identitySubscription_ = auth_->listen([this] { identity(); });
    refresh();
    lifetime_.spawn(load(), "Loading the application profile");
  }

  // The idle callback, the coroutines and the listener all hold this object by plain pointer, so
  // all three are ended before the members are destroyed.
  ~State() {
    pendingRebuild_.disconnect();
    lifetime_.end();
    identitySubscription_.cancel();
  }

 private:
  struct RecordGroup {
    const RecordKind* kind;
    DiroJobsGroup* group = nullptr;
    Gtk::Box* rows = nullptr;
    Gtk::Button* add = nullptr;
  };

  // -- state ---------------------------------------------------------------------------------

  bool current() const { return !closed_ && service_.isCurrent(); }

  // Creates an empty list for a kind that is not there yet, so the record groups can be built
  // before the profile has loaded.
  std::vector<Row>& rowsOf(const std::string& kind) { return recordRows_[kind]; }

  // Takes what is on the screen and not what is stored. Callers allow for a FormatError: run()
  // shows its text as the error of the page, and refreshPreview() shows it in place of the
  // preview.
  DiroApplicationProfile profile() {
    Json fields = Json::object();
    for (const auto& field : diroApplicationFieldLabels()) fields[field.key] = controllers_.at(field.key)->text();
    Json map{{"version", 1}, {"fields", std::move(fields)}};
    for (const RecordKind& kind : kRecordKinds) {
      Json list = Json::array();
      for (const Row& row : rowsOf(kind.kind)) {
        Json object = Json::object();
        // A row is an ordered list of key and value pairs, which becomes one JSON object.
        for (const auto& [key, value] : row) object[key] = value;
        list.push_back(std::move(object));
      }
      map[kind.kind] = std::move(list);
    }
    return DiroApplicationProfile::fromMap(map);
  }

  // Puts a whole profile on the screen. It leaves dirty_ and resumePdf_ alone, because the callers
  // differ there: after a load the form counts as unchanged, after a kept draft it does not.
  void replace(const DiroApplicationProfile& profile) {
    // Setting a text can reach markDirty() through onChanged. The flag keeps a loaded profile from
    // showing as unsaved and avoids one refresh per field.
    replacing_ = true;
    for (const auto& [key, value] : profile.fields()) controllers_.at(key)->setText(value);
    replacing_ = false;
    recordRows_["work"] = profile.work();
    recordRows_["education"] = profile.education();
    recordRows_["references"] = profile.references();
    recordRows_["answers"] = profile.answers();
    for (RecordGroup& group : recordGroups_) rebuildRecords(group);
  }

  // Looks at the text fields only, not at the records. refresh() uses it to decide whether the
  // retry button is offered.
  bool editorsEmpty() const {
    for (const auto& [key, controller] : controllers_) {
      if (!controller->text().empty()) return false;
    }
    return true;
  }

  // Unlike replace() with an empty profile, this also drops the resume PDF, so nothing of the lost
  // account stays in the form.
  void blank() {
    replacing_ = true;
    for (const auto& [key, controller] : controllers_) controller->setText("");
    replacing_ = false;
    for (auto& [kind, rows] : recordRows_) rows.clear();
    for (RecordGroup& group : recordGroups_) rebuildRecords(group);
    resumePdf_.reset();
  }

  // -- operations ----------------------------------------------------------------------------

  Task<void> load() {
    platform::LifetimeTicket ticket = lifetime_.ticket();
    std::optional<DiroApplicationBundle> bundle;
    bool failed = false;
    try {
      auto loading = store_.load();
      bundle.emplace(co_await std::move(loading));
    } catch (const std::exception&) {
      failed = true;
    }
    // The catch above takes every standard exception, so this check must come before the first
    // change to a member: the page may have gone while the store was read.
    ticket.check();
    if (!current()) co_return;
    if (bundle) {
      replace(bundle->profile());
      resumePdf_ = bundle->resumePdf();
      loadFailed_ = false;
      error_.reset();
    } else if (failed) {
      // Marks the stored profile as present but unreadable. save() and draft() then refuse to run,
      // so an empty form cannot replace data that may still be readable later. A successful retry
      // or a delete lifts it.
      loadFailed_ = true;
      error_ = kLoadFailed;
    }
    loading_ = false;
    refresh();
  }

  void identity() {
    if (service_.isCurrent()) return;
    // An open dialog may show data of the old account, so it goes first. It is popped without a
    // value, which confirm() and draft() take as a no.
    if (dialogOpen_) {
      dialogOpen_ = false;
      ui::Navigator::rootOf(page_).pop();
    }
    blank();
    // Not reset anywhere, so the page stays closed even if the same account signs in again.
    closed_ = true;
    busy_ = false;
    status_.reset();
    error_.reset();
    refresh();
  }

  // Runs one busy operation: its format errors show as they stand, anything else as one
  // sentence; the edits stay as they were.
  void run(std::function<Task<void>()> action) {
    // A click during another operation is dropped, not queued. Flows that first ask or pick
    // something call this afterwards, so the state is checked again at that point.
    if (busy_ || !current()) return;
    busy_ = true;
    error_.reset();
    status_.reset();
    refresh();
    lifetime_.spawn(running(std::move(action)), "An application profile operation");
  }

  // The action is taken by value because the coroutine it starts may use the captures of the
  // closure. Held in this frame, the closure lives until that coroutine has ended.
  Task<void> running(std::function<Task<void>()> action) {
    platform::LifetimeTicket ticket = lifetime_.ticket();
    std::optional<std::string> failure;
    try {
      co_await action();
    } catch (const FormatError& error) {
      failure = error.what();
    } catch (const std::exception& error) {
      if (platform::isLifetimeStop(std::current_exception())) throw;
      failure = kUnableToFinish;
    }
    // Comes before the shared state is touched, after successes and failures alike. On an account
    // change the next line returns early, since identity() has already reset busy_ and the
    // messages.
    ticket.check();
    if (!current()) co_return;
    if (failure) error_ = failure;
    busy_ = false;
    refresh();
  }

  Task<void> save() {
    platform::LifetimeTicket ticket = lifetime_.ticket();
    // The screen shows an empty form after a failed load, and writing that would destroy the
    // stored profile.
    if (loadFailed_) co_return;
    auto saving = store_.save(DiroApplicationBundle(profile(), resumePdf_));
    co_await std::move(saving);
    ticket.check();
    if (!current()) co_return;
    // The fields are disabled while busy, so the form still equals what was written when the mark
    // is taken away.
    dirty_ = false;
    status_ = "Saved privately on this phone.";
  }

  Task<void> exportResume() {
    platform::LifetimeTicket ticket = lifetime_.ticket();
    // One snapshot serves the PDF and the stored profile, so the two belong together.
    const DiroApplicationProfile shown = profile();
    auto rendering = diroApplicationPdf(shown);
    platform::Bytes pdf = co_await std::move(rendering);
    ticket.check();
    if (!current()) co_return;
    // The file is written first and the profile is stored after it. If storing fails, the exported
    // file exists, but the page keeps its former PDF and its unsaved mark.
    auto exporting = store_.exportPdf(pdf);
    const std::filesystem::path file = co_await std::move(exporting);
    ticket.check();
    if (!current()) co_return;
    auto saving = store_.save(DiroApplicationBundle(shown, pdf));
    co_await std::move(saving);
    ticket.check();
    if (!current()) co_return;
    resumePdf_ = std::move(pdf);
    dirty_ = false;
    status_ = "Resume PDF saved to " + file.string() + ". It is ready to select in an application.";
  }

  // The plain pointers must stay valid while the dialog is open. The callers pass string literals,
  // which last for the whole run.
  struct Question {
    const char* title;
    const char* message;
    const char* no;
    const char* yes;
    std::string key;  // the dialog's; its buttons are "<key>-no" and "<key>-yes"
  };

  // Asks and answers yes only when the user chose `yes`; dismissing is no. The page counts as
  // showing a dialog meanwhile, so an account change closes it.
  Task<bool> confirm(Question question) {
    platform::LifetimeTicket ticket = lifetime_.ticket();
    ui::AlertDialog alert;
    alert.title = question.title;
    alert.message = question.message;
    alert.actions = {{.label = question.no, .value = false, .key = question.key + "-no"},
                     {.label = question.yes, .value = true, .key = question.key + "-yes", .filled = true}};
    // Set before the dialog appears and cleared after it closes, so identity() knows whether there
    // is a dialog to pop. If it popped this one, it has cleared the flag already.
    dialogOpen_ = true;
    ui::RouteResult shown = ui::showAlertDialog(page_, std::move(alert), {.key = question.key + "-dialog"});
    // Empty when the dialog is closed without a button, which value_or() below turns into a no.
    std::optional<bool> answer = co_await shown.as<bool>();
    ticket.check();
    dialogOpen_ = false;
    co_return answer.value_or(false);
  }

  Task<void> deleteProfile() {
    // The question is asked outside run(), so the page is not busy while the user thinks. Only the
    // removal itself runs as a busy operation.
    platform::LifetimeTicket ticket = lifetime_.ticket();
    auto asking = confirm({"Delete saved application profile?",
                           "Removes this account\u2019s local profile and attached resume. Exported PDF files stay in Jobs resumes.",
                           "Cancel", "Delete profile", "application-delete"});
    const bool confirmed = co_await std::move(asking);
    ticket.check();
    if (!confirmed || !current()) co_return;
    run([this]() -> Task<void> {
      // The outer coroutine ends right after run() has spawned this one, so it needs a ticket of
      // its own.
      platform::LifetimeTicket inner = lifetime_.ticket();
      auto removing = store_.remove();
      co_await std::move(removing);
      inner.check();
      if (!current()) co_return;
      replace(DiroApplicationProfile::empty());
      // This is the way out of the screen for a failed load: with the unreadable data removed, the
      // page goes on to an empty form that can be saved.
      loadFailed_ = false;
      resumePdf_.reset();
      dirty_ = false;
      status_ = "Saved application profile deleted.";
    });
  }

  // Without an index a new record is added. The kind is held by reference across the await, which
  // works because it is an entry of the static array above.
  Task<void> editRecord(const RecordKind& kind, std::optional<std::size_t> index) {
    platform::LifetimeTicket ticket = lifetime_.ticket();
    if (busy_ || !current()) co_return;
    // The editor works on a copy, so cancelling leaves the list as it was.
    Row values = index ? rowsOf(kind.kind).at(*index) : Row{};
    dialogOpen_ = true;
    auto editing = detail::editRecord(page_, kind.kind, std::move(values));
    std::optional<Row> edited = co_await std::move(editing);
    ticket.check();
    dialogOpen_ = false;
    if (!edited || !current()) co_return;
    // Compared as string views, since == on two plain character pointers would compare addresses
    // and not text.
    if (std::string_view(kind.kind) == "answers") {
      // Relies on the order in which the record editor returns an answer: the question first, the
      // answer second.
      const std::string& question = (*edited)[0].second;
      if (question.empty() || (*edited)[1].second.empty()) {
        error_ = "Enter both the question and answer.";
        refresh();
        co_return;
      }
      // A sensitive question is refused before it reaches the list, so it can neither be saved nor
      // offered in a form later.
      if (diroApplicationSensitive(question)) {
        error_ = "Complete sensitive, legal and consent questions in the employer form. These answers are not stored for reuse.";
        refresh();
        co_return;
      }
    }
    // A record without any text is ignored: adding one adds nothing, and emptying an existing one
    // leaves it unchanged. The remove button is the way to drop a record.
    bool anyValue = false;
    for (const auto& [key, value] : *edited) anyValue = anyValue || !value.empty();
    if (!anyValue) co_return;
    std::vector<Row>& rows = rowsOf(kind.kind);
    // The list may have become shorter while the editor was open. An edit whose row is gone is
    // dropped and not appended as a new record.
    if (index && *index < rows.size()) {
      rows[*index] = std::move(*edited);
    } else if (!index) {
      rows.push_back(std::move(*edited));
    }
    dirty_ = true;
    rebuildRecords(kind);
    refresh();
  }

  // Without a file the displayed profile is polished; with one the file is imported. It runs
  // inside run(), so the page stays busy while the review dialog is open and the form cannot
  // change under the draft.
  Task<void> draft(std::optional<std::filesystem::path> file) {
    platform::LifetimeTicket ticket = lifetime_.ticket();
    const DiroApplicationProfile shown = profile();
    if (loadFailed_) co_return;
    Json request;
    // Held back until the user keeps the draft, so discarding it leaves the attached PDF as it
    // was.
    std::optional<platform::Bytes> importedPdf;
    if (!file) {
      request = diroResumePolishRequest(shown);
    } else {
      auto reading = diroReadResumeImport(*file, [service = service_] { return service.isCurrent(); });
      DiroResumeImport read = co_await std::move(reading);
      ticket.check();
      request = std::move(read.request);
      importedPdf = std::move(read.pdf);
    }
    auto calling = service_.callFunction("prepareDiroResume", std::move(request));
    Json reply = co_await std::move(calling);
    ticket.check();
    if (!current()) co_return;
    DiroApplicationProfile drafted = diroResumeDraftFromReply(reply);
    // An import is combined with what the form held at the start, while a polished profile is
    // taken as it came back.
    if (file) drafted = diroMergeResumeImport(shown, drafted);

    ui::AlertDialog alert;
    alert.title = "Review resume draft";
    auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    column->pack_start(ui::wrappingLabel("Check every fact, date and achievement. AI can make mistakes. Keeping this draft "
                                    "replaces the displayed resume fields; you can edit before saving."),
                       Gtk::PACK_SHRINK);
    column->pack_start(*Gtk::manage(diroResumePreview(drafted).release()), Gtk::PACK_SHRINK);
    column->show_all();
    alert.content = std::move(column);
    alert.scrollable = true;
    alert.actions = {{.label = "Discard draft", .value = false, .key = "application-draft-discard"},
                     {.label = "Keep draft for editing", .value = true, .key = "application-draft-keep", .filled = true}};
    dialogOpen_ = true;
    ui::RouteResult shownDialog = ui::showAlertDialog(page_, std::move(alert), {.key = "application-draft-dialog"});
    std::optional<bool> keep = co_await shownDialog.as<bool>();
    ticket.check();
    dialogOpen_ = false;
    // Up to this point neither the form nor the PDF has been changed, so discarding needs no
    // undoing.
    if (!keep.value_or(false) || !current()) co_return;
    replace(drafted);
    // Only an import that supplied a PDF replaces the attached one. Polishing keeps the old file,
    // which is why the status asks for a new PDF.
    if (importedPdf) resumePdf_ = std::move(importedPdf);
    dirty_ = true;
    status_ = "Draft kept. Check your profile, then Save. Create a new PDF to include edits.";
  }

  Task<void> chooseResume() {
    // The picker is opened outside run(), so the page is not busy while the user browses. It is
    // not covered by dialogOpen_ either: the picker closes its own route when the account changes.
    platform::LifetimeTicket ticket = lifetime_.ticket();
    if (busy_ || !current()) co_return;
    auto route = std::make_shared<ui::PageRoute>(std::make_unique<DiroApplicationFilePicker>(service_, auth_),
                                                 ui::RouteSettings{"application-file-picker"});
    ui::RouteResult picked = ui::Navigator::of(page_).push(route);
    std::optional<std::filesystem::path> file = co_await picked.as<std::filesystem::path>();
    ticket.check();
    if (!file || !current()) co_return;
    // The closure keeps its own copy of the path, because this coroutine ends before the draft is
    // done.
    run([this, file = *file] { return draft(file); });
  }

  void leave(bool home) { lifetime_.spawn(leaving(home), "Leaving the application profile"); }

  Task<void> leaving(bool home) {
    platform::LifetimeTicket ticket = lifetime_.ticket();
    // After an account change the form has been emptied, so there is nothing left to ask about
    // even if dirty_ is still set.
    if (!dirty_ || !current()) {
      exit(home);
      co_return;
    }
    auto asking = confirm({"Unsaved profile", "Save your changes before leaving, or discard this editing session.",
                           "Keep editing", "Discard edits", "application-leave"});
    const bool discard = co_await std::move(asking);
    ticket.check();
    if (!discard) co_return;
    // The unsaved mark is cleared and one frame is awaited, so the page has been drawn in its
    // clean state before it is left.
    dirty_ = false;
    refresh();
    ui::NextFrame drawn(page_);
    co_await drawn;
    ticket.check();
    // Nothing may follow this call, because popping the page can destroy it.
    exit(home);
  }

  void exit(bool home) {
    if (home) {
      ui::popToFirstPageFrom(page_);
    } else {
      ui::popPageFrom(page_);
    }
  }

  // Runs on each change of a text field while the form is edited. The refresh also rebuilds the
  // preview, so whatever is added to refresh() is paid for with each keystroke.
  void markDirty() {
    if (replacing_) return;
    dirty_ = true;
    refresh();
  }

  // -- screens -------------------------------------------------------------------------------

  void build() {
    // One controller for each field label. This must come before buildMain(), which looks them up
    // by key, and replace() relies on the same set.
    for (const auto& field : diroApplicationFieldLabels()) {
      controllers_[field.key] = std::make_unique<platform::TextEditingController>();
    }
    auto body = std::make_unique<Gtk::Stack>();
    stack_ = body.get();

    auto* closed = Gtk::make_managed<Gtk::Label>(kAccountChanged);
    ui::setKey(*closed, "application-account-changed");
    closed->set_line_wrap(true);
    closed->set_justify(Gtk::JUSTIFY_CENTER);
    closed->set_margin_top(48);
    // refresh() switches by the names "closed", "failed", "loading" and "main" that are given to
    // the four screens here.
    stack_->add(*closed, "closed");

    auto* failed = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    ui::setKey(*failed, "application-load-failed");
    failedText_ = &ui::wrappingLabel("");
    failed->pack_start(*failedText_, Gtk::PACK_SHRINK);
    Gtk::Button& failedRetry = diroJobsButton("Retry loading", "application-load-failed-retry");
    failedRetry.signal_clicked().connect([this] { lifetime_.spawn(load(), "Loading the application profile"); });
    Gtk::Button& failedDelete = diroJobsButton("Delete saved application profile", "application-load-failed-delete");
    failedDelete.signal_clicked().connect([this] { lifetime_.spawn(deleteProfile(), "Deleting the application profile"); });
    failed->pack_start(failedRetry, Gtk::PACK_SHRINK);
    failed->pack_start(failedDelete, Gtk::PACK_SHRINK);
    // Controls in this list are disabled by refresh() while an operation runs.
    busyControls_.push_back(&failedRetry);
    busyControls_.push_back(&failedDelete);
    stack_->add(*failed, "failed");

    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    ui::setKey(*spinner, "application-loading");
    spinner->start();
    spinner->set_size_request(32, 32);
    spinner->set_halign(Gtk::ALIGN_CENTER);
    spinner->set_valign(Gtk::ALIGN_START);
    spinner->set_margin_top(48);
    stack_->add(*spinner, "loading");

    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    ui::setKey(*scroller, "application-main");
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    // As tall as the form where there is room (the tablet card ends with it), else scrolling.
    scroller->set_propagate_natural_height(true);
    ui::DiroScrollBehavior::apply(*scroller);
    scroller->add(buildMain());
    stack_->add(*scroller, "main");
    // A GtkStack switches only to a child that is itself visible, so all four are shown before the
    // first refresh() picks one.
    stack_->show_all();

    auto frame = diroJobsPageFrame(std::move(body), [this] { leave(false); }, [this] { leave(true); });
    page_.pack_start(*Gtk::manage(frame.release()), Gtk::PACK_EXPAND_WIDGET);
    page_.show_all();
  }

  Gtk::Widget& buildMain() {
    auto* main = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    main->set_border_width(16);
    main->pack_start(ui::wrappingLabel("Application profile", "diro-headline-small"), Gtk::PACK_SHRINK);
    main->pack_start(ui::wrappingLabel("Enter your information once. Save it for resumes and future applications."),
                     Gtk::PACK_SHRINK);
    errorLabel_ = &ui::wrappingLabel("");
    ui::setKey(*errorLabel_, "application-error");
    // The error colour comes from the theme around the label, which can be looked up once the
    // label sits in a window. The subscription is kept, so the colour is set again whenever the
    // label is anchored anew.
    errorAnchoring_ = ui::onAnchored(*errorLabel_, [this](Gtk::Window&) {
      ui::setOwnLook(*errorLabel_, "color: " + ui::cssColor(ui::Theme::of(*errorLabel_).colorScheme.error) + ";");
    });
    main->pack_start(*errorLabel_, Gtk::PACK_SHRINK);
    statusLabel_ = &ui::wrappingLabel("");
    statusLabel_->set_selectable(true);
    ui::setKey(*statusLabel_, "application-status");
    main->pack_start(*statusLabel_, Gtk::PACK_SHRINK);
    retry_ = &diroJobsButton("Retry loading", "application-retry");
    retry_->signal_clicked().connect([this] { lifetime_.spawn(load(), "Loading the application profile"); });
    main->pack_start(*retry_, Gtk::PACK_SHRINK);
    unsaved_ = &ui::wrappingLabel("Unsaved changes");
    ui::setKey(*unsaved_, "application-unsaved");
    main->pack_start(*unsaved_, Gtk::PACK_SHRINK);
    Gtk::Button& save = diroJobsButton("Save profile", "application-save", "diro-filled");
    // The local button is called save as well and hides the method, so the inner call has to go
    // through this.
    save.signal_clicked().connect([this] { run([this] { return this->save(); }); });
    main->pack_start(save, Gtk::PACK_SHRINK);
    busyControls_.push_back(&save);

    const auto& fields = diroApplicationFieldLabels();
    // Builds the group for the fields from `from` up to but not including `to`. The calls below
    // use 0 to 14, 14 to 18 and 18 to 26, which follow on without gap or overlap. If the field
    // labels change, these bounds have to move with them, or a field is saved but not shown.
    auto section = [&](const char* title, std::size_t from, std::size_t to) {
      auto* group = Gtk::make_managed<DiroJobsGroup>(title, std::string("application-group-") + fields[from].key);
      for (std::size_t i = from; i < to; ++i) {
        const std::string key = fields[i].key;
        const bool longText = key == "summary" || key == "skills" || key == "certifications";
        ui::TextFieldOptions options = diroApplicationEditorOptions("application-" + key, fields[i].label, longText);
        // Set before the field is created, since the options are handed over at construction.
        options.onChanged = [this](const std::string&) { markDirty(); };
        auto field = std::make_unique<ui::MultilineTextField>(options);
        field->setController(*controllers_.at(key));
        group->content().pack_start(*field, Gtk::PACK_SHRINK);
        busyControls_.push_back(field.get());
        // fields_ owns the text fields; the group only displays them.
        fields_.push_back(std::move(field));
      }
      group->show_all_children();
      main->pack_start(*group, Gtk::PACK_SHRINK);
    };
    // Builds the record group at one position and keeps its widgets in recordGroups_. The closing
    // rebuildRecords() gives it a title before anything is loaded, such as "Work experience (0)".
    auto records = [&](std::size_t which) {
      RecordGroup& group = recordGroups_[which];
      group.kind = &kRecordKinds[which];
      group.group = Gtk::make_managed<DiroJobsGroup>(group.kind->title, std::string("application-records-") + group.kind->kind);
      group.rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      group.group->content().pack_start(*group.rows, Gtk::PACK_SHRINK);
      group.add = &diroJobsButton(group.kind->addLabel, std::string("application-") + group.kind->kind + "-add", "diro-text");
      const RecordKind* kind = group.kind;
      group.add->signal_clicked().connect([this, kind] { lifetime_.spawn(editRecord(*kind, std::nullopt), "Adding a record"); });
      group.group->content().pack_start(*group.add, Gtk::PACK_SHRINK);
      group.group->show_all_children();
      main->pack_start(*group.group, Gtk::PACK_SHRINK);
      rebuildRecords(group);
    };
    section("Contact and address", 0, 14);
    section("Resume and skills", 14, 18);
    records(0);
    records(1);
    section("Availability and preferences", 18, 26);
    records(2);
    records(3);

    main->pack_start(ui::wrappingLabel(kNotice), Gtk::PACK_SHRINK);
    auto* actions = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
    Gtk::Button& polish = diroJobsButton("Polish resume with AI", "application-polish");
    polish.signal_clicked().connect([this] { run([this] { return draft(std::nullopt); }); });
    Gtk::Button& import = diroJobsButton("Import PDF or TXT with AI", "application-import");
    import.signal_clicked().connect([this] { lifetime_.spawn(chooseResume(), "Choosing a resume file"); });
    Gtk::Button& create = diroJobsButton("Create and save resume PDF", "application-export", "diro-filled");
    create.signal_clicked().connect([this] { run([this] { return exportResume(); }); });
    for (Gtk::Button* action : {&polish, &import, &create}) {
      actions->add(*action);
      busyControls_.push_back(action);
    }
    main->pack_start(*actions, Gtk::PACK_SHRINK);

    resumeLine_ = &ui::wrappingLabel("");
    ui::setKey(*resumeLine_, "application-resume-line");
    main->pack_start(*resumeLine_, Gtk::PACK_SHRINK);
    removeResume_ = &diroJobsButton("Remove attached resume", "application-remove-resume", "diro-text");
    // Only the copy on the page is dropped here. The stored PDF goes with the next save, which is
    // why this counts as an unsaved change.
    removeResume_->signal_clicked().connect([this] {
      if (busy_ || !current()) return;
      resumePdf_.reset();
      dirty_ = true;
      refresh();
    });
    main->pack_start(*removeResume_, Gtk::PACK_SHRINK);
    busyControls_.push_back(removeResume_);
    previewSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    main->pack_start(*previewSlot_, Gtk::PACK_SHRINK);
    Gtk::Button& remove = diroJobsButton("Delete saved application profile", "application-delete", "diro-text");
    remove.signal_clicked().connect([this] {
      if (!busy_) lifetime_.spawn(deleteProfile(), "Deleting the application profile");
    });
    main->pack_start(remove, Gtk::PACK_SHRINK);
    busyControls_.push_back(&remove);
    progress_ = Gtk::make_managed<Gtk::ProgressBar>();
    ui::setKey(*progress_, "application-busy");
    progress_->pulse();
    main->pack_start(*progress_, Gtk::PACK_SHRINK);
    main->show_all();
    return *main;
  }

  void rebuildRecords(const RecordKind& kind) {
    for (RecordGroup& group : recordGroups_) {
      // Compares addresses, so the argument must be an entry of kRecordKinds and not a copy of
      // one.
      if (group.kind == &kind) rebuildRecords(group);
    }
  }

  void rebuildRecords(RecordGroup& group) {
    // The group has no widgets until buildMain() has reached it.
    if (!group.rows) return;
    // get_children() returns a list of its own, so removing while looping is allowed. The lines
    // are created with plain new below and must be deleted by hand; their managed children go with
    // them.
    for (Gtk::Widget* child : group.rows->get_children()) group.rows->remove(*child), delete child;
    const std::vector<Row>& rows = rowsOf(group.kind->kind);
    const std::string prefix = std::string("application-") + group.kind->kind;
    group.group->setTitle(std::string(group.kind->title) + " (" + std::to_string(rows.size()) + ")");
    for (std::size_t i = 0; i < rows.size(); ++i) {
      auto* line = new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4);
      auto* open = Gtk::make_managed<Gtk::Button>();
      // One line cut with an ellipsis; a row may hold thousands of characters, and only its
      // start is ever shown (laying out the rest on every change would slow typing down).
      std::string shown = diroApplicationRecordSummary(rows[i]);
      // The length is counted in bytes, while the cut is made at a UTF-16 position, so a character
      // of several bytes is not split. A text of 160 plain letters stays whole; one of 200 is cut
      // to 150 and gets the ellipsis.
      if (shown.size() > 160) shown = shown.substr(0, platform::byteOffsetOfUtf16(shown, 150)) + "\u2026";
      auto* summary = Gtk::make_managed<Gtk::Label>(shown);
      summary->set_xalign(0);
      summary->set_ellipsize(Pango::ELLIPSIZE_END);
      // A tiny wanted width keeps a long summary from widening the page. The label still grows to
      // the room that its packing gives it.
      summary->set_max_width_chars(1);
      open->add(*summary);
      open->get_style_context()->add_class("diro-text");
      ui::setKey(*open, prefix + "-row-" + std::to_string(i));
      const RecordKind* kind = group.kind;
      // The button carries the position its row had when it was built, so the rows have to be
      // rebuilt whenever the list changes.
      open->signal_clicked().connect([this, kind, i] { lifetime_.spawn(editRecord(*kind, i), "Editing a record"); });
      auto* remove = Gtk::make_managed<Gtk::Button>();
      remove->set_image_from_icon_name("edit-delete-symbolic");
      remove->set_tooltip_text("Remove record");
      remove->get_style_context()->add_class("diro-icon");
      ui::setKey(*remove, prefix + "-remove-" + std::to_string(i));
      remove->signal_clicked().connect([this, kind, i] {
        if (busy_ || !current()) return;
        std::vector<Row>& list = rowsOf(kind->kind);
        // The position dates from the last rebuild, so it is checked against the present length
        // before erasing.
        if (i < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        dirty_ = true;
        // After this handler: the button that ran it goes with its row.
        pendingRebuild_.disconnect();
        // Runs once, since it returns false. A removal that follows before then replaces the
        // waiting callback, and one rebuild covers both.
        pendingRebuild_ = Glib::signal_idle().connect([this, kind] {
          rebuildRecords(*kind);
          refresh();
          return false;
        });
      });
      line->pack_start(*open, Gtk::PACK_EXPAND_WIDGET);
      line->pack_start(*remove, Gtk::PACK_SHRINK);
      line->show_all();
      group.rows->pack_start(*line, Gtk::PACK_SHRINK);
    }
    refreshRecordControls(group);
  }

  // The Add button depends on two things, busy_ and the limit of its kind: with 20 work entries it
  // stays disabled even when idle. That is why it is not in busyControls_, which knows only about
  // busy_.
  void refreshRecordControls(RecordGroup& group) {
    if (!group.rows) return;
    const bool full = rowsOf(group.kind->kind).size() >= group.kind->maxRows;
    group.add->set_sensitive(!busy_ && !full);
    group.rows->set_sensitive(!busy_);
  }

  // The screens have a fixed precedence: closed, failed, loading, main. A failed load stays on its
  // screen during a retry, because loadFailed_ is cleared only when the reading succeeds.
  void refresh() {
    if (!stack_) return;
    const bool closedScreen = closed_ || !service_.isCurrent();
    if (closedScreen) {
      stack_->set_visible_child("closed");
    } else if (loadFailed_) {
      // run() clears error_, so the fallback text is what shows while a delete started from this
      // screen is running.
      failedText_->set_text(error_.value_or("Unable to load saved profile."));
      stack_->set_visible_child("failed");
    } else if (loading_) {
      stack_->set_visible_child("loading");
    } else {
      stack_->set_visible_child("main");
    }
    for (Gtk::Widget* control : busyControls_) control->set_sensitive(!busy_);
    // Separate from the loop above, because these controls also depend on how full their list is.
    for (RecordGroup& group : recordGroups_) refreshRecordControls(group);
    errorLabel_->set_text(error_.value_or(""));
    errorLabel_->set_visible(error_.has_value());
    statusLabel_->set_text(status_.value_or(""));
    statusLabel_->set_visible(status_.has_value());
    // Loading replaces the whole form, so a retry is offered only while no text has been typed
    // into the fields.
    retry_->set_visible(error_.has_value() && editorsEmpty());
    retry_->set_sensitive(!busy_);
    unsaved_->set_visible(dirty_);
    if (resumePdf_) {
      // Rounded to the nearest whole number, with halves going up: 1536 bytes are 1.5 and show as
      // 2 KB.
      const long kilobytes = std::lround(static_cast<double>(resumePdf_->size()) / 1024.0);
      resumeLine_->set_text("A resume PDF is saved for applications (" + std::to_string(kilobytes) +
                            " KB). Regenerate after editing to update it.");
    }
    resumeLine_->set_visible(resumePdf_.has_value());
    removeResume_->set_visible(resumePdf_.has_value());
    progress_->set_visible(busy_);
    refreshPreview();
  }

  void refreshPreview() {
    // The preview is built anew each time. The old one was released into the slot and is not
    // managed by this class otherwise, so it is removed and deleted here.
    for (Gtk::Widget* child : previewSlot_->get_children()) previewSlot_->remove(*child), delete child;
    std::unique_ptr<Gtk::Widget> preview;
    // A profile that breaks a limit must still be editable, so a FormatError becomes a text in the
    // slot. Other exceptions pass on to the caller.
    try {
      preview = diroResumePreview(profile());
    } catch (const FormatError& error) {
      auto* reason = &ui::wrappingLabel(std::string(error.what()) +
                                   " Shorten the profile before saving. Your edits are still available.");
      ui::setKey(*reason, "application-preview-refused");
      preview.reset(reason);
    }
    preview->show_all();
    previewSlot_->pack_start(*preview.release(), Gtk::PACK_SHRINK);
  }

  DiroJobApplicationPage& page_;
  DiroJobsService service_;
  std::shared_ptr<accounts::DiroAuthController> auth_;
  DiroApplicationStore store_;

  // Filled once in build() and kept as long as the page, so the text fields can stay bound to
  // them.
  std::map<std::string, std::unique_ptr<platform::TextEditingController>> controllers_;
  // The records as shown, by kind. The rows on the screen are only drawn from these lists.
  std::map<std::string, std::vector<Row>> recordRows_;
  bool loading_ = true;
  bool loadFailed_ = false;
  bool busy_ = false;
  bool closed_ = false;
  // Set by edits, removals and a kept draft; cleared by a save, an export, a delete or the choice
  // to discard.
  bool dirty_ = false;
  bool dialogOpen_ = false;
  bool replacing_ = false;
  std::optional<std::string> status_;
  std::optional<std::string> error_;
  // The PDF as it will be stored by the next save. It may be older than the text in the form.
  std::optional<platform::Bytes> resumePdf_;

  Gtk::Stack* stack_ = nullptr;
  Gtk::Label* failedText_ = nullptr;
  Gtk::Label* errorLabel_ = nullptr;
  Gtk::Label* statusLabel_ = nullptr;
  Gtk::Button* retry_ = nullptr;
  Gtk::Label* unsaved_ = nullptr;
  Gtk::Label* resumeLine_ = nullptr;
  Gtk::Button* removeResume_ = nullptr;
  Gtk::Box* previewSlot_ = nullptr;
  Gtk::ProgressBar* progress_ = nullptr;
  // Declared after controllers_, so the fields are destroyed before the controllers they are bound
  // to.
  std::vector<std::unique_ptr<ui::MultilineTextField>> fields_;
  std::vector<Gtk::Widget*> busyControls_;
  RecordGroup recordGroups_[4];
  platform::Subscription errorAnchoring_;
  // The rebuild that waits after a removal, if there is one.
  sigc::connection pendingRebuild_;
  platform::Subscription identitySubscription_;
  platform::Lifetime lifetime_;
};

DiroJobApplicationPage::DiroJobApplicationPage(DiroJobsService service, std::shared_ptr<accounts::DiroAuthController> auth)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  ui::setKey(*this, "application-page");
  // Handing over *this is possible because the Gtk::Box base has been constructed by now.
  state_ = std::make_unique<State>(*this, std::move(service), std::move(auth));
}

// State is complete at this point, as the deletion through the unique_ptr requires.
DiroJobApplicationPage::~DiroJobApplicationPage() = default;

}  // namespace diro::jobs
