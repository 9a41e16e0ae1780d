/*
 * Runs a request through the phases of a report pipeline and shows the progress as rows of a
 * NativePage. The flow is begin, then run, which passes the adapter two callbacks that save each
 * delivered report to the notebook and, for phases, update the page. State lives in a few fields
 * (busy_, status_, progress_, output_), and showState describes the whole list afresh from them
 * after a change. Work that waits may outlast the page, so it carries its own copies and checks a
 * lifetime ticket before touching the page again. Saves requested by button take a separate path
 * that turns a failure into a status line instead of stopping a run.
 */
#include "native_report_pipeline.h"

#include "productivity_notebook_sheet.h"

#include <diro/boost/pages/native_controls.h>
#include <diro/ui/widget_tree.h>
#include <diro/boost/pages/native_page.h>
#include <diro/dashboard/phone_scaffold.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/clipboard.h>

#include <algorithm>
#include <cctype>

namespace diro::boost {
namespace {

constexpr const char* kEnterRequest = "Enter a request before running the pipeline.";
constexpr const char* kDeveloping = "Developing all nine phases\u2026";
constexpr const char* kStopped = "The pipeline stopped. Completed phases remain in Notebook. Please retry.";
constexpr const char* kNothingToSave = "There is nothing to save yet.";
constexpr const char* kCompleteReport = "Complete the report before saving it.";
constexpr const char* kBoost3dInformation =
    "Boost 3D develops one request through nine complete phases and then produces a definitive master report.";
constexpr const char* kGuidedInformation =
    "This guided nine-phase workspace develops one request phase by phase and preserves the complete result.";

std::string upperCased(std::string text) {
  // The lambda takes an unsigned char because toupper is undefined for negative values other than
  // EOF, which a plain char can hold in UTF-8 text. The conversion goes byte by byte, so it suits
  // plain Latin headings: "Master Ministry Report" becomes "MASTER MINISTRY REPORT".
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string trimmed(const std::string& text) { return std::string(platform::diroTrimSpaceAndMark(text)); }

// Every note of a report page begins with the request it answers.
std::string noteText(const std::string& request, const std::string& report) {
  // With the request "Roof" and the report "Done", the note reads "REQUEST:", "Roof", an empty
  // line, then "Done".
  return "REQUEST:\n" + request + "\n\n" + report;
}

// A phase of the pipeline: its label, a three-line preview of its report, and copy and save
// buttons once it has one.
std::unique_ptr<Gtk::Widget> phaseRow(const NativeLook& look, const std::string& key, const DiroNativePipelinePhase& phase,
                                      const std::optional<std::string>& report, std::function<void()> onCopy,
                                      std::function<void()> onSave) {
  auto card = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{.color = look.panel, .borderRadius = look.radius});
  // This is a minimum height. A phase with buttons grows past it, since a 48 pixel button and the
  // row's border of 8 above and below need 64.
  card->set_size_request(-1, 52);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  row->set_border_width(8);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  texts->set_valign(Gtk::ALIGN_CENTER);
  texts->set_margin_start(6);
  texts->pack_start(*Gtk::manage(nativeLabel(look, phase.label, {.size = 14, .weight = 700, .colour = look.ink}).release()),
                    Gtk::PACK_SHRINK);
  if (report && !report->empty()) {
    std::unique_ptr<Gtk::Label> preview = nativeLabel(look, *report, {.size = 13, .colour = look.muted, .lines = 3});
    ui::setKey(*preview, key + "-preview");
    texts->pack_start(*Gtk::manage(preview.release()), Gtk::PACK_SHRINK);
  }
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  // Captures by reference, which holds because the lambda is called only inside this function.
  // What outlives the call, the click handler, is moved into the button's signal.
  auto action = [&](const std::string& suffix, const char* icon, const std::string& tooltip, std::function<void()> run) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->get_style_context()->add_class("diro-icon");
    ui::setKey(*button, key + suffix);
    button->set_tooltip_text(tooltip);
    button->set_size_request(48, 48);
    button->set_valign(Gtk::ALIGN_CENTER);
    button->set_image(*Gtk::make_managed<ui::TintedIcon>(icon, 22, look.action));
    button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, std::move(run)));
    row->pack_start(*button, Gtk::PACK_SHRINK);
  };
  // An empty callback means no button; showState leaves both empty for a phase without a report.
  if (onCopy) action("-copy", kNativeCopyIcon, "Copy Phase " + phase.id, std::move(onCopy));
  if (onSave) action("-save", kNativeBookmarkIcon, "Save Phase " + phase.id + " to Notebook", std::move(onSave));
  card->add(*row);
  card->show_all();
  return card;
}

}  // namespace

// Holds copies of what a save needs, so that a run can go on writing notes after the page and its
// fields are gone. It is shared as const between the two callbacks.
struct DiroNativeReportPipeline::Run {
  std::optional<DiroProductivityNotebookStore> notebook;
  std::string programId;
  std::string title;
  std::string masterTitle;
  std::string request;
  // Holds while the page is shown; the page is touched only then.
  platform::LifetimeTicket ticket;
  DiroNativeReportPipeline* page;

  platform::Task<void> save(std::string noteTitle, std::string report) const {
    // Thrown inside the coroutine, the error reaches whoever awaits the save. Without a notebook
    // the first delivered phase therefore fails, and the pipeline is told so through its callback.
    if (!notebook) throw StateError("The Productivity notebook is not open.");
    platform::Task<DiroProductivityNote> saving = notebook->save(programId, std::move(noteTitle), noteText(request, report));
    co_await std::move(saving);
  }

  // The pipeline waits for each of these; an error (a failed save) stops it before the next
  // phase.
  static platform::Task<void> deliverPhase(std::shared_ptr<const Run> run, std::string phaseId, std::string report) {
    // The report goes to the page before the save begins, so it stays readable there even if the
    // save fails. The shared pointer is taken by value, which keeps the Run alive across the wait
    // below.
    if (run->ticket.holds()) run->page->phaseComplete(phaseId, report);
    // For the title "Boost 3D" and phase "3" the note is called "Boost 3D • Phase 3". A phase
    // saved by its button is called just "Phase 3".
    platform::Task<void> saving = run->save(run->title + " \u2022 Phase " + phaseId, report);
    co_await std::move(saving);
    // The ticket is asked again because the page may have closed while the save was waiting; the
    // earlier answer no longer counts.
    if (run->ticket.holds()) run->page->phaseSaved(phaseId);
  }

  // Saves the master report without telling the page. The page gets its copy from the adapter's
  // final result, in run.
  static platform::Task<void> deliverMaster(std::shared_ptr<const Run> run, std::string master) {
    platform::Task<void> saving = run->save(run->title + " \u2022 " + run->masterTitle, std::move(master));
    co_await std::move(saving);
  }
};

// With no information given, the page falls back to the guided-workspace sentence, since the
// program id is not "boost-3d".
ReportPipelineConfig ministryReportConfig(std::string title, std::optional<std::string> information) {
  return {.programId = "ministry",
          .title = std::move(title),
          .prompt = "Enter ministry needs report\u2026",
          .phases = diroNumberedPipelinePhases(),
          .masterTitle = "Master Ministry Report",
          .information = std::move(information)};
}

// config_ is declared before options_ and so is initialised first: it copies the configuration
// before options is moved from. Swapping the two fields in the class would make it copy from a
// moved-from object.
DiroNativeReportPipeline::DiroNativeReportPipeline(DiroNativeReportPipelineOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), config_(options.config), options_(std::move(options)) {
  notebook_ = options_.notebook;
  // A notebook handed in by the caller wins; the device's own is opened only in its absence.
  if (!notebook_) {
    try {
      notebook_ = DiroProductivityNotebookStore::onDevice();
    } catch (const std::exception&) {
      // Without an absolute home every save fails with its sentence and the sheet says so.
    }
  }
  const std::string& id = config_.programId;
  std::string information = config_.information.value_or(id == "boost-3d" ? kBoost3dInformation : kGuidedInformation);
  // The subtitle is derived from the configuration: nine phases with the master title "Master
  // Ministry Report" give "9 phases and one master ministry report."
  auto page = std::make_unique<NativePage>(NativePageOptions{
      .title = config_.title,
      .subtitle = std::to_string(config_.phases.size()) + " phases and one " + platform::diroLowerCased(config_.masterTitle) + ".",
      .listKey = "native-report-pipeline-list-" + id,
      .infoButtonKey = "native-boost-info-" + id,
      .infoTitle = "About " + config_.title,
      .infoText = std::move(information)});
  // Taken before the scaffold receives ownership; showState below needs page_ to be set.
  page_ = page.get();
  dashboard::DiroPhoneScaffold::Options scaffold;
  scaffold.onBack = options_.onBack;
  scaffold.onHome = options_.onHome;
  scaffold.homeLabel = "HOME";
  scaffold.homeSemanticLabel = "Return home";
  pack_start(*Gtk::make_managed<dashboard::DiroPhoneScaffold>(scaffold, std::move(page)), Gtk::PACK_EXPAND_WIDGET);
  showState();
  show_all_children();
}

DiroNativeReportPipeline::~DiroNativeReportPipeline() {
  // Ended before any widget is taken apart, so that a coroutine resuming later finds its ticket no
  // longer holding and leaves the page alone.
  lifetime_.end();
  // Deleted from C++, the page takes its widgets apart before the state they show; a managed
  // page goes with its container, which has taken them apart already.
  if (gobj()) {
    ui::removeAndDestroyChildren(*this);
  }
}

// Finds the report to show for a phase, or none. While a run is going on only progress_ can
// answer; once there is an output, its reports come first. An empty report in the output still
// counts as found, and its row then has neither preview nor buttons.
std::optional<std::string> DiroNativeReportPipeline::reportOf(const std::string& phaseId) const {
  const auto& reports = output_ ? output_->phaseReports : progress_;
  for (const auto& [id, report] : reports) {
    if (id == phaseId) return report;
  }
  // An output may leave out a phase that was delivered during the run. If it lists phases "1" to
  // "8" and progress_ also holds "9", the report of "9" is found here.
  if (output_) {
    for (const auto& [id, report] : progress_) {
      if (id == phaseId) return report;
    }
  }
  return std::nullopt;
}

// Describes the whole list from the current fields, so a method that changes one of them calls
// this afterwards. Row keys stay the same from call to call, while a row's content string carries
// the state it displays, such as the busy flag or a report's text.
void DiroNativeReportPipeline::showState() {
  const std::string& id = config_.programId;
  std::vector<NativeRow> rows;
  // The key and the missing content are the same on every call, and the typed text lives in
  // input_, a member of the page, so it does not depend on the row's widget.
  rows.push_back({.key = "native-report-input-" + id, .build = [this](const NativeLook&) {
                    return nativeTextField(input_, {.key = "native-report-input-" + config_.programId,
                                                    .label = config_.prompt,
                                                    .hint = config_.prompt});
                  }});
  // The content follows busy_, as do the label and the action: during a run the button reads
  // WORKING… and has an empty action.
  rows.push_back({.key = "native-report-run-" + id, .content = busy_ ? "busy" : "", .build = [this](const NativeLook& look) {
                    return nativeButton(look, {.key = "native-report-run-" + config_.programId,
                                               .label = busy_ ? "WORKING\u2026" : "BEGIN",
                                               .icon = kNativeTreeIcon,
                                               .action = busy_ ? std::function<void()>() : [this] { begin(); }});
                  }});
  rows.push_back({.key = "native-report-actions-" + id, .content = phasesShown_ ? "shown" : "hidden",
                  .build = [this](const NativeLook& look) {
                    std::vector<std::unique_ptr<Gtk::Widget>> controls;
                    controls.push_back(smallNativeButton(look, {.key = "native-report-phases-" + config_.programId,
                                                                .label = phasesShown_ ? "HIDE PHASES" : "SHOW PHASES",
                                                                .action = [this] {
                                                                  phasesShown_ = !phasesShown_;
                                                                  showState();
                                                                }}));
                    controls.push_back(smallNativeButton(look, {.key = "native-report-notebook-" + config_.programId,
                                                                .label = "NOTEBOOK",
                                                                .action = [this] { openNotebook(); }}));
                    return nativeActionRow(std::move(controls));
                  }});
  if (status_) {
    rows.push_back({.key = "native-report-status-" + id, .content = *status_, .build = [this](const NativeLook& look) {
                      return nativeOutput(look, "native-report-status-" + config_.programId, status_.value_or(""));
                    }});
  }
  if (phasesShown_) {
    const std::string heading = std::to_string(config_.phases.size()) + " PHASES";
    rows.push_back({.key = "native-report-phases-title-" + id, .content = heading, .build = [heading](const NativeLook& look) {
                      return nativeSectionTitle(look, heading);
                    }});
    for (const DiroNativePipelinePhase& phase : config_.phases) {
      const std::string key = "native-report-phase-" + id + "-" + phase.id;
      const std::optional<std::string> report = reportOf(phase.id);
      // Phase and report are captured by value, because the loop variable and the local report are
      // gone by the time the row is built or a button is pressed. The report doubles as the
      // content, so the row's description changes when the report arrives.
      rows.push_back({.key = key, .content = report.value_or(""), .build = [this, key, phase, report](const NativeLook& look) {
                        const bool has = report && !report->empty();
                        std::function<void()> onCopy, onSave;
                        if (has) {
                          onCopy = [this, phase, report] { copy("Phase " + phase.id, *report); };
                          onSave = [this, phase, report] { savePhase(phase, *report); };
                        }
                        return phaseRow(look, key, phase, report, std::move(onCopy), std::move(onSave));
                      }});
    }
  }
  // The master rows exist only with an output. Since begin clears it, they disappear when a new
  // run starts.
  if (output_) {
    const std::string master = output_->masterReport;
    rows.push_back({.key = "native-report-master-title-" + id, .content = config_.masterTitle,
                    .build = [this](const NativeLook& look) { return nativeSectionTitle(look, upperCased(config_.masterTitle)); }});
    rows.push_back({.key = "native-report-master-" + id, .content = master, .build = [this, master](const NativeLook& look) {
                      return nativeOutput(look, "native-report-master-" + config_.programId, master);
                    }});
    // Copying uses the text captured here, whereas saving goes through saveMaster, which reads
    // output_ at the moment of the click.
    rows.push_back({.key = "native-report-master-actions-" + id, .build = [this, master](const NativeLook& look) {
                      std::vector<std::unique_ptr<Gtk::Widget>> controls;
                      controls.push_back(smallNativeButton(look, {.key = "native-report-copy-" + config_.programId,
                                                                  .label = "COPY MASTER REPORT",
                                                                  .action = [this, master] { copy(config_.masterTitle, master); }}));
                      controls.push_back(smallNativeButton(look, {.key = "native-report-save-" + config_.programId,
                                                                  .label = "SAVE MASTER REPORT TO NOTEBOOK",
                                                                  .action = [this] { saveMaster(); }}));
                      return nativeActionRow(std::move(controls));
                    }});
  }
  page_->setRows(std::move(rows));
}

void DiroNativeReportPipeline::begin() {
  const std::string request = trimmed(input_.text());
  if (request.empty() || busy_) {
    status_ = kEnterRequest;
    showState();
    return;
  }
  // From here the results of the previous run are dropped, so reportOf cannot mix reports of two
  // requests.
  busy_ = true;
  status_.reset();
  output_.reset();
  progress_.clear();
  // Remembered apart from the text field, which the user may edit during or after the run; notes
  // saved later by button use this request.
  runRequest_ = request;
  // Without a run slot nothing is started, so the busy flag must be taken back here; otherwise the
  // button would stay on WORKING….
  if (!options_.adapters.runReportPipeline) {
    busy_ = false;
    status_ = config_.title + " is unavailable right now.";
    showState();
    return;
  }
  status_ = kDeveloping;
  // Shown before the run is created, so a status set by the run cannot be overwritten by this one.
  showState();
  lifetime_.spawn(run(request), "Running the report pipeline");
}

// Carries one run from start to end. It takes the request by value because the coroutine outlives
// begin, whose local string it would otherwise refer to.
platform::Task<void> DiroNativeReportPipeline::run(std::string request) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // A copy, so the callable stays alive in this coroutine even if the page and its options are
  // destroyed during the run.
  const auto slot = options_.adapters.runReportPipeline;
  // The callbacks below capture this shared object and not the page, which lets them be called
  // after the page has closed.
  auto shared = std::make_shared<const Run>(Run{.notebook = notebook_,
                                                .programId = config_.programId,
                                                .title = config_.title,
                                                .masterTitle = config_.masterTitle,
                                                .request = request,
                                                .ticket = ticket,
                                                .page = this});
  std::vector<std::string> ids;
  // The ids are passed in the order of the configured phases.
  for (const DiroNativePipelinePhase& phase : config_.phases) ids.push_back(phase.id);
  DiroNativeReportRequest pipeline{
      .programId = config_.programId,
      .request = request,
      .phaseIds = std::move(ids),
      .onPhase = [shared](std::string phaseId, std::string report) {
        return Run::deliverPhase(shared, std::move(phaseId), std::move(report));
      },
      .onMaster = [shared](std::string master) { return Run::deliverMaster(shared, std::move(master)); }};
  std::optional<DiroNativeAdapterResult<DiroNativeReportOutput>> result;
  try {
    platform::Task<DiroNativeAdapterResult<DiroNativeReportOutput>> running = slot(std::move(pipeline));
    result = co_await std::move(running);
  } catch (...) {
    // Whatever was thrown, an empty result stands for a run that stopped. Nothing is cleared from
    // progress_, so the completed phases stay on the page.
    result.reset();
  }
  // Everything after this line touches members of the page, so it must stay behind the check. Up
  // to here, after the wait, only locals are used.
  if (!ticket.holds()) co_return;
  busy_ = false;
  if (!result) {
    status_ = kStopped;
  } else {
    // The adapter's message is shown for a refusal as well as for a success; the output is taken
    // over only when the call succeeded and carries a value.
    status_ = result->message;
    if (result->succeeded() && result->value) output_ = std::move(*result->value);
  }
  showState();
}

void DiroNativeReportPipeline::phaseComplete(const std::string& phaseId, const std::string& report) {
  // Added before the status changes, so the same redraw shows the preview and the phase's copy and
  // save buttons while its note is still being saved.
  progress_.emplace_back(phaseId, report);
  status_ = "Phase " + phaseId + " of 9 complete. Saving\u2026";
  showState();
}

void DiroNativeReportPipeline::phaseSaved(const std::string& phaseId) {
  status_ = "Phase " + phaseId + " of 9 saved. Continuing\u2026";
  showState();
}

// Common path of the save buttons for phases and the master report. Blank text ends with a status
// line and no note is written.
void DiroNativeReportPipeline::saveNotebookText(const std::string& title, const std::string& text) {
  if (platform::diroIsBlank(text)) {
    status_ = kNothingToSave;
    showState();
    return;
  }
  // After a run on "Roof repair", a note is headed with that request even if the field now reads
  // "New hall". Only before the first run does the field's own text count.
  const std::string request = runRequest_.value_or(trimmed(input_.text()));
  lifetime_.spawn(saveText(title, noteText(request, text)), "Saving a report note");
}

// Both strings are taken by value, since the coroutine can outlive the caller's references. Unlike
// Run::save it lets no save error escape: the outcome becomes a status line.
platform::Task<void> DiroNativeReportPipeline::saveText(std::string title, std::string text) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // A local copy, so the store stays alive across the wait even if the page closes meanwhile.
  const std::optional<DiroProductivityNotebookStore> notebook = notebook_;
  bool saved = false;
  try {
    if (notebook) {
      platform::Task<DiroProductivityNote> saving = notebook->save(config_.programId, title, std::move(text));
      co_await std::move(saving);
      // Reached only when the save has finished without an error; with no notebook the flag stays
      // false and the status reports a failed save.
      saved = true;
    }
  } catch (...) {
    saved = false;
  }
  if (!ticket.holds()) co_return;
  // For the title "Phase 3" this gives "Phase 3 saved to Notebook." or "Phase 3 could not be
  // saved."
  status_ = title + (saved ? " saved to Notebook." : " could not be saved.");
  showState();
}

void DiroNativeReportPipeline::savePhase(const DiroNativePipelinePhase& phase, const std::string& report) {
  saveNotebookText("Phase " + phase.id, report);
}

void DiroNativeReportPipeline::saveMaster() {
  // The test for an output comes first, because reading masterReport from an empty optional would
  // be undefined. A blank master report is refused in the same way as a missing one.
  if (!output_ || platform::diroIsBlank(output_->masterReport)) {
    status_ = kCompleteReport;
    showState();
    return;
  }
  saveNotebookText("Master Report", output_->masterReport);
}

// Copies the bare text, without the request heading that notes get; the title serves only for the
// status line.
void DiroNativeReportPipeline::copy(const std::string& title, const std::string& text) {
  Gtk::Clipboard::get()->set_text(text);
  status_ = title + " copied.";
  showState();
}

void DiroNativeReportPipeline::openNotebook() {
  (void)showProductivityNotebook(*this, notebook_, config_.title + " Notebook", config_.programId);
}

}  // namespace diro::boost
