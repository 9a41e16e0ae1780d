/*
 * Shows one list holding a boundary note, a status message and a meal request form. Submitting the
 * text field and pressing the button both run createMeal(), which picks a status and describes the
 * rows again. The text lives in request_, outside the rows, so it is still there after each
 * attempt.
 */
#include <diro/programs/pages/native_chef_page.h>

#include "program_controls.h"
#include "program_frame.h"
#include "program_list.h"
#include "program_views.h"

#include <diro/platform/text_helpers.h>
#include <diro/ui/focus.h>

namespace diro::programs {
namespace {

constexpr const char* kChefIcon = "emoji-food-symbolic";
constexpr const char* kRecipeIcon = "accessories-dictionary-symbolic";

}  // namespace

DiroNativeChefPage::DiroNativeChefPage(std::function<void()> onBack, std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  // The call must fill in list_ as well as return the frame, since nothing else sets list_ before
  // describe() uses it. With a single view there are no inner steps to go back through, so onBack
  // goes to the frame unchanged.
  frame_ = programFrameOverList(*this, "chef-list", list_,
                                {.programId = "chef",
                                 .title = "Zidire Dare",
                                 .subtitle = "Corpus retrieval → authenticated JSON meal → durable save",
                                 .icon = kChefIcon,
                                 .onBack = std::move(onBack),
                                 .onHome = std::move(onHome)});
  describe();
}

DiroNativeChefPage::~DiroNativeChefPage() = default;

// Needs both frame_ and list_, so it is the constructor's last step. Call it after each change to
// status_; the list does not watch that field.
void DiroNativeChefPage::describe() {
  const ProgramLook* look = &frame_->look();
  std::vector<ui::DescribedRow> rows;
  rows.push_back(adapterBoundaryRow(*look, "chef-adapter-boundary", "Original Zidire Dare contract",
                                    "The culinary corpus is retrieved first. An authenticated AI adapter may then "
                                    "return the complete structured meal JSON, and a storage adapter may save that "
                                    "exact meal."));
  addStatusRow(rows, *look, status_, "chef-status");
  // The builder captures the page, not the text, and requestSection() reads the current look and
  // request_ when the row is built.
  rows.push_back({.key = "chef-request-section", .build = [this] { return requestSection(); }});
  list_->setRows(std::move(rows));
}

std::unique_ptr<Gtk::Widget> DiroNativeChefPage::requestSection() {
  // A plain reference is enough here, because the look is used only while the widgets are being
  // made. The handlers that stay behind capture just the page.
  const ProgramLook& look = frame_->look();
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  // The field works on request_ itself, which is how createMeal() can read the text without
  // knowing the widget.
  column->pack_start(*Gtk::manage(programMultilineField(request_, {.key = "chef-request",
                                                                   .label = "Describe the meal or experience you want",
                                                                   .textInputAction = ui::TextInputAction::done,
                                                                   .onSubmitted = [this](const std::string&) {
                                                                     createMeal();
                                                                   },
                                                                   .minLines = 3,
                                                                   .maxLines = 6})
                                      .release()),
                     Gtk::PACK_SHRINK);
  column->pack_start(*Gtk::manage(primaryButton(look, {.key = "chef-create-meal",
                                                       .label = "Create Temple Meal",
                                                       .icon = kRecipeIcon,
                                                       .action = [this] { createMeal(); }})
                                      .release()),
                     Gtk::PACK_SHRINK);
  column->show_all();
  return section(look, {.title = "Meal request", .key = "chef-request-section"}, std::move(column));
}

// Trims the text before testing it: a request of three blanks gives kEmptyRequest, while "lentil
// soup" gives kNotConnected. Neither result clears the field.
void DiroNativeChefPage::createMeal() {
  if (auto* focus = ui::FocusManager::maybeOf(*this)) focus->unfocus();
  // The request stays in the field either way: nothing is sent and no meal is kept.
  status_ = platform::diroTrimmedText(request_.text()).empty() ? kEmptyRequest : kNotConnected;
  // Comes after the status is chosen, because the status row is made from status_ at this moment.
  describe();
}

}  // namespace diro::programs
