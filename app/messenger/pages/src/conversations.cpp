/*
 * Lists the session's conversations with a search field and an action for starting a new one, and
 * opens threads through the open_ callback it was given. rebuild() filters session_.conversations
 * into shown_, from which buildRow() makes the cards. newConversation() waits for the dialog, lets
 * the adapter turn the typed text into a summary, stores that in session_ and goes on into
 * openThread(), the same path a tapped row takes. After a wait, the coroutines test their
 * LifetimeTicket before they use the widget again.
 */
#include <diro/messenger/pages/conversations.h>

#include <diro/messenger/emoji_wire.h>
#include <diro/messenger/pages/thread_page.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/ui/widget_tree.h>

namespace diro::messenger {

namespace {

constexpr const char* kNotResolved = "Could not resolve or open this community conversation.";
constexpr const char* kNameFirst = "Add a name or address before creating this conversation draft.";

// The query must arrive in lower case, as only the conversation's own texts are lowered here. "Hi"
// would never be found, while "hi" finds both "Hi there" and "This week".
bool matches(const DiroConversationSummary& conversation, const std::string& lowerQuery) {
  if (lowerQuery.empty()) return true;
  return platform::diroLowerCased(conversation.title).find(lowerQuery) != std::string::npos ||
         platform::diroLowerCased(conversation.lastMessage).find(lowerQuery) != std::string::npos;
}

}  // namespace

VeshConversations::VeshConversations(VeshSession& session, DiroSocialAdapter adapter, VeshOpen open,
                                     platform::Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      session_(session),
      adapter_(std::move(adapter)),
      open_(std::move(open)),
      clock_(clock),
      shown_([](const DiroConversationSummary& c) { return "vesh-conversation-" + c.id; }) {
  // Anchoring can happen more than once; built_ makes sure the widgets are created the first time
  // only.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!built_) build();
  });
}

VeshConversations::~VeshConversations() = default;

void VeshConversations::build() {
  // Has to be true before the rebuild() at the end, which otherwise stops short of filling
  // emptySlot_.
  built_ = true;
  Gtk::Widget& search = veshSearchField(*this, search_, "Search conversations", "vesh-conversation-search",
                                        [this](const std::string& text) {
                                          query_ = platform::diroTrimmedText(text);
                                          rebuild();
                                        });
  Gtk::Widget& begin = veshWideAction(
      *this, {.icon = "chat-message-new-symbolic",
              .title = "Begin a conversation",
              .subtitle = "Start with a local draft. Nothing is sent until your authenticated community adapter accepts it.",
              .badge = "NEW",
              .key = "vesh-new-conversation",
              .onTap = [this] { lifetime_.spawn(newConversation(), "Beginning a conversation"); }});
  begin.set_margin_top(14);
  Gtk::Widget& title = veshSectionTitle(*this, "MESSAGES", "Your conversations");
  title.set_margin_top(20);
  title.set_margin_bottom(10);
  list_ = veshCollection({&search, &begin, &title, &emptySlot_}, shown_, [this](int i) { return buildRow(i); },
                         {20, 18, 20, 28}, /*keyboardDismissOnDrag=*/true, false, 10, "vesh-conversations-list");
  ui::setKey(*list_, "vesh-conversations");
  pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  rebuild();
}

void VeshConversations::rebuild() {
  const std::string lower = platform::diroLowerCased(query_);
  std::vector<DiroConversationSummary> matching;
  for (const DiroConversationSummary& conversation : session_.conversations) {
    if (matches(conversation, lower)) matching.push_back(conversation);
  }
  shown_.assign(std::move(matching));
  if (!built_) return;
  // No value means rows are shown, false an empty list without a query, true a search without
  // hits. When the query "zed" takes the list from three rows to none, the state goes from no
  // value to true, and only such a change renews the notice.
  const std::optional<bool> empty =
      shown_.count() == 0 ? std::optional<bool>(!query_.empty()) : std::nullopt;
  if (empty == emptyShowsSearch_) return;
  emptyShowsSearch_ = empty;
  ui::removeAndDestroyChildren(emptySlot_);
  if (empty) {
    emptySlot_.pack_start(*empty ? veshEmpty(*this, "user-available-symbolic", "No conversation matches",
                                             "Try another name or phrase.")
                                 : veshEmpty(*this, "user-available-symbolic", "No conversations yet",
                                             "Begin with a name. Your words remain a local draft until a verified "
                                             "account sends them."),
                          Gtk::PACK_SHRINK);
  }
  emptySlot_.show_all();
}

std::unique_ptr<Gtk::Widget> VeshConversations::buildRow(int index) {
  // A copy, since the card keeps the tap handler and may run it after shown_ has been assigned
  // anew.
  const DiroConversationSummary conversation = shown_.at(index);
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // An empty last message falls back to a fixed subtitle. Other texts go through
  // DiroEmojiWire::preview(), because a message can be an emoji animation in its encoded form.
  row->pack_start(veshListCard(*this, {.icon = "avatar-default-symbolic",
                                       .title = conversation.title,
                                       .subtitle = conversation.lastMessage.empty()
                                                       ? std::string("Open conversation")
                                                       : DiroEmojiWire::preview(conversation.lastMessage),
                                       .key = "vesh-conversation-open-" + conversation.id,
                                       .onTap =
                                           [this, conversation] {
                                             lifetime_.spawn(openThread(conversation), "Opening a conversation");
                                           }}),
                   Gtk::PACK_SHRINK);
  row->show_all();
  return row;
}

platform::Task<void> VeshConversations::openThread(DiroConversationSummary summary) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // The builder leaves it to open_ when the page is made. It captures this, so it must run while
  // this widget still exists. The false opens the thread without prayer mode.
  VeshPageBuilder thread = [this, summary] {
    return std::make_unique<VeshThreadPage>(session_, summary, adapter_, false, clock_);
  };
  platform::Task<void> opened = open_(std::move(thread));
  co_await opened;
  ticket.check();
  // The thread page was given the same session_, so the rows are drawn again from it once open_
  // has finished.
  rebuild();
}

platform::Task<void> VeshConversations::newConversation() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  ui::RouteResult closed = VeshNewConversationDialog::show(*this);
  // The type must match what createDraft() closes the route with. Leaving the dialog without
  // creating a draft gives no value and ends here without a message.
  std::optional<std::string> answer = co_await closed.as<std::string>();
  if (!ticket.holds() || !answer) co_return;
  const std::string handle = platform::diroTrimmedText(*answer);
  if (handle.empty()) co_return;
  std::optional<DiroConversationSummary> summary;
  // An unset adapter function and a failed call both leave summary empty, which becomes a single
  // message after the ticket has been tested.
  try {
    if (!adapter_.beginConversation) throw StateError("No conversation beginning.");
    // The copy keeps the callable alive in the coroutine frame until the task it started has
    // finished.
    const auto begin = *adapter_.beginConversation;
    platform::Task<DiroConversationSummary> begun = begin(handle);
    summary = co_await begun;
  } catch (const std::exception&) {
  }
  // Needed before the snack bar too, since the handler above lets the code go on even if the
  // widget went away during the call.
  if (!ticket.holds()) co_return;
  if (!summary) {
    ui::showSnackBar(*this, {.message = kNotResolved, .key = "vesh-conversation-failed"});
    co_return;
  }
  // The adapter can answer with a conversation that is already known. The stored entry then stays
  // as it is, and the thread opens with the summary just received.
  const bool listed = std::any_of(session_.conversations.begin(), session_.conversations.end(),
                                  [&](const DiroConversationSummary& c) { return c.id == summary->id; });
  if (!listed) session_.conversations.insert(session_.conversations.begin(), *summary);
  // openThread() returns only after the thread is closed, so the new row is drawn before it is
  // called.
  rebuild();
  platform::Task<void> opened = openThread(*summary);
  co_await opened;
}

// The dialog.

VeshNewConversationDialog::VeshNewConversationDialog() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto content = std::make_unique<VeshKeyboardPadded>();
  auto* field = Gtk::make_managed<ui::TextField>(
      name_, ui::TextFieldOptions{.key = "vesh-new-conversation-name",
                                  .label = "Name or address",
                                  .textInputAction = ui::TextInputAction::done,
                                  .autocorrect = false,
                                  .enableSuggestions = false,
                                  .onSubmitted = [this](const std::string&) { createDraft(); },
                                  .autofocus = true,
                                  .unfocusOnTapOutside = true});
  veshKeepFieldClear(*field);
  content->pack_start(*field, Gtk::PACK_SHRINK);
  validationSlot_.set_margin_top(10);
  content->pack_start(validationSlot_, Gtk::PACK_SHRINK);
  // Takes the message away as soon as there is real text. Typing a space leaves it standing,
  // because the trimmed text is still empty. With validation_ unset, a keystroke causes no redraw.
  typing_ = name_.listen([this] {
    if (validation_ && !platform::diroTrimmedText(name_.text()).empty()) {
      validation_.reset();
      showValidation();
    }
  });

  ui::AlertDialog alert;
  alert.title = "New conversation";
  alert.content = std::move(content);
  alert.scrollable = true;
  alert.actions.push_back({.label = "CANCEL", .key = "vesh-new-conversation-cancel"});
  alert.actions.push_back({.label = "CREATE DRAFT",
                           .key = "vesh-new-conversation-create",
                           .filled = true,
                           .onPressed = [this](Gtk::Button& button) {
                             sound::DiroOsSoundControls::press(button, [this] { createDraft(); })();
                           }});
  std::unique_ptr<Gtk::Widget> dialog = ui::buildAlertDialog(std::move(alert));
  pack_start(*Gtk::manage(dialog.release()), Gtk::PACK_EXPAND_WIDGET);
}

ui::RouteResult VeshNewConversationDialog::show(const Gtk::Widget& context) {
  return ui::showDialog(context, std::make_unique<VeshNewConversationDialog>(), {.key = "vesh-new-conversation-dialog"});
}

// Reached from the field's submit action and from the CREATE DRAFT button. It only closes the
// dialog with the trimmed text; beginning the conversation is left to newConversation().
void VeshNewConversationDialog::createDraft() {
  const std::string text = platform::diroTrimmedText(name_.text());
  if (text.empty()) {
    validation_ = kNameFirst;
    showValidation();
    return;
  }
  // Skips the close when the route is already on its way out, for example when submit and click
  // follow each other closely.
  if (ui::Route* route = ui::Route::maybeOf(*this); route && route->isActive()) route->close(text);
}

void VeshNewConversationDialog::showValidation() {
  // The old message goes first, so the slot holds one at most, and none after validation_ was
  // reset.
  ui::removeAndDestroyChildren(validationSlot_);
  if (validation_) {
    Gtk::Widget& status = veshStatus(*this, *validation_);
    ui::setKey(status, "vesh-new-conversation-validation");
    validationSlot_.pack_start(status, Gtk::PACK_SHRINK);
  }
  validationSlot_.show_all();
}

}  // namespace diro::messenger
