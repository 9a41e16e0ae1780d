/*
 * Walks the user through three questions, one row at a time, in a list under a program frame.
 * step_ picks the question, next() and back() move it, and each move ends in describe(), which
 * hands the list a new set of rows. The text fields work on name_ and templeName_, held by the
 * page rather than by the row, so a row can be replaced without losing what was typed. The last
 * step only sets a status; nothing here writes the answers anywhere.
 */
#include <diro/programs/pages/native_tutorial_page.h>

#include "program_controls.h"
#include "program_frame.h"
#include "program_list.h"
#include "program_views.h"

#include <diro/platform/text_helpers.h>
#include <diro/ui/focus.h>

#include <array>

namespace diro::programs {
namespace {

constexpr const char* kTutorialIcon = "applications-science-symbolic";

struct Step {
  const char* prompt;
  const char* label;
  const char* fieldKey;
  const char* button;
  const char* buttonKey;
};
// Indexed by step_, which next() raises only below 2 and back() lowers only above 0. A fourth
// entry would also need the comparisons with 2 in step() and next() and the "of 3" in the title
// changed.
constexpr std::array<Step, 3> kSteps{{
    {"Hi! I'm the WORD! I am living and breathing. What's your name?", "Your name", "tutorial-name", "Continue",
     "tutorial-next-name"},
    {"What would you like your new name to be?", "Your new name", "tutorial-new-name", "Continue",
     "tutorial-next-new-name"},
    {"What would you like to call your new temple?", "Your temple name", "tutorial-temple", "Save Personalization",
     "tutorial-save"},
}};

}  // namespace

DiroNativeTutorialPage::DiroNativeTutorialPage(std::function<void()> onBack, std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), onBack_(std::move(onBack)) {
  // describe() reads both frame_ and list_, so it can run only after this call. Back goes through
  // the page's own back(), while home is passed straight on.
  frame_ = programFrameOverList(*this, "tutorial-list", list_,
                                {.programId = "tutorial",
                                 .title = "Tutorial",
                                 .subtitle = "Name → new name → temple",
                                 .icon = kTutorialIcon,
                                 .onBack = [this] { back(); },
                                 .onHome = std::move(onHome)});
  describe();
}

DiroNativeTutorialPage::~DiroNativeTutorialPage() = default;

void DiroNativeTutorialPage::describe() {
  const ProgramLook* look = &frame_->look();
  std::vector<ui::DescribedRow> rows;
  rows.push_back(adapterBoundaryRow(*look, "tutorial-adapter-boundary", "Preference writer boundary",
                                    "The original three personalization steps are preserved. Only a connected "
                                    "writer may save name, templeName, and tutorialComplete before returning home."));
  addStatusRow(rows, *look, status_, "tutorial-status");
  // The key alone tells the list that the question changed: step_ 0 gives "tutorial-step-1" and
  // step_ 1 gives "tutorial-step-2". When a blank answer is refused the key stays the same, so the
  // row keeps its field.
  const std::string key = "tutorial-step-" + std::to_string(step_ + 1);
  rows.push_back({.key = key, .build = [this] { return step(); }});
  list_->setRows(std::move(rows));
}

std::unique_ptr<Gtk::Widget> DiroNativeTutorialPage::step() {
  const ProgramLook& look = frame_->look();
  // Steps 0 and 1 share name_ and step 2 uses templeName_, so the second question opens with the
  // first answer still in its field.
  const Step& shown = kSteps[static_cast<std::size_t>(step_)];
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  std::unique_ptr<Gtk::Label> prompt = programLabel(look, shown.prompt, {.size = 17, .weight = 600, .colour = look.ink});
  prompt->set_justify(Gtk::JUSTIFY_CENTER);
  prompt->set_xalign(0.5);
  ui::setKey(*prompt, "tutorial-prompt");
  column->pack_start(*Gtk::manage(prompt.release()), Gtk::PACK_SHRINK);
  // The keyboard's action goes on like the button, without its sound.
  column->pack_start(*Gtk::manage(programTextField(step_ < 2 ? name_ : templeName_,
                                                   {.key = shown.fieldKey,
                                                    .label = shown.label,
                                                    .textInputAction = ui::TextInputAction::done,
                                                    .onSubmitted = [this](const std::string&) { next(); }})
                                      .release()),
                     Gtk::PACK_SHRINK);
  column->pack_start(*Gtk::manage(primaryButton(look, {.key = shown.buttonKey, .label = shown.button,
                                                       .action = [this] { next(); }})
                                      .release()),
                     Gtk::PACK_SHRINK);
  column->show_all();
  const std::string number = std::to_string(step_ + 1);
  return section(look, {.title = "Step " + number + " of 3", .key = "tutorial-step-" + number}, std::move(column));
}

void DiroNativeTutorialPage::next() {
  if (auto* focus = ui::FocusManager::maybeOf(*this)) focus->unfocus();
  if (step_ < 2) {
    // A name of spaces alone trims to nothing and counts as missing, so step_ stays put. With
    // "Ann" at step_ 0 the status is cleared and step_ becomes 1.
    if (platform::diroTrimmedText(name_.text()).empty()) {
      status_ = kNameRequired;
    } else {
      status_.reset();
      ++step_;
    }
  } else {
    // Both outcomes leave step_ at 2, so the last question stays on show and only the status row
    // tells them apart.
    status_ = platform::diroTrimmedText(templeName_.text()).empty() ? kTempleRequired : kNothingSaved;
  }
  describe();
}

void DiroNativeTutorialPage::back() {
  if (auto* focus = ui::FocusManager::maybeOf(*this)) focus->unfocus();
  // From the first question back leaves the page through onBack_; from a later one it only lowers
  // step_, so step_ 2 returns to the second name question.
  if (step_ == 0) {
    onBack_();
    return;
  }
  --step_;
  describe();
}

}  // namespace diro::programs
