/*
 * Edits one note in a dialog and hands the text back to the coroutine that opened it. show() puts
 * the dialog on a route and waits for the route's result; the buttons end it through close(), with
 * the text for Save and with nothing for the others. build() draws one of two faces, the editor or
 * the account notice, and the auth listener calls it again when the owner changes under an open
 * dialog.
 */
#include "private_note_dialog.h"

#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_tree.h>

namespace diro::study::pages {

platform::Task<std::optional<std::string>> PrivateNoteDialog::show(const Gtk::Widget& context, Inputs inputs) {
  ui::RouteResult result =
      ui::showDialog(context, std::make_unique<PrivateNoteDialog>(std::move(inputs)), {.key = "dizododav-note"});
  // A route closed without a value arrives here as nothing, while a saved empty note arrives as an
  // empty string, so the caller can tell Cancel from a cleared note.
  std::optional<std::string> text = co_await result.as<std::string>();
  co_return text;
}

PrivateNoteDialog::PrivateNoteDialog(Inputs inputs) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), inputs_(std::move(inputs)) {
  set_border_width(20);
  controller_.setText(inputs_.note);
  if (inputs_.authController) {
    account_ = inputs_.authController->listen([this] {
      // Repeated notices for the same owner must not rebuild the dialog, as that would replace the
      // field being typed in. Without a provider there is nothing to do: build() has shown the
      // account notice from the start.
      if (accountChanged_ || !inputs_.ownerIdProvider || inputs_.ownerIdProvider() == inputs_.ownerId) return;
      controller_.setText("");
      // Set before build(), which picks its face by it. It stays set even if the first owner signs
      // in again, as the typed text is gone by then.
      accountChanged_ = true;
      build();
    });
  }
  activity_ = parts::reportActivity(*this, inputs_.interaction);
  build();
}

bool PrivateNoteDialog::accountChanged() const {
  return accountChanged_ || !inputs_.ownerIdProvider || inputs_.ownerIdProvider() != inputs_.ownerId;
}

void PrivateNoteDialog::build() {
  ui::removeAndDestroyChildren(*this);
  field_.reset();
  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  actions->set_halign(Gtk::ALIGN_END);
  if (accountChanged()) {
    ui::setKey(*this, "dizododav-note-account-changed");
    pack_start(ui::wrappingLabel("Account changed", "diro-headline-small"), Gtk::PACK_SHRINK);
    pack_start(ui::wrappingLabel("Open this passage again to write a note for your current account."), Gtk::PACK_SHRINK);
    Gtk::Button& closeButton = parts::button("Close", "dizododav-note-close", "diro-text");
    closeButton.signal_clicked().connect([this] { close(std::nullopt); });
    actions->pack_start(closeButton, Gtk::PACK_SHRINK);
  } else {
    ui::setKey(*this, "dizododav-note-writing");
    pack_start(ui::wrappingLabel("Ideas / private notes", "diro-headline-small"), Gtk::PACK_SHRINK);
    field_ = std::make_unique<ui::MultilineTextField>(
        controller_, ui::TextFieldOptions{.key = "dizododav-note-field",
                                          .hint = "Keep a thought for this passage…",
                                          .maxLength = kNoteLimit,
                                          .keyboardType = ui::KeyboardType{ui::KeyboardKind::multiline},
                                          .onChanged = [this](const std::string&) {
                                            if (inputs_.interaction) inputs_.interaction();
                                          },
                                          .minLines = 4,
                                          .maxLines = 8});
    field_->set_size_request(320, -1);
    pack_start(*field_, Gtk::PACK_SHRINK);
    Gtk::Button& cancel = parts::button("Cancel", "dizododav-note-cancel", "diro-text");
    cancel.signal_clicked().connect([this] { close(std::nullopt); });
    Gtk::Button& save = parts::button("Save", "dizododav-note-save", "diro-filled");
    save.signal_clicked().connect([this] { close(controller_.text()); });
    actions->pack_start(cancel, Gtk::PACK_SHRINK);
    actions->pack_start(save, Gtk::PACK_SHRINK);
  }
  pack_start(*actions, Gtk::PACK_SHRINK);
  show_all();
}

void PrivateNoteDialog::close(std::optional<std::string> result) {
  // Dropping the subscription first keeps a late account change from rebuilding the dialog while
  // its route closes.
  account_ = {};
  if (ui::Route* route = ui::Route::maybeOf(*this)) {
    if (result) {
      route->close(*result);
    } else {
      route->close();
    }
  }
}

}  // namespace diro::study::pages
