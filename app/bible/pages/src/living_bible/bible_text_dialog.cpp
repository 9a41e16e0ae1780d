/*
 * Asks for one piece of text in an alert whose buttons cancel or submit. The submit button and, in
 * a one-line field, the action key both end in submit(), which runs the validator and closes the
 * route with the text only once it is accepted.
 */
#include <diro/bible/pages/living_bible/bible_text_dialog.h>

#include <diro/ui/dialog.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

namespace diro::bible {

BibleTextDialog::BibleTextDialog(BibleTextDialogOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), options_(std::move(options)) {
  text_.setText(options_.initialText);
  ui::TextFieldOptions field{.key = options_.fieldKey, .hint = options_.hint, .maxLength = options_.maxLength,
                             .autofocus = true};
  if (options_.maxLines <= 1) {
    // Only a one-line field submits with the keyboard's action key.
    field.textInputAction = ui::TextInputAction::done;
    field.onSubmitted = [this](const std::string&) { submit(); };
    field_ = std::make_unique<ui::TextField>(text_, std::move(field));
  } else {
    // Equal limits fix the height: with maxLines 4 the field is four lines tall even when empty.
    // No onSubmitted is set here, so the dialog's button does the submitting.
    field.minLines = options_.maxLines;
    field.maxLines = options_.maxLines;
    field_ = std::make_unique<ui::MultilineTextField>(text_, std::move(field));
  }
  field_->set_size_request(280, -1);
  pack_start(*field_, Gtk::PACK_SHRINK);
  show_all();
}

BibleTextDialog::~BibleTextDialog() = default;

void BibleTextDialog::submit() {
  const std::string text = text_.text();
  if (options_.validator) {
    if (std::optional<std::string> problem = options_.validator(text)) {
      field_->setErrorText(*problem);
      return;
    }
  }
  // Clears the message left by an earlier rejected attempt.
  field_->setErrorText("");
  if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(text);
}

ui::RouteResult showBibleTextDialog(const Gtk::Widget& context, BibleTextDialogOptions options) {
  // These three are copied out first because options is moved into the content below.
  const std::string key = options.fieldKey;
  std::string title = options.title;
  std::string action = options.action;
  auto content = std::make_unique<BibleTextDialog>(std::move(options));
  // Moving the unique_ptr into the alert leaves the object where it is, so the button can hold
  // this plain pointer.
  BibleTextDialog* dialog = content.get();
  ui::AlertDialog alert{
      .title = std::move(title),
      .content = std::move(content),
      .actions = {{.label = "Cancel", .key = key + "-cancel"},
                  {.label = std::move(action),
                   .key = key + "-submit",
                   .filled = true,
                   .onPressed = [dialog](Gtk::Button&) { dialog->submit(); }}}};
  return ui::showAlertDialog(context, std::move(alert), {.key = key + "-dialog"});
}

}  // namespace diro::bible
