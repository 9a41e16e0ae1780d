/*
 * Shows an external application form as cards and sends the chosen answers back through one action
 * callback. load() reads the stored profile and a scan of the page, takeScan() turns both into
 * editors, ticks and rows, and card() draws a row from the current scan. fill() and attach() send
 * a request built on that scan and then discard it, so another one needs a new inspection. busy_
 * keeps these operations apart and refresh() maps the state onto the widgets. Once the account is
 * no longer current, identity() drops the profile and the scan and the sheet stays on a single
 * message.
 */
#include <diro/ui/column_parts.h>
#include <diro/jobs/pages/application_assist_sheet.h>

#include <diro/jobs/application_answers.h>
#include <diro/jobs/application_protocol.h>
#include <diro/jobs/application_store.h>
#include <diro/jobs/pages/application_parts.h>
#include <diro/platform/crypto.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/stack.h>

#include <algorithm>
#include <map>
#include <regex>

namespace diro::jobs {

namespace {

using platform::Json;
using platform::OrderedJson;
using platform::Task;

constexpr const char* kAccountChanged = "Account changed. Open Jobs again.";
constexpr const char* kInspectFailed =
    "Unable to inspect this application. Check the browser page and retry. You can complete it manually.";
constexpr const char* kFillFailed =
    "The application changed or filling could not finish. Some fields may already contain your answers. Inspect again "
    "before retrying; check the browser for remaining steps.";
constexpr const char* kNotice =
    "Review the destination and selected answers. Fill shares selected answers with this website, which may save or send "
    "them immediately. The app does not click Submit. Review first, then handle verification and remaining steps. Saved "
    "screening answers must be checked for this employer before filling.";

// A missing key and a value that is not a string both read as empty, so a field with a label of 5
// gets an empty label and does not throw.
std::string textOf(const Json& field, const char* key) {
  auto found = field.find(key);
  return found != field.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

// store_ is built from service_, and members are initialised in the order they are declared, so
// service_ has to stay declared above store_.
class DiroApplicationAssistSheet::State {
 public:
  // The order of the body matters: identity() and refresh() use the widgets without a null check,
  // so build() comes first. busy_ starts as true, which makes the first refresh() show the
  // progress bar before load() has begun.
  State(DiroApplicationAssistSheet& sheet, DiroJobsService service, ApplicationAction action,
        std::shared_ptr<accounts::DiroAuthController> auth)
      : sheet_(sheet), service_(std::move(service)), action_(std::move(action)), auth_(std::move(auth)),
        store_(service_.uid(), [service = service_] { return service.isCurrent(); }),
        rows_([](const Row& row) { return "assist-field-" + row.id; }) {
    build();
    subscription_ = auth_->listen([this] { identity(); });
    refresh();
    lifetime_.spawn(load(), "Inspecting an application form");
  }

  // The listener and the spawned coroutines hold a bare pointer to this object. Both are ended
  // here, before the members they use are destroyed.
  ~State() {
    subscription_.cancel();
    lifetime_.end();
  }

 private:
  // One field card; `scan` tells cards of different scans apart.
  struct Row {
    int scan = 0;
    std::string id;
    // The comparison covers both members. The field "email" in scans 1 and 2 gives {1, email} and
    // {2, email}, which differ, although the row key is "assist-field-email" both times.
    bool operator==(const Row&) const = default;
  };

  // accountLost_ is not reset once identity() has set it. If the same account signs in again the
  // sheet stays lost, which fits, because its profile and scan are gone by then.
  bool current() const { return !accountLost_ && service_.isCurrent(); }

  // A field is left to the user when the page already holds an answer, when its question is
  // sensitive or when its type cannot be filled. card() uses this to leave out the editor and
  // saveAnswer() to refuse storing, so both follow one rule. A missing "filled" counts as false.
  bool manual(const Json& field) const {
    return field.value("filled", false) || diroApplicationFieldSensitive(field) ||
           !diroApplicationFillableType(textOf(field, "type"));
  }

  bool isSelected(const std::string& id) const { return std::find(selected_.begin(), selected_.end(), id) != selected_.end(); }
  // Selecting twice must be harmless: a picker calls select() and then ticks the box, whose
  // toggled handler calls select() again. The check keeps each id in the list once.
  void select(const std::string& id) {
    if (!isSelected(id)) selected_.push_back(id);
  }
  void unselect(const std::string& id) { std::erase(selected_, id); }

  // Throws for an unknown id. The ids passed in come from the cards or the selection, and
  // takeScan() makes an editor for each field of the scan behind them.
  platform::TextEditingController& controller(const std::string& id) { return *controllers_.at(id); }

  // -- operations ----------------------------------------------------------------------------

  Task<void> load() {
    // Runs once from the constructor and again for each click on Inspect. Profile and scan stay in
    // local variables until both have been read, so a failed inspection leaves the previous scan
    // and its cards in place.
    if (!current()) co_return;
    platform::LifetimeTicket ticket = lifetime_.ticket();
    busy_ = true;
    refresh();
    bool failed = false;
    try {
      auto reading = store_.load();
      DiroApplicationBundle bundle = co_await std::move(reading);
      ticket.check();
      // The account can change during any await, so this is asked again after each one. The plain
      // return leaves clearing and redrawing to identity().
      if (!current()) co_return;
      const OrderedJson request{{"action", "scan"}};
      auto scanning = action_(request);
      const Json reply = co_await std::move(scanning);
      ticket.check();
      if (!current()) co_return;
      // Parsed inside the try block, so a reply that is refused with an exception ends in the same
      // message as a failed call.
      DiroApplicationScan scan = diroReadApplicationScan(reply);
      takeScan(std::move(scan), std::move(bundle));
    } catch (const std::exception&) {
      // A lifetime stop means that the sheet is going away, not that the inspection failed. It has
      // to leave the coroutine here, because the lines below touch members.
      if (platform::isLifetimeStop(std::current_exception())) throw;
      failed = true;
    }
    if (!current()) co_return;
    // After a success takeScan() has already cleared the status. A failure sets the message but
    // keeps scan_, so the old cards can still be used.
    if (failed) status_ = kInspectFailed;
    busy_ = false;
    refresh();
  }

  // Replaces all that was derived from the previous scan. The old editors are moved to retired_,
  // where they stay until the sheet is destroyed.
  void takeScan(DiroApplicationScan scan, DiroApplicationBundle bundle) {
    // The old editors may still be bound until their cards are gone.
    for (auto& [id, old] : controllers_) retired_.push_back(std::move(old));
    // After the loop the map holds null pointers, which controller() would dereference. The
    // selection and the picker choices go as well, since their ids belong to the old scan.
    controllers_.clear();
    selected_.clear();
    pickerChoices_.clear();
    // Two lists with different jobs: the first supplies the text of the editors, the second
    // decides which of them start ticked. A field found only in the first shows its suggestion but
    // is left out by fill() until the user picks it.
    const auto suggested = diroApplicationSuggestions(bundle.profile(), scan.fields, true);
    const auto fromProfile = diroApplicationSuggestions(bundle.profile(), scan.fields, false);
    // Returns nothing when the id is not listed, which the loop below must tell apart from a
    // suggestion whose text is empty. The first entry with the id wins.
    auto suggestion = [](const std::vector<std::pair<std::string, std::string>>& list, const std::string& id) {
      auto found = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == id; });
      return found == list.end() ? std::optional<std::string>() : std::optional<std::string>(found->second);
    };
    // Say the first list has f1 and f2 and the second only f1. Then f1 gets its text and a tick,
    // f2 gets its text without a tick, and f3 gets an empty editor without a tick.
    for (const Json& field : scan.fields) {
      const std::string id = field["id"].get<std::string>();
      controllers_[id] = std::make_unique<platform::TextEditingController>(suggestion(suggested, id).value_or(""));
      if (suggestion(fromProfile, id)) select(id);
    }
    // Moved only now, because the suggestions above were read from this bundle.
    bundle_.emplace(std::move(bundle));
    scan_ = std::move(scan);
    status_.reset();
    // The new number makes all rows differ from those of the last scan. It has to be raised, and
    // scan_ replaced, before showCards(), which builds the rows from both.
    ++scanCount_;
    showCards();
  }

  // Derives the rows from scan_ in the order of its fields. Without a scan the list becomes empty,
  // which is how run() and identity() remove the cards.
  void showCards() {
    std::vector<Row> rows;
    if (scan_) {
      for (const Json& field : scan_->fields) rows.push_back({scanCount_, field["id"].get<std::string>()});
    }
    rows_.assign(std::move(rows));
  }

  // The pointer leads into scan_ and dies when the scan is replaced or reset, so it must not be
  // kept across an await.
  const Json* fieldOf(const std::string& id) const {
    if (!scan_) return nullptr;
    for (const Json& field : scan_->fields) {
      if (field["id"] == id) return &field;
    }
    return nullptr;
  }

  // Collects the ticked answers, trimmed, and leaves out blank ones. With f1 = "  Ann " and f2 = "
  // " both ticked, the request carries only f1 = "Ann". The url and revision come from the same
  // scan as the ids.
  void fill() {
    if (busy_ || !scan_ || !current()) return;
    OrderedJson values = OrderedJson::object();
    for (const std::string& id : selected_) {
      const std::string answer = platform::diroTrimmedText(controller(id).text());
      if (!answer.empty()) values[id] = answer;
    }
    // Also reached when answers are ticked but all of them are blank. No request goes out, so the
    // scan is still usable.
    if (values.empty()) {
      status_ = "Select an answer to fill.";
      refresh();
      return;
    }
    OrderedJson request{{"action", "fill"}, {"url", scan_->url}, {"revision", scan_->revision}, {"values", std::move(values)}};
    lifetime_.spawn(run(std::move(request)), "Filling an application form");
  }

  // The button was made when the card was built. The state may have changed since then, so the
  // PDF, the scan and the account are checked again at the click.
  void attach(const std::string& id) {
    if (!bundle_ || !bundle_->resumePdf() || !scan_ || busy_ || !current()) return;
    // The request is JSON, which cannot hold raw bytes, so the PDF travels as base64 text.
    OrderedJson request{{"action", "attach"},
                        {"url", scan_->url},
                        {"revision", scan_->revision},
                        {"field", id},
                        {"pdf", platform::base64Encode(*bundle_->resumePdf())}};
    lifetime_.spawn(run(std::move(request)), "Attaching a resume");
  }

  // A fill or attach; whatever it gives, the scan it was based on is spent.
  Task<void> run(OrderedJson request) {
    platform::LifetimeTicket ticket = lifetime_.ticket();
    busy_ = true;
    refresh();
    // Stays empty when the call or the reading of its reply throws, and that is what selects the
    // failure message below.
    std::optional<DiroApplicationFillOutcome> outcome;
    try {
      auto sending = action_(std::move(request));
      const Json reply = co_await std::move(sending);
      ticket.check();
      if (!current()) co_return;
      outcome = diroReadApplicationFill(reply);
    } catch (const std::exception&) {
      if (platform::isLifetimeStop(std::current_exception())) throw;
    }
    if (!current()) co_return;
    // Reset before showCards(), which would otherwise list the same fields again. refresh() then
    // hides the destination and the fill button, leaving Inspect as the next step.
    scan_.reset();
    showCards();
    // With 3 filled, 1 skipped and a changed page the text begins "Filled 3 fields; 1 need
    // attention. The page changed."
    status_ = outcome ? "Filled " + std::to_string(outcome->filled) + " fields; " + std::to_string(outcome->skipped) +
                            " need attention. " + (outcome->changed ? "The page changed. " : "") +
                            "Review the application in the browser, then inspect the next step. Nothing was marked "
                            "submitted by the app."
                      : kFillFailed;
    busy_ = false;
    refresh();
  }

  // Stores the current text of one editor with the label of the field as its question. Blank
  // answers are ignored, and so are fields that manual() leaves to the user, which keeps sensitive
  // questions out of the stored answers.
  void saveAnswer(const std::string& id) {
    const Json* field = fieldOf(id);
    if (!field) return;
    std::string answer = platform::diroTrimmedText(controller(id).text());
    if (answer.empty() || busy_ || !current() || manual(*field)) return;
    // For a choice the editor holds the value of the option, which means little outside this form,
    // so its label is stored. With an option of value "1" and label "Yes" the stored answer is
    // "Yes".
    if (textOf(*field, "type") == "select") {
      std::vector<DiroApplicationOption> matching;
      for (const DiroApplicationOption& option : diroApplicationEnabledOptions(*field)) {
        if (option.value == answer) matching.push_back(option);
      }
      // Exactly one enabled option must match. With no match, or with two options that share the
      // value, the label is not certain and nothing is stored.
      const std::string label = matching.size() == 1 ? platform::diroTrimmedText(matching[0].label) : std::string();
      if (label.empty()) {
        status_ = "Choose an answer before saving it.";
        refresh();
        return;
      }
      answer = label;
    }
    // Both texts are passed as copies, because field points into scan_, which may be gone while
    // saving() is suspended.
    lifetime_.spawn(saving(textOf(*field, "label"), answer), "Saving an application answer");
  }

  // Reads the store afresh and does not use bundle_, which dates from the last inspection; writing
  // that back would undo changes saved since. bundle_ itself is not updated, so the new answer is
  // offered after the next inspection.
  Task<void> saving(std::string question, std::string answer) {
    platform::LifetimeTicket ticket = lifetime_.ticket();
    busy_ = true;
    refresh();
    bool saved = false;
    try {
      auto reading = store_.load();
      DiroApplicationBundle bundle = co_await std::move(reading);
      ticket.check();
      if (!current()) co_return;
      Json map = Json::parse(bundle.profile().toMap().dump());
      Json answers = Json::array();
      // An answer to the same question is replaced, not doubled, and the new one goes last: [A=1,
      // B=2] with A=3 saved becomes [B=2, A=3]. The questions must match exactly.
      for (const Json& kept : map["answers"]) {
        if (kept.value("question", "") != question) answers.push_back(kept);
      }
      answers.push_back({{"question", question}, {"answer", answer}});
      map["answers"] = std::move(answers);
      // The bundle is stored as a whole, so the resume PDF that was just read has to be carried
      // over with the changed profile.
      DiroApplicationBundle updated(DiroApplicationProfile::fromMap(map), bundle.resumePdf());
      auto writing = store_.save(std::move(updated));
      co_await std::move(writing);
      ticket.check();
      // Set after the write has ended. An exception in reading, rebuilding or writing therefore
      // leads to the message that the answer was not saved.
      saved = true;
    } catch (const std::exception&) {
      if (platform::isLifetimeStop(std::current_exception())) throw;
    }
    if (!current()) co_return;
    status_ = saved ? "Answer saved for future review." : "Unable to save that answer. It remains available here.";
    busy_ = false;
    refresh();
  }

  // Runs on each change reported by the auth controller and does nothing while the account is
  // still current. The editors are emptied and not freed, because cards may still be bound to them
  // until showCards() has taken the rows away.
  void identity() {
    if (service_.isCurrent()) return;
    bundle_.reset();
    scan_.reset();
    for (auto& [id, editor] : controllers_) editor->setText("");
    accountLost_ = true;
    showCards();
    refresh();
  }

  // -- screen --------------------------------------------------------------------------------

  void build() {
    // The sheet has two screens in one stack, and refresh() picks between them by the names "lost"
    // and "main" given here.
    auto* stack = Gtk::make_managed<Gtk::Stack>();
    stack_ = stack;
    auto* lost = &ui::wrappingLabel(kAccountChanged);
    ui::setKey(*lost, "assist-account-changed");
    lost->set_margin_top(24);
    lost->set_margin_start(16);
    lost->set_margin_end(16);
    stack_->add(*lost, "lost");

    auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    header->pack_start(ui::wrappingLabel("Application assistant", "diro-headline-small"), Gtk::PACK_SHRINK);
    header->pack_start(ui::wrappingLabel(kNotice), Gtk::PACK_SHRINK);
    destination_ = &ui::wrappingLabel("", "diro-title-small");
    destination_->set_selectable(true);
    ui::setKey(*destination_, "assist-destination");
    header->pack_start(*destination_, Gtk::PACK_SHRINK);
    scope_ = &ui::wrappingLabel("This inspects visible standard fields on the current page. Embedded forms, custom widgets and "
                           "later steps may need manual completion.");
    header->pack_start(*scope_, Gtk::PACK_SHRINK);
    statusLabel_ = &ui::wrappingLabel("");
    ui::setKey(*statusLabel_, "assist-status");
    header->pack_start(*statusLabel_, Gtk::PACK_SHRINK);
    progress_ = Gtk::make_managed<Gtk::ProgressBar>();
    ui::setKey(*progress_, "assist-busy");
    progress_->pulse();
    header->pack_start(*progress_, Gtk::PACK_SHRINK);
    header->show_all();
    // refresh() decides when these are shown. Without the flag, the show_all() calls on the stack
    // and the sheet further down would reach them as well.
    for (Gtk::Widget* toggled : std::initializer_list<Gtk::Widget*>{destination_, scope_, statusLabel_, progress_}) {
      toggled->set_no_show_all(true);
    }

    ui::ListViewOptions options;
    options.header = std::move(header);
    options.rowSpacing = 12;
    options.padding = {16, 16, 16, 16};
    options.estimatedRowHeight = 160;
    list_ = Gtk::make_managed<ui::ListView>(rows_, [this](int index) { return card(rows_.at(index).id); }, std::move(options));
    ui::setKey(*list_, "assist-list");

    // The actions stay under the list, so "Return to application" is always at hand.
    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    actions->set_border_width(16);
    fill_ = &diroJobsButton("Fill selected answers", "assist-fill", "diro-filled", "checkbox-checked-symbolic");
    fill_->signal_clicked().connect([this] { fill(); });
    fill_->set_no_show_all(true);
    inspect_ = &diroJobsButton("Inspect current application page", "assist-inspect");
    // load() does not look at busy_ itself. Overlapping inspections are prevented by refresh(),
    // which disables this button while an operation runs.
    inspect_->signal_clicked().connect([this] { lifetime_.spawn(load(), "Inspecting an application form"); });
    Gtk::Button& back = diroJobsButton("Return to application", "assist-return", "diro-text");
    back.signal_clicked().connect([this] {
      if (ui::Route* route = ui::Route::maybeOf(sheet_)) route->close();
    });
    actions->pack_start(*fill_, Gtk::PACK_SHRINK);
    actions->pack_start(*inspect_, Gtk::PACK_SHRINK);
    actions->pack_start(back, Gtk::PACK_SHRINK);

    auto* main = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    main->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
    main->pack_start(*actions, Gtk::PACK_SHRINK);
    stack_->add(*main, "main");
    stack_->show_all();
    sheet_.pack_start(*stack_, Gtk::PACK_EXPAND_WIDGET);
    sheet_.show_all();
  }

  // The order of the cases matters. An existing answer comes first, so such a field gets no input
  // whatever its type. File fields come before manual(), because they can offer the saved resume.
  // A row whose field is no longer in the scan gives an empty frame.
  std::unique_ptr<Gtk::Widget> card(const std::string& id) {
    auto frame = std::make_unique<Gtk::Frame>();
    frame->get_style_context()->add_class("diro-card");
    const Json* found = fieldOf(id);
    if (!found) return frame;
    const Json& field = *found;
    auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    lines->set_border_width(12);
    const std::string label = textOf(field, "label");
    const std::string type = textOf(field, "type");
    lines->pack_start(ui::wrappingLabel(label + (field.value("required", false) ? " \u2022 Required" : ""), "diro-title-small"),
                      Gtk::PACK_SHRINK);
    const bool resume = bundle_ && bundle_->resumePdf().has_value();
    if (field.value("filled", false)) {
      lines->pack_start(ui::wrappingLabel("Already has an answer. Kept as entered."), Gtk::PACK_SHRINK);
    } else if (type == "file") {
      lines->pack_start(ui::wrappingLabel(resume ? "A saved resume PDF is available."
                                            : "Create or import a resume in Application profile first."),
                        Gtk::PACK_SHRINK);
      // Compiled once and searched in the label and the name together, ignoring case. The word
      // boundaries make "Upload your CV" match, while "Cover letter" does not.
      static const std::regex resumeWords("\\b(resume|cv|curriculum vitae)\\b", std::regex::icase);
      // The button appears only where the form itself speaks of a resume, so the PDF is not
      // offered for other kinds of upload.
      if (resume && std::regex_search(label + " " + textOf(field, "name"), resumeWords)) {
        Gtk::Button& attachButton = diroJobsButton("Attach saved resume to this field", "assist-attach-" + id, "diro-outlined",
                                           "mail-attachment-symbolic");
        attachButton.signal_clicked().connect([this, id] { attach(id); });
        lines->pack_start(attachButton, Gtk::PACK_SHRINK);
      }
    } else if (manual(field)) {
      lines->pack_start(ui::wrappingLabel("Complete this question yourself in the browser."), Gtk::PACK_SHRINK);
    } else {
      editor(*lines, field, id);
    }
    frame->add(*lines);
    frame->show_all();
    return frame;
  }

  // Adds the tick, the input and the save button of one fillable field. The pickers hold the tick
  // by plain pointer, which works because they sit in the same card and go with it.
  void editor(Gtk::Box& lines, const Json& field, const std::string& id) {
    auto* tick = Gtk::make_managed<Gtk::CheckButton>("Fill this answer");
    ui::setKey(*tick, "assist-select-" + id);
    // Set before the handler is connected, so restoring the state of a card does not run it.
    tick->set_active(isSelected(id));
    tick->signal_toggled().connect([this, tick, id] { tick->get_active() ? select(id) : unselect(id); });
    lines.pack_start(*tick, Gtk::PACK_SHRINK);
    if (textOf(field, "type") == "select") {
      const std::vector<DiroApplicationOption> options = diroApplicationEnabledOptions(field);
      std::vector<std::string> labels;
      std::optional<std::size_t> active;
      for (std::size_t i = 0; i < options.size(); ++i) {
        labels.push_back(options[i].label);
        // Finds the option to show from the text of the editor. With the values "us" and "ca" and
        // the text "ca", the second label is shown; without a match nothing is chosen.
        if (!active && options[i].value == controller(id).text()) active = i;
      }
      lines.pack_start(diroJobsDropDown("assist-choice-" + id, labels, active,
                                        [this, tick, id, options](std::size_t chosen) {
                                          // The editor receives the value and not the label, since
                                          // fill() sends the text of the editor as it is.
                                          controller(id).setText(options.at(chosen).value);
                                          select(id);
                                          tick->set_active(true);
                                        },
                                        "Choose an answer"),
                       Gtk::PACK_SHRINK);
    } else {
      // Typing does not tick the field. The user does that with the box, or the profile picker
      // below does it along with the text.
      ui::TextFieldOptions answer{.key = "assist-answer-" + id, .label = "Your reviewed answer", .maxLength = 8000,
                                  .showCounter = false};
      answer.keyboardType = ui::KeyboardType{ui::KeyboardKind::multiline};
      answer.minLines = 1;
      answer.maxLines = 4;
      lines.pack_start(*Gtk::make_managed<ui::MultilineTextField>(controller(id), answer), Gtk::PACK_SHRINK);
      if (bundle_) {
        // The handler keeps its own copy of this list, so a chosen index still means the same
        // entry if bundle_ is replaced in the meantime.
        const auto choices = diroApplicationValueChoices(bundle_->profile());
        std::vector<std::string> names;
        for (const auto& [name, value] : choices) names.push_back(name);
        // The position is remembered by field, so a card that is built again during the same scan
        // shows the same choice.
        auto kept = pickerChoices_.find(id);
        const std::optional<std::size_t> active =
            kept == pickerChoices_.end() ? std::nullopt : std::optional<std::size_t>(kept->second);
        lines.pack_start(diroJobsDropDown("assist-profile-" + id, names, active,
                                          [this, tick, id, choices](std::size_t chosen) {
                                            pickerChoices_[id] = chosen;
                                            // After an account change the copied choices still
                                            // hold texts of the old profile. They must not get
                                            // into an editor that identity() has emptied.
                                            if (!current()) return;
                                            controller(id).setText(choices.at(chosen).second);
                                            select(id);
                                            tick->set_active(true);
                                          },
                                          "Use saved profile information"),
                         Gtk::PACK_SHRINK);
      }
    }
    Gtk::Button& save = diroJobsButton("Save this answer for reuse", "assist-save-" + id, "diro-text");
    save.signal_clicked().connect([this, id] { saveAnswer(id); });
    lines.pack_start(save, Gtk::PACK_SHRINK);
  }

  // Sets the widgets from the state alone, so it can be called after any change. It does not
  // rebuild cards, which is left to showCards(). The list is disabled while busy, so the answers
  // cannot be edited during a request.
  void refresh() {
    stack_->set_visible_child(current() ? "main" : "lost");
    destination_->set_text(scan_ ? scan_->url : "");
    destination_->set_visible(scan_.has_value());
    scope_->set_visible(scan_.has_value());
    statusLabel_->set_text(status_.value_or(""));
    statusLabel_->set_visible(status_.has_value());
    progress_->set_visible(busy_);
    list_->set_sensitive(!busy_);
    fill_->set_visible(scan_.has_value());
    fill_->set_sensitive(!busy_);
    inspect_->set_sensitive(!busy_);
  }

  DiroApplicationAssistSheet& sheet_;
  DiroJobsService service_;
  ApplicationAction action_;
  std::shared_ptr<accounts::DiroAuthController> auth_;
  DiroApplicationStore store_;

  std::optional<DiroApplicationBundle> bundle_;
  // Empty before the first successful inspection, after each fill or attach and after an account
  // change. The destination and the fill button are shown only while it is set.
  std::optional<DiroApplicationScan> scan_;
  // One editor for each field of the latest scan, by field id. They outlive that scan and are
  // replaced by the next takeScan().
  std::map<std::string, std::unique_ptr<platform::TextEditingController>> controllers_;
  std::vector<std::unique_ptr<platform::TextEditingController>> retired_;
  // Field ids in the order in which they were ticked, without duplicates.
  std::vector<std::string> selected_;
  std::map<std::string, std::size_t> pickerChoices_;
  bool busy_ = true;
  bool accountLost_ = false;
  std::optional<std::string> status_;
  int scanCount_ = 0;
  ui::VectorListModel<Row> rows_;

  // These widgets are owned by the widget tree. build() sets the pointers once, before anything
  // reads them.
  Gtk::Stack* stack_ = nullptr;
  Gtk::Label* destination_ = nullptr;
  Gtk::Label* scope_ = nullptr;
  Gtk::Label* statusLabel_ = nullptr;
  Gtk::ProgressBar* progress_ = nullptr;
  ui::ListView* list_ = nullptr;
  Gtk::Button* fill_ = nullptr;
  Gtk::Button* inspect_ = nullptr;
  platform::Subscription subscription_;
  platform::Lifetime lifetime_;
};

DiroApplicationAssistSheet::DiroApplicationAssistSheet(DiroJobsService applicationService, ApplicationAction applicationAction,
                                                       std::shared_ptr<accounts::DiroAuthController> authController)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  ui::setKey(*this, "application-assistant");
  // State packs its widgets into this box from its own constructor, which is possible because the
  // Gtk::Box base is already complete here.
  state_ = std::make_unique<State>(*this, std::move(applicationService), std::move(applicationAction),
                                   std::move(authController));
}

// Defined where State is a complete type, which the unique_ptr needs to delete it.
DiroApplicationAssistSheet::~DiroApplicationAssistSheet() = default;

}  // namespace diro::jobs
