/*
 * Builds a form for a calendar message, with an appointment name and time added when a slot is
 * given, and returns what was typed as the result of the route. The constructor lays out the
 * fields, wraps them in an alert dialog and then listens to the collaboration. Each change there
 * runs onModelChanged, which switches the send button and wipes the form once the collaboration is
 * no longer current. A press on the send button runs send, which checks the texts and closes the
 * route with a JSON map; delivering the request is left to whoever called show.
 */
#include "calendar_request_dialog.h"

#include "collaboration_parts.h"

#include <diro/platform/text_helpers.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

namespace diro::messenger {
namespace {

constexpr const char* kIncomplete = "Enter a message and appointment name.";
constexpr const char* kSignedOut = "Sign in again to send a calendar request.";

}  // namespace

CalendarRequestDialog::CalendarRequestDialog(std::shared_ptr<DiroSocialCollaboration> collaboration,
                                             std::optional<int> slot)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), collaboration_(std::move(collaboration)), slot_(slot) {
  auto fields = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  // The slot decides the form: without one, title_ and time_ have no field on screen and just the
  // message can be typed.
  if (slot_) {
    fields->pack_start(*Gtk::make_managed<ui::TextField>(
                           title_, ui::TextFieldOptions{.key = "friend-calendar-dialog-title", .label = "Appointment",
                                                        .textInputAction = ui::TextInputAction::next}),
                       Gtk::PACK_SHRINK);
    fields->pack_start(*Gtk::make_managed<ui::TextField>(
                           time_, ui::TextFieldOptions{.key = "friend-calendar-dialog-time", .label = "Time",
                                                       .textInputAction = ui::TextInputAction::next}),
                       Gtk::PACK_SHRINK);
  }
  fields->pack_start(*Gtk::make_managed<ui::MultilineTextField>(
                         message_, ui::TextFieldOptions{.key = "friend-calendar-dialog-message",
                                                        .label = "Message",
                                                        .keyboardType = ui::KeyboardType{ui::KeyboardKind::multiline},
                                                        .minLines = 1,
                                                        .maxLines = 3}),
                     Gtk::PACK_SHRINK);
  if (slot_) {
    fields->pack_start(collaborationText("Your friend can approve or decline in their Calendar. The appointment is "
                                         "added only after they approve.",
                                         "diro-body-medium"),
                       Gtk::PACK_SHRINK);
  }
  errorLine_ = &collaborationError("", "friend-calendar-dialog-error");
  // Keeps a show_all from an enclosing widget from revealing the empty line; showError decides
  // whether it is visible.
  errorLine_->set_no_show_all(true);
  fields->pack_start(*errorLine_, Gtk::PACK_SHRINK);

  ui::AlertDialog alert;
  // Slots count from zero but are shown from one, so slot 0 reads "Request appointment 1".
  alert.title = slot_ ? "Request appointment " + std::to_string(*slot_ + 1) : "Leave a calendar message";
  alert.content = std::move(fields);
  alert.scrollable = true;
  alert.actions.push_back({.label = "Cancel", .key = "friend-calendar-dialog-cancel"});
  alert.actions.push_back({.label = slot_ ? "Send request" : "Send message",
                           .key = "friend-calendar-dialog-send",
                           .filled = true,
                           .onPressed = [this](Gtk::Button& button) { send(button); }});
  std::unique_ptr<Gtk::Widget> dialog = ui::buildAlertDialog(std::move(alert));
  // The alert makes its own buttons from the descriptions above, so the send button has to be
  // found again by its key. The cast yields null when no such button turns up, which is why
  // onModelChanged tests the pointer.
  sendButton_ = dynamic_cast<Gtk::Button*>(ui::findByKey(*dialog, "friend-calendar-dialog-send", ui::Reach::all));
  pack_start(*Gtk::manage(dialog.release()), Gtk::PACK_EXPAND_WIDGET);
  modelListener_ = collaboration_->listen([this] { onModelChanged(); });
  // Run once by hand, because the collaboration may have stopped being current before the listener
  // existed. It must come after errorLine_ and sendButton_ are set, since it uses both.
  onModelChanged();
}

ui::RouteResult CalendarRequestDialog::show(const Gtk::Widget& context,
                                            std::shared_ptr<DiroSocialCollaboration> collaboration,
                                            std::optional<int> slot) {
  return ui::showDialog(context, std::make_unique<CalendarRequestDialog>(std::move(collaboration), slot),
                        {.key = "friend-calendar-dialog"});
}

void CalendarRequestDialog::onModelChanged() {
  const bool current = collaboration_->isCurrent();
  if (sendButton_) sendButton_->set_sensitive(current);
  // While the collaboration is current the typed texts stay untouched.
  if (current) return;
  title_.clear();
  time_.clear();
  message_.clear();
  error_ = kSignedOut;
  showError();
}

void CalendarRequestDialog::showError() {
  errorLine_->set_text(error_.value_or(""));
  errorLine_->set_visible(error_.has_value());
}

void CalendarRequestDialog::send(Gtk::Button& button) {
  if (!collaboration_->isCurrent()) return;
  // The name is required just for a slot. The time is not checked, so a request can carry a blank
  // one.
  if (platform::diroIsBlank(message_.text()) || (slot_ && platform::diroIsBlank(title_.text()))) {
    error_ = kIncomplete;
    showError();
    return;
  }
  // A message without a slot carries an empty appointment and time.
  platform::Json typed{{"title", slot_ ? title_.text() : std::string()},
                       {"time", slot_ ? time_.text() : std::string()},
                       {"message", message_.text()}};
  // The route is looked up from the pressed button; outside a route nothing closes and the typed
  // map is dropped.
  if (ui::Route* route = ui::Route::maybeOf(button)) route->close(std::move(typed));
}

}  // namespace diro::messenger
