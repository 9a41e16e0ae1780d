// The rows of the Dorod 3O page: each panel described by what it shows, so a notification
// builds again only the panels whose content changed (a field keeps its text and focus).

#include <diro/university/dorod3o/dorod3o_page.h>

#include "../../../pages/src/university_parts.h"
#include "dorod3o_chamber.h"

#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/repeating_motion.h>
#include <diro/ui/text_field.h>
#include <diro/ui/wheel_pass_through.h>

#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/image.h>
#include <gtkmm/overlay.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scale.h>
#include <gtkmm/separator.h>
#include <gtkmm/switch.h>

#include <cmath>
#include <cstdio>

namespace diro::university {
namespace {

using detail::universityButton;
using detail::universityText;

// These labels are also the values of the group drop-down: setupRow() compares the chosen text
// with kBeneficial to learn the group, so the two must stay different.
constexpr const char* kBeneficial = "Beneficial and protective";
constexpr const char* kHarmful = "Potentially harmful";

// Puts ", " between items, so {"a", "b"} gives "a, b". An empty list gives `none`, which is "None"
// where the reader should see that there is nothing.
std::string joined(const std::vector<std::string>& items, const std::string& none = {}) {
  if (items.empty()) return none;
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// The value with `decimals` decimals, halves rounded away from zero (82.5 reads 83).
std::string rounded(double value, int decimals) {
  // The rounding is done before printing because "%.*f" alone would turn an exact half to the even
  // digit. For 7.25 with one decimal, 72.5 rounds to 73 and prints 7.3, where the format alone
  // commonly gives 7.2.
  const double scale = std::pow(10.0, decimals);
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, std::round(value * scale) / scale);
  return text;
}

// The three label functions share one signature, so setupRow() can pass each to its slider as a
// plain function pointer and use it both for the first text and after each move.
std::string temperatureLabel(double value) { return "Temperature: " + rounded(value, 0) + "\u00b0C"; }
std::string phLabel(double value) { return "pH: " + rounded(value, 1); }
std::string frequencyLabel(double value) { return "Modeled frequency: " + rounded(value, 0) + " Hz"; }

// The lines of an answer block, in the order shown.
std::vector<std::string> answerLines(const Dorod3oAnswer& answer) {
  // These lines serve twice: addAnswer() shows them and describeRows() puts them in a row's
  // content. A line added here is therefore displayed and also makes its row rebuild when it
  // changes.
  std::vector<std::string> lines{answer.answer()};
  if (answer.responseId()) lines.push_back("Response recorded: " + *answer.responseId());
  lines.push_back("Matched records: " + std::to_string(answer.resultCount()));
  lines.push_back("Memory references: " + joined(answer.memoryIds(), "None"));
  return lines;
}

// Ends each line with a newline, so that neighbouring lines stay apart in the content that is
// compared.
std::string described(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A panel: a card with its title over its content (the box returned, managed by the card).
struct Panel {
  // The card owns everything below it. `body` is only a way in for adding content and is valid as
  // long as the card lives, also after the card has been moved to the caller.
  std::unique_ptr<Gtk::Widget> card;
  Gtk::Box* body = nullptr;
};

Panel panel(const Gtk::Widget& context, const std::string& key, const std::string& title) {
  auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  ui::setKey(*card, key);
  ui::DecoratedBox& frame = detail::universityFrame(context);
  card->pack_start(frame, Gtk::PACK_SHRINK);
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  body->set_border_width(16);
  // An empty title adds no heading, which is how endedRow() gets a panel with only its message.
  if (!title.empty()) body->pack_start(detail::universityHeading(context, title), Gtk::PACK_SHRINK);
  frame.add(*body);
  return {std::move(card), body};
}

Gtk::Label& keyedText(const Gtk::Widget& context, const std::string& text, const std::string& key,
                      ui::TextStyle style = {}) {
  Gtk::Label& label = universityText(context, text, style);
  ui::setKey(label, key);
  return label;
}

void addAnswer(const Gtk::Widget& context, Gtk::Box& into, const Dorod3oAnswer& answer, const std::string& key) {
  auto* block = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  ui::setKey(*block, key);
  for (const std::string& line : answerLines(answer)) block->pack_start(universityText(context, line), Gtk::PACK_SHRINK);
  into.pack_start(*block, Gtk::PACK_SHRINK);
}

// A progress bar that only says something is under way: its block moves on the frame clock
// (and stands still when animations are disabled).
class WorkingBar : public Gtk::ProgressBar {
 public:
  // motion_ is a member with its own initializer, so it is ready before this body runs. Each of
  // its ticks calls pulse(), and the motion ends with the bar, so no tick reaches a bar that is
  // gone.
  WorkingBar() {
    set_pulse_step(0.02);
    motion_.repeat();
  }

 private:
  ui::RepeatingMotion motion_{*this, std::chrono::milliseconds(1000), [this] { pulse(); }};
};

// A question field: outlined and labelled, one to four lines, at most 1000 characters with a
// counter, read-only while the page is not enabled.
ui::MultilineTextField& questionField(platform::TextEditingController& text, const std::string& key,
                                      const std::string& label, bool enabled) {
  // The text lives in the controller, which belongs to the page. A row rebuilt because `enabled`
  // changed therefore gets a new field that still holds what was typed, and askBrain() and
  // askAboutRun() read the same controller.
  return *Gtk::make_managed<ui::MultilineTextField>(
      text, ui::TextFieldOptions{.key = key, .label = label, .maxLength = 1000, .readOnly = !enabled,
                                 .minLines = 1, .maxLines = 4});
}

}  // namespace

// Lists the rows for the present state, each with a key that says which row it is, a content
// string that says what it shows, and a builder. A builder that shows something changeable needs
// that value in its content, or a change would leave the old panel standing.
std::vector<ui::DescribedRow> Dorod3oPage::describeRows() {
  // An ended session replaces the whole page with the sign-in message, so none of the later rows,
  // which offer requests, can be reached.
  if (session_->ended()) return {{.key = "dorod3o-ended", .content = "ended", .build = [this] { return endedRow(); }}};
  // Starts the content of each row whose controls follow enabled(), so those rows are rebuilt when
  // a request starts or finishes and their controls change sensitivity.
  const std::string on = enabled() ? "enabled\n" : "disabled\n";
  std::vector<ui::DescribedRow> rows{{.key = "dorod3o-intro", .content = "intro", .build = [this] { return introRow(); }}};
  if (session_->message()) {
    rows.push_back({.key = "dorod3o-update", .content = *session_->message(), .build = [this] { return updateRow(); }});
  }
  // The row stays the same for the whole request, so notifications that arrive meanwhile do not
  // restart its bar.
  if (session_->busy()) rows.push_back({.key = "dorod3o-busy", .content = "busy", .build = [this] { return busyRow(); }});
  const std::optional<Dorod3oExperience>& experience = session_->experience();
  switch (phase_) {
    case MicroPhase::setup:
      // The group is here because it decides the entity list, and the consent because it decides
      // whether the run button works. Environment, sliders and the QR switch are left out: their
      // widgets already show the user's change, and a rebuild at each slider step would replace
      // the slider under the pointer.
      rows.push_back({.key = "dorod3o-setup",
                      .content = on + (beneficial_ ? "1\n" : "0\n") + entity_ + "\n" + (contribute_ ? "agreed" : ""),
                      .build = [this] { return setupRow(); }});
      break;
    case MicroPhase::chamber: {
      // The step count makes each tick of the reveal rebuild this row. The motion belongs to the
      // page and not to the drawing, so the new drawing carries on at the point the old one had
      // reached.
      std::string content = on + entity_ + "\n" + environment_ + "\n" + std::to_string(revealedSteps_);
      if (experience) content += "\n" + experience->id() + "\n" + experience->contentHash();
      rows.push_back({.key = "dorod3o-chamber", .content = content, .build = [this] { return chamberRow(); }});
      break;
    }
    case MicroPhase::report:
      // reportRow() dereferences the experience, so without one none of the three report rows is
      // added; the Brain and connection rows still follow.
      if (!experience) break;
      // The id and hash stand for the generated text, while the remaining parts can change under
      // the same experience, for example after a rating or a save check.
      std::string report = on + experience->id() + "\n" + experience->contentHash() + "\n" + experience->userSignal() +
                           "\n" + experience->validationStatus() + "\n" + (session_->saveVerified() ? "verified" : "") +
                           "\n" + (session_->duplicate() ? "duplicate" : "") + "\n" + session_->responseId().value_or("") +
                           "\n" + joined(session_->recalledMemoryIds());
      rows.push_back({.key = "dorod3o-report", .content = report, .build = [this] { return reportRow(); }});
      std::string asked = on;
      // Every question and answer goes in, so a new interview entry rebuilds the panel with the
      // whole list.
      for (const Dorod3oInterview& interview : session_->interviews()) {
        asked += interview.question + "\n" + described(answerLines(interview.answer));
      }
      rows.push_back({.key = "dorod3o-interview", .content = asked, .build = [this] { return interviewRow(); }});
      rows.push_back({.key = "dorod3o-another", .content = "another", .build = [this] { return anotherRow(); }});
      break;
  }
  // The Brain and connection panels come after the switch and so appear in every phase until the
  // session ends.
  std::string brain = on;
  if (session_->brainAnswer()) brain += described(answerLines(*session_->brainAnswer()));
  rows.push_back({.key = "dorod3o-brain", .content = brain, .build = [this] { return brainRow(); }});
  std::string connection = on;
  // Without a status only the enabled line remains; the first status that arrives changes the
  // content and replaces the hint with the details.
  if (const std::optional<Dorod3oStatus>& status = session_->status()) {
    connection += status->provider() + "\n" + status->modelVersion() + "\n" + status->storageBackend() + "\n" +
                  joined(status->capabilities());
  }
  rows.push_back({.key = "dorod3o-connection", .content = connection, .build = [this] { return connectionRow(); }});
  return rows;
}

std::unique_ptr<Gtk::Widget> Dorod3oPage::endedRow() {
  Panel ended = panel(*this, "dorod3o-ended", "");
  ended.body->pack_start(
      keyedText(*this, "Sign in and reopen Science Center to use the Dorod 3O Brain.", "dorod3o-sign-in"),
      Gtk::PACK_SHRINK);
  // Rows are built long after the page's own show_all_children(), so each builder must show its
  // widgets itself.
  ended.card->show_all();
  // The card is a member of a local struct, which a return does not move by itself, and a
  // unique_ptr cannot be copied, so std::move is needed here and in the other panel builders.
  return std::move(ended.card);
}

std::unique_ptr<Gtk::Widget> Dorod3oPage::introRow() {
  Panel intro = panel(*this, "dorod3o-intro", "Explore a microscopic world");
  intro.body->pack_start(
      universityText(*this, "Choose an entity, enter its modeled environment, and explore what happens."),
      Gtk::PACK_SHRINK);
  intro.body->pack_start(universityText(*this, "AI-generated hypotheses; not laboratory or clinical evidence."),
                         Gtk::PACK_SHRINK);
  intro.card->show_all();
  return std::move(intro.card);
}

std::unique_ptr<Gtk::Widget> Dorod3oPage::updateRow() {
  Panel update = panel(*this, "dorod3o-update", "Brain update");
  update.body->pack_start(keyedText(*this, session_->message().value_or(""), "dorod3o-error"), Gtk::PACK_SHRINK);
  update.card->show_all();
  return std::move(update.card);
}

std::unique_ptr<Gtk::Widget> Dorod3oPage::busyRow() {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  ui::setKey(*column, "dorod3o-busy");
  auto* bar = Gtk::make_managed<WorkingBar>();
  ui::setKey(*bar, "dorod3o-progress");
  column->pack_start(*bar, Gtk::PACK_SHRINK);
  // Always enabled: it is the way out of a request that hangs.
  Gtk::Button& cancel = universityButton("Cancel request", "dorod3o-cancel", "diro-outlined", [this] { cancelRequest(); });
  cancel.set_halign(Gtk::ALIGN_START);
  column->pack_start(cancel, Gtk::PACK_SHRINK);
  column->show_all();
  // A plain local is moved out by the return itself and converts to a pointer to Gtk::Widget, so
  // no std::move is needed.
  return column;
}

// Builds the controls from the page's fields and writes each change straight back to them, so
// scenario() sees the latest choices. Each control gets its value before its signal is connected;
// otherwise building the row would count as a user's choice, with its sound and its handler.
std::unique_ptr<Gtk::Widget> Dorod3oPage::setupRow() {
  const bool on = enabled();
  Panel setup = panel(*this, "dorod3o-setup", "Set up an experience");
  Gtk::Box& body = *setup.body;

  auto choice = [&](const std::string& key, const std::string& title, const std::vector<std::string>& items,
                    const std::string& current, std::function<void(std::string)> chosen) {
    body.pack_start(universityText(*this, title, ui::TextStyle{.weight = 600}), Gtk::PACK_SHRINK);
    auto* box = Gtk::make_managed<Gtk::ComboBoxText>();
    ui::setKey(*box, key);
    for (const std::string& item : items) box->append(item);
    // The position is found by comparing text. A current value that is not in the list leaves the
    // drop-down with nothing selected, while the page's field keeps its value.
    for (std::size_t index = 0; index < items.size(); ++index) {
      if (items[index] == current) box->set_active(static_cast<int>(index));
    }
    box->set_sensitive(on);
    auto changed = sound::DiroOsSoundControls::selection<std::string>(
        *box, [chosen = std::move(chosen)](std::optional<std::string> value) {
          if (value) chosen(*value);
        });
    // The signal also comes when no item is active; the text is then empty and is not passed on,
    // so a field is never overwritten with an empty choice.
    box->signal_changed().connect([box, changed] {
      const Glib::ustring text = box->get_active_text();
      if (!text.empty()) changed(std::string(text));
    });
    body.pack_start(*box, Gtk::PACK_SHRINK);
  };
  // Goes through chooseGroup() and not a plain assignment, because a new group also needs a new
  // entity and a new list in the drop-down below.
  choice("dorod3o-group", "Entity group", {kBeneficial, kHarmful}, beneficial_ ? kBeneficial : kHarmful,
         [this](const std::string& group) { chooseGroup(group == kBeneficial); });
  choice("dorod3o-entity", "Entity", beneficial_ ? beneficialEntities() : harmfulEntities(), entity_,
         [this](const std::string& entity) { entity_ = entity; });
  choice("dorod3o-environment", "Environment", environments(), environment_,
         [this](const std::string& environment) { environment_ = environment; });

  // Continuous sliders: the value is kept with all its decimals; only the label rounds it.
  auto slider = [&](const std::string& key, double lower, double upper, double& value,
                    std::string (*label)(double)) {
    Gtk::Label& shown = keyedText(*this, label(value), key + "-label");
    body.pack_start(shown, Gtk::PACK_SHRINK);
    // Arrow keys move by 0.1 and page steps by 1. The same steps serve all three sliders, so a
    // change here affects temperature, pH and frequency together.
    auto* scale = Gtk::make_managed<Gtk::Scale>(Gtk::Adjustment::create(value, lower, upper, 0.1, 1),
                                                Gtk::ORIENTATION_HORIZONTAL);
    ui::setKey(*scale, key);
    scale->set_draw_value(false);
    // A value of -1 turns off GTK's own rounding of the slider's value. GTK's number is hidden as
    // well, because the label above the slider shows the value with its unit.
    scale->set_round_digits(-1);
    scale->set_sensitive(on);
    // `value` refers to a field of the page, which outlives the row, and `shown` to a label in the
    // same card as the slider. Passing a local variable as `value` would leave this handler with a
    // dangling reference.
    auto moved = sound::DiroOsSoundControls::slider(*scale, [&value, &shown, label](double now) {
      value = now;
      shown.set_text(label(now));
    });
    scale->signal_value_changed().connect([scale, moved] { moved(scale->get_value()); });
    body.pack_start(*scale, Gtk::PACK_SHRINK);
  };
  // The bounds set what the user can choose: 25 to 45 for temperature, 2 to 10 for pH and 1 to 120
  // for frequency. The fields' starting values should lie inside them.
  slider("dorod3o-temperature", 25, 45, temperature_, temperatureLabel);
  slider("dorod3o-ph", 2, 10, ph_, phLabel);
  slider("dorod3o-frequency", 1, 120, frequency_, frequencyLabel);

  // A switch row: its title and subtitle beside the switch.
  auto* qrRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* qrWords = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  qrWords->pack_start(universityText(*this, "QR deep-analysis mode", ui::TextStyle{.weight = 600}), Gtk::PACK_SHRINK);
  qrWords->pack_start(universityText(*this, "Explore additional stimulus-response questions."), Gtk::PACK_SHRINK);
  qrRow->pack_start(*qrWords, Gtk::PACK_EXPAND_WIDGET);
  auto* qr = Gtk::make_managed<Gtk::Switch>();
  ui::setKey(*qr, "dorod3o-qr");
  qr->set_active(qrMode_);
  qr->set_valign(Gtk::ALIGN_CENTER);
  qr->set_sensitive(on);
  auto toggled = sound::DiroOsSoundControls::toggle(*qr, [this](bool value) { qrMode_ = value; });
  // Listens to the property itself, so a click, a drag and a key press all arrive here in the same
  // way.
  qr->property_active().signal_changed().connect([qr, toggled] { toggled(qr->get_active()); });
  qrRow->pack_end(*qr, Gtk::PACK_SHRINK);
  body.pack_start(*qrRow, Gtk::PACK_SHRINK);

  auto* consent = Gtk::make_managed<Gtk::CheckButton>();
  ui::setKey(*consent, "dorod3o-consent");
  auto* consentWords = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  consentWords->pack_start(
      universityText(*this, "Contribute this run to the Dorod 3O Brain", ui::TextStyle{.weight = 600}), Gtk::PACK_SHRINK);
  consentWords->pack_start(universityText(*this,
                                          "The service generates an experience and stores it in Firebase for later "
                                          "recall. Ratings label records; they do not discard them."),
                           Gtk::PACK_SHRINK);
  // The words are the button's child, so pressing the text toggles the consent just as the box
  // does.
  consent->add(*consentWords);
  consent->set_active(contribute_);
  consent->set_sensitive(on);
  // Unlike the QR switch, this one refreshes: the consent is part of the row's content, and the
  // rebuilt row enables or disables the run button.
  auto agreed = sound::DiroOsSoundControls::toggle(*consent, [this](bool value) {
    contribute_ = value;
    refresh();
  });
  consent->signal_toggled().connect([consent, agreed] { agreed(consent->get_active()); });
  body.pack_start(*consent, Gtk::PACK_SHRINK);

  Gtk::Button& enter = universityButton("Enter Dorod 3O", "dorod3o-run", "diro-filled", [this] { startRun(); });
  enter.set_image(*Gtk::make_managed<Gtk::Image>("applications-science-symbolic", Gtk::ICON_SIZE_BUTTON));
  enter.set_always_show_image(true);
  // The same two conditions are tested again in startRun(), so the handler does not depend on the
  // button's state being up to date.
  enter.set_sensitive(on && contribute_);
  body.pack_start(enter, Gtk::PACK_SHRINK);

  setup.card->show_all();
  // A wheel turn over a slider or a drop-down scrolls the page instead of changing the setup.
  ui::letWheelScrollPast(*setup.card);
  return std::move(setup.card);
}

std::unique_ptr<Gtk::Widget> Dorod3oPage::chamberRow() {
  Panel chamber = panel(*this, "dorod3o-chamber", "Dorod 3O chamber");
  Gtk::Box& body = *chamber.body;
  // Only the drawing now shown is forgotten when it goes; a newer one may have taken its place.
  auto* drawing = Gtk::make_managed<Dorod3oChamberDrawing>([this] { return motion_.value(); },
                                                           [this](const Dorod3oChamberDrawing* gone) {
                                                             if (chamber_ == gone) chamber_ = nullptr;
                                                           });
  ui::setKey(*drawing, "dorod3o-chamber-drawing");
  // From here the motion's callback redraws this drawing. It is set during the build, so an older
  // drawing destroyed later finds another address here and leaves it alone.
  chamber_ = drawing;
  body.pack_start(*drawing, Gtk::PACK_SHRINK);

  const std::optional<Dorod3oExperience>& experience = session_->experience();
  // While a request runs the caption speaks of the service; afterwards it names the entity and
  // environment from the page's fields.
  const std::string caption =
      session_->busy() ? "Contacting the Dorod 3O Brain\u2026" : entity_ + " \u00b7 " + environment_;
  body.pack_start(keyedText(*this, caption, "dorod3o-chamber-caption"), Gtk::PACK_SHRINK);
  // An earlier experience may still be held while a new run is under way; the busy test keeps its
  // events out of the chamber until the request is over.
  if (!session_->busy() && experience) {
    const std::vector<Dorod3oEvent>& events = experience->events();
    // Limits the count to the events there are, so the index below stays in range. With 5 of 8
    // shown, the bar stands at 0.625 and the loop lists indexes 4, 3 and 2; with none shown it
    // lists nothing.
    const int shown = std::min<int>(revealedSteps_, static_cast<int>(events.size()));
    auto* reveal = Gtk::make_managed<Gtk::ProgressBar>();
    ui::setKey(*reveal, "dorod3o-reveal");
    // An empty list would divide zero by zero, so it is given a fraction of 0.
    reveal->set_fraction(events.empty() ? 0 : static_cast<double>(shown) / static_cast<double>(events.size()));
    body.pack_start(*reveal, Gtk::PACK_SHRINK);
    // The newest first, three at most.
    for (int index = shown - 1; index >= 0 && index >= shown - 3; --index) {
      const Dorod3oEvent& event = events[static_cast<std::size_t>(index)];
      auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      ui::setKey(*lines, "dorod3o-event-" + std::to_string(event.step()));
      lines->pack_start(universityText(*this, std::to_string(event.step()) + ". " + event.signal(),
                                       ui::TextStyle{.weight = 600}),
                        Gtk::PACK_SHRINK);
      lines->pack_start(universityText(*this, event.action() + ". " + event.effect()), Gtk::PACK_SHRINK);
      body.pack_start(*lines, Gtk::PACK_SHRINK);
    }
    // Not gated by `enabled`: the report is already here.
    Gtk::Button& report = universityButton("Show report", "dorod3o-show-report", "diro-outlined", [this] { showReport(); });
    report.set_halign(Gtk::ALIGN_START);
    body.pack_start(report, Gtk::PACK_SHRINK);
  }
  chamber.card->show_all();
  return std::move(chamber.card);
}

std::unique_ptr<Gtk::Widget> Dorod3oPage::reportRow() {
  const bool on = enabled();
  // Needs an experience to be present; describeRows() adds this row only after checking that.
  const Dorod3oExperience& experience = *session_->experience();
  Panel report = panel(*this, "dorod3o-report", "Experience report");
  Gtk::Box& body = *report.body;
  body.pack_start(keyedText(*this, experience.report(), "dorod3o-report-text"), Gtk::PACK_SHRINK);
  // The energy and stability shown are those of the last event, the point the modelled run ends
  // on.
  const Dorod3oEvent& last = experience.events().back();
  body.pack_start(keyedText(*this,
                            "Modeled energy: " + rounded(last.energy(), 0) + "% \u00b7 stability: " +
                                rounded(last.stability(), 0) + "%",
                            "dorod3o-energy"),
                  Gtk::PACK_SHRINK);
  for (const std::string& question : experience.researchQuestions()) {
    body.pack_start(universityText(*this, "Research question: " + question), Gtk::PACK_SHRINK);
  }
  body.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  // Both outcomes use the same key, so the save state is found in one place whichever text it
  // shows. The retry button exists only while the save is unverified, and a successful check
  // changes this row's content.
  if (session_->saveVerified()) {
    body.pack_start(keyedText(*this, "Saved experience verified", "dorod3o-save-state"), Gtk::PACK_SHRINK);
  } else {
    body.pack_start(keyedText(*this, "Save not verified", "dorod3o-save-state"), Gtk::PACK_SHRINK);
    Gtk::Button& retry = universityButton("Retry save verification", "dorod3o-verify-save", "diro-outlined", [this] {
      spawnOperation(session_->verifySave(), "Verifying the Dorod 3O save");
    });
    retry.set_halign(Gtk::ALIGN_START);
    retry.set_sensitive(on);
    body.pack_start(retry, Gtk::PACK_SHRINK);
  }
  // A missing response id gets a sentence of its own, so the reader can tell an unconfirmed
  // history from a recorded one.
  std::vector<std::string> lines{"Experience: " + experience.id(),
                                 session_->responseId() ? "Response recorded: " + *session_->responseId()
                                                        : "Full response history has not been confirmed by this server."};
  if (session_->duplicate()) lines.push_back("The Brain reused an existing experience.");
  lines.push_back("Recalled memories: " + joined(session_->recalledMemoryIds(), "None"));
  lines.push_back("Source: " + experience.source().provider + " \u00b7 " + experience.source().modelVersion);
  lines.push_back("Quality rating: " + experience.userSignal());
  lines.push_back("Validation: " + experience.validationStatus());
  lines.push_back(std::string("Training eligibility: ") + (experience.trainingEligible() ? "Eligible" : "Not eligible"));
  for (const std::string& line : lines) body.pack_start(universityText(*this, line), Gtk::PACK_SHRINK);

  auto* ratings = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // The first string is the button's label; the second is what rate() receives and also ends the
  // key, as in "dorod3o-useful". The handler keeps its own std::string copy, since it runs after
  // the loop is over.
  for (const auto& [label, signal] : {std::pair{"Questionable", "questionable"}, std::pair{"Useful", "useful"}}) {
    Gtk::Button& button =
        universityButton(label, std::string("dorod3o-") + signal, "diro-outlined", [this, signal = std::string(signal)] {
          spawnOperation(session_->rate(signal), "Rating a Dorod 3O experience");
        });
    button.set_sensitive(on);
    ratings->pack_start(button, Gtk::PACK_SHRINK);
  }
  body.pack_start(*ratings, Gtk::PACK_SHRINK);
  report.card->show_all();
  return std::move(report.card);
}

std::unique_ptr<Gtk::Widget> Dorod3oPage::interviewRow() {
  const bool on = enabled();
  Panel interview = panel(*this, "dorod3o-interview", "Interview this experience");
  Gtk::Box& body = *interview.body;
  int index = 0;
  for (const Dorod3oInterview& asked : session_->interviews()) {
    body.pack_start(universityText(*this, asked.question, ui::TextStyle{.size = 15, .weight = 600}), Gtk::PACK_SHRINK);
    // Answers are numbered from 0 in the order asked, so an entry keeps its key when later ones
    // are added after it.
    addAnswer(*this, body, asked.answer, "dorod3o-interview-answer-" + std::to_string(index++));
    body.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  }
  body.pack_start(questionField(interviewText_, "dorod3o-interview-question", "Ask about this experience", on),
                  Gtk::PACK_SHRINK);
  Gtk::Button& send = universityButton("Ask about this run", "dorod3o-interview-send", "diro-filled", [this] {
    // The ticket is taken at the press and travels with the coroutine, which tests it after the
    // answer to learn whether the page still exists.
    lifetime_.spawn(askAboutRun(lifetime_.ticket()), "Asking about a Dorod 3O experience");
  });
  send.set_halign(Gtk::ALIGN_START);
  send.set_sensitive(on);
  body.pack_start(send, Gtk::PACK_SHRINK);
  interview.card->show_all();
  return std::move(interview.card);
}

std::unique_ptr<Gtk::Widget> Dorod3oPage::anotherRow() {
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  ui::setKey(*row, "dorod3o-another");
  // Not tied to enabled(), so it can be pressed while a request runs. setUpAnother() changes the
  // phase and stops the reveal but does not cancel the request; that is left to the cancel button.
  Gtk::Button& another =
      universityButton("Set up another experience", "dorod3o-set-up-another", "diro-outlined", [this] { setUpAnother(); });
  row->pack_start(another, Gtk::PACK_SHRINK);
  row->show_all();
  return row;
}

std::unique_ptr<Gtk::Widget> Dorod3oPage::brainRow() {
  const bool on = enabled();
  Panel brain = panel(*this, "dorod3o-brain", "Ask the accumulated Brain");
  Gtk::Box& body = *brain.body;
  body.pack_start(universityText(*this,
                                 "Recall earlier experiences for this entity and environment. Questions are sent to "
                                 "the Brain service."),
                  Gtk::PACK_SHRINK);
  body.pack_start(questionField(brainText_, "dorod3o-brain-question", "Ask the Brain", on), Gtk::PACK_SHRINK);
  Gtk::Button& send = universityButton("Ask the Brain", "dorod3o-brain-send", "diro-filled", [this] {
    // The button passes no question or scenario: askBrain() reads both from the page when it
    // starts, so it uses what is there at the press and not at the time this row was built.
    lifetime_.spawn(askBrain(lifetime_.ticket()), "Asking the Dorod 3O Brain");
  });
  send.set_halign(Gtk::ALIGN_START);
  send.set_sensitive(on);
  body.pack_start(send, Gtk::PACK_SHRINK);
  // Only the latest answer is shown, below the field; unlike the interview, no list of earlier
  // questions is kept here.
  if (session_->brainAnswer()) addAnswer(*this, body, *session_->brainAnswer(), "dorod3o-brain-answer");
  brain.card->show_all();
  return std::move(brain.card);
}

std::unique_ptr<Gtk::Widget> Dorod3oPage::connectionRow() {
  const bool on = enabled();
  Panel connection = panel(*this, "dorod3o-connection", "Brain connection");
  Gtk::Box& body = *connection.body;
  // Before a status has been loaded the panel shows a hint instead. The check button is added in
  // both cases, so the details can be loaded again later.
  if (const std::optional<Dorod3oStatus>& status = session_->status()) {
    std::vector<std::string> lines{"Provider: " + status->provider(), "Model: " + status->modelVersion(),
                                   "Memory storage: " + status->storageBackend(),
                                   "Capabilities: " + joined(status->capabilities())};
    if (!status->keepsResponseHistory()) lines.push_back("Full response history requires the matching backend update.");
    for (const std::string& line : lines) body.pack_start(universityText(*this, line), Gtk::PACK_SHRINK);
  } else {
    body.pack_start(universityText(*this, "Check the existing service for its current model and memory storage."),
                    Gtk::PACK_SHRINK);
  }
  Gtk::Button& check = universityButton("Check Brain connection", "dorod3o-check-brain", "diro-outlined", [this] {
    // Needs nothing from the page afterwards, so it goes through spawnOperation() without a
    // ticket; the session holds the status that the next build of this row reads.
    spawnOperation(session_->loadStatus(), "Checking the Dorod 3O Brain");
  });
  check.set_halign(Gtk::ALIGN_START);
  check.set_sensitive(on);
  body.pack_start(check, Gtk::PACK_SHRINK);
  connection.card->show_all();
  return std::move(connection.card);
}

}  // namespace diro::university
