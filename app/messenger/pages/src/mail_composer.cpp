/*
 * Edits one mail in a form and passes the texts to the mail service, either to send or to save as
 * a draft. The text controllers are filled from an optional draft at construction, and the form is
 * built around them once the widget is anchored. Both buttons lead to submit(), which sets busy_
 * and error_ and lets rebuild() apply them to the widgets. Success closes the route with true,
 * while failure unlocks the form with its texts intact and shows the error.
 */
#include "mail_screens.h"

#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

namespace diro::messenger {
namespace {

// Counterpart of shareReferences(): {"a", "b"} becomes "a, b", which splits back into the same
// two. A reference that itself holds a comma would come back as two.
std::string joined(const std::vector<std::string>& refs) {
  std::string text;
  for (const std::string& ref : refs) text += (text.empty() ? "" : ", ") + ref;
  return text;
}

// The button is managed, so the caller has to pack it into a container, which then owns it.
Gtk::Button& composerButton(const char* label, const char* icon, const char* styleClass, const char* key) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  // GTK may hide button images depending on the desktop settings; this shows the icon regardless.
  button->set_always_show_image(true);
  button->get_style_context()->add_class(styleClass);
  button->set_size_request(-1, 44);
  ui::setKey(*button, key);
  return *button;
}

}  // namespace

DiroMailComposer::DiroMailComposer(DiroMailService service, std::optional<DiroMailboxItem> draft)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), service_(std::move(service)), draft_(std::move(draft)) {
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "diro-mail-composer");
  // Filled before any field exists, so the fields start out with the draft's texts.
  if (draft_) {
    to_.setText(draft_->to);
    subject_.setText(draft_->subject);
    body_.setText(draft_->body);
    shares_.setText(joined(draft_->shareRefs));
  }
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    // Having children serves as the built flag, so nothing else may be packed into this box before
    // build().
    if (get_children().empty()) build();
  });
}

// Splits at commas and line breaks, trims each piece and drops empty ones. "a, b\n\nc" gives "a",
// "b" and "c": the piece between the two line breaks is empty. Order and duplicates are preserved.
std::vector<std::string> DiroMailComposer::shareReferences(const std::string& text) {
  std::vector<std::string> refs;
  std::size_t start = 0;
  // Equality is allowed, so a text ending in a separator yields one last empty piece, which is
  // dropped. It also keeps substr() in range, as a start beyond the size would throw.
  while (start <= text.size()) {
    // Without a further separator the search returns npos. Clamping it to the size ends the loop,
    // whereas npos + 1 would wrap to 0 and start over.
    const std::size_t end = std::min(text.find_first_of(",\n", start), text.size());
    std::string piece(platform::diroTrimSpaceAndMark(std::string_view(text).substr(start, end - start)));
    if (!piece.empty()) refs.push_back(std::move(piece));
    start = end + 1;
  }
  return refs;
}

void DiroMailComposer::build() {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->pack_start(mailAppBar(*this, "Compose DIRO Mail"), Gtk::PACK_SHRINK);
  auto* form = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  form->set_border_width(16);
  // Correction and suggestions are off because an address must stay exactly as typed. The hint
  // borrows the service's domain suffix.
  auto* to = Gtk::make_managed<ui::TextField>(
      to_, ui::TextFieldOptions{.key = "diro-mail-to",
                                .label = "To",
                                .hint = "grace" + service_.mailDomainSuffix(),
                                .textInputAction = ui::TextInputAction::next,
                                .autocorrect = false,
                                .enableSuggestions = false,
                                .unfocusOnTapOutside = true});
  // The length limit is the service's own constant, so the form cannot drift from it.
  auto* subject = Gtk::make_managed<ui::TextField>(
      subject_, ui::TextFieldOptions{.key = "diro-mail-subject",
                                     .label = "Subject",
                                     .maxLength = DiroMailService::kSubjectLimit,
                                     .textInputAction = ui::TextInputAction::next,
                                     .unfocusOnTapOutside = true});
  auto* body = Gtk::make_managed<ui::MultilineTextField>(
      body_, ui::TextFieldOptions{.key = "diro-mail-body",
                                  .label = "Message",
                                  .keyboardType = ui::KeyboardType{ui::KeyboardKind::multiline},
                                  .minLines = 6,
                                  .maxLines = 12,
                                  .unfocusOnTapOutside = true});
  auto* shares = Gtk::make_managed<ui::TextField>(
      shares_, ui::TextFieldOptions{.key = "diro-mail-vesh-share",
                                    .label = "VESH Share link (optional)",
                                    .hint = "Paste a VESH Share reference",
                                    .textInputAction = ui::TextInputAction::done,
                                    .autocorrect = false,
                                    .enableSuggestions = false,
                                    .unfocusOnTapOutside = true});
  auto* shareRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* link = Gtk::make_managed<Gtk::Image>();
  link->set_from_icon_name("insert-link-symbolic", Gtk::ICON_SIZE_BUTTON);
  link->set_valign(Gtk::ALIGN_CENTER);
  shareRow->pack_start(*link, Gtk::PACK_SHRINK);
  shareRow->pack_start(*shares, Gtk::PACK_EXPAND_WIDGET);
  // The inputs that rebuild() locks during a request. The share field is listed rather than its
  // row, so the link icon is left alone.
  fields_ = {static_cast<Gtk::Widget*>(to), subject, body, shares};
  form->pack_start(*to, Gtk::PACK_SHRINK);
  form->pack_start(*subject, Gtk::PACK_SHRINK);
  form->pack_start(*body, Gtk::PACK_SHRINK);
  form->pack_start(*shareRow, Gtk::PACK_SHRINK);
  form->pack_start(ui::wrappingLabel("Files travel through VESH Share. Mail carries secure references only, never "
                                     "binary attachments.",
                                     "diro-body-medium"),
                   Gtk::PACK_SHRINK);
  ui::setKey(errorLine_, "diro-mail-composer-error");
  form->pack_start(errorLine_, Gtk::PACK_SHRINK);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  buttons->set_homogeneous(true);
  saveButton_ = &composerButton("Save draft", "document-save-symbolic", "diro-outlined", "diro-mail-save-draft");
  saveButton_->signal_clicked().connect(
      sound::DiroOsSoundControls::pressAwaiting(*saveButton_, [this] { return submit(false); }));
  // Assigned after the fields and the save button; rebuild() relies on that order.
  sendButton_ = &composerButton("Send", "mail-send-symbolic", "diro-filled", "diro-mail-send");
  sendButton_->signal_clicked().connect(
      sound::DiroOsSoundControls::pressAwaiting(*sendButton_, [this] { return submit(true); }));
  buttons->pack_start(*saveButton_, Gtk::PACK_EXPAND_WIDGET);
  buttons->pack_start(*sendButton_, Gtk::PACK_EXPAND_WIDGET);
  form->pack_start(*buttons, Gtk::PACK_SHRINK);

  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  // No sideways scrolling: the form has to fit the width, and only its height may overflow.
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->add(*form);
  scroll->set_vexpand(true);
  column->pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  column->show_all();
  pack_start(mailFrame(std::move(column)), Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  rebuild();
}

void DiroMailComposer::rebuild() {
  // A set send button means that fields_ and saveButton_ are set as well, so this one test covers
  // them all.
  if (!sendButton_) return;
  for (Gtk::Widget* field : fields_) field->set_sensitive(!busy_);
  saveButton_->set_sensitive(!busy_);
  sendButton_->set_sensitive(!busy_);
  // Saving a draft also shows the working label here, as busy_ does not tell the two actions
  // apart.
  sendButton_->set_label(busy_ ? "Working…" : "Send");
  showMailError(errorLine_, error_);
}

platform::Task<void> DiroMailComposer::submit(bool send) {
  // Ignores a second press while a request runs. Nothing suspends between this test and setting
  // busy_, so two requests cannot both pass.
  if (busy_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  busy_ = true;
  error_.reset();
  rebuild();
  // Empty for a mail begun from scratch; otherwise the id links the request to the draft being
  // edited.
  const std::optional<std::string> draftId = draft_ ? std::optional(draft_->id) : std::nullopt;
  std::exception_ptr failure;
  try {
    // The texts as typed: the service normalises them.
    if (send) {
      // Mind the argument order: send() takes the draft id last, saveDraft() takes it first.
      platform::Task<std::string> sending =
          service_.send(to_.text(), subject_.text(), body_.text(), shareReferences(shares_.text()), draftId);
      co_await std::move(sending);
    } else {
      platform::Task<std::string> saving =
          service_.saveDraft(draftId, to_.text(), subject_.text(), body_.text(), shareReferences(shares_.text()));
      co_await std::move(saving);
    }
  } catch (...) {
    // Carried out of the handler so that the single ticket test below guards both outcomes before
    // a member is touched.
    failure = std::current_exception();
  }
  if (!ticket.holds()) co_return;
  if (!failure) {
    // Busy stays set: the composer is closing.
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(true);
    co_return;
  }
  // Only a failure unlocks the form. The controllers were not changed, so the user can correct the
  // texts and try again.
  busy_ = false;
  error_ = mailErrorMessage(failure);
  rebuild();
}

}  // namespace diro::messenger
