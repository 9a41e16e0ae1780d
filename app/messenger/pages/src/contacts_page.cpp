/*
 * Shows the session's contacts as a searchable list, opens a thread, calendar or detail sheet from
 * a row, and adds people through a dialog. rebuild() filters session_.contacts by query_ into
 * rows_, and buildRow() turns an entry into a card whose taps spawn a coroutine on lifetime_. The
 * coroutines take a LifetimeTicket before their first wait and test it before they touch the page
 * again. The dialog answers by closing its route with a DiroContact, which addContact() reads. A
 * change to session_ or opening_ becomes visible only after another rebuild().
 */
#include <diro/messenger/pages/contacts_page.h>

#include <diro/correction/wendril_host.h>
#include <diro/messenger/pages/friend_calendar.h>
#include <diro/messenger/pages/thread_page.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/ui/widget_tree.h>

namespace diro::messenger {

namespace {

constexpr const char* kNotOpened = "Could not open this conversation. Try again.";
constexpr const char* kNotVerified = "Conversation could not be verified.";
constexpr const char* kVadovNotAdded = "Vadov was not added. Check the community username.";
constexpr const char* kNoteStillChanging = "Your note is still changing. Try again when ready.";
constexpr const char* kNameFirst = "Add a name before keeping this local contact.";
constexpr const char* kKeptHere = "This contact is kept on this phone for this session.";

// The caller lowers the query once, and each field is searched by itself. The query "ann" finds
// "Joanne" by name, while a query running from the end of the name into the handle finds nothing.
bool matches(const DiroContact& contact, const std::string& lowerQuery) {
  if (lowerQuery.empty()) return true;
  for (const std::string* text : {&contact.name, &contact.handle, &contact.note}) {
    if (platform::diroLowerCased(*text).find(lowerQuery) != std::string::npos) return true;
  }
  return false;
}

std::string subtitleOf(const DiroContact& contact) {
  return contact.handle.empty() ? contact.note : contact.handle + " · " + contact.note;
}

}  // namespace

VeshContactsPage::VeshContactsPage(VeshSession& session, DiroSocialAdapter adapter, platform::Clock& clock,
                                   platform::DiroLocalTimeZone zone)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      session_(session),
      adapter_(std::move(adapter)),
      clock_(clock),
      zone_(std::move(zone)),
      rows_([](const VeshContactRow& row) { return "vesh-contact-" + row.contact.id; }) {
  scaffold_ = Gtk::make_managed<VeshRoyalScaffold>("vesh-contacts-page");
  pack_start(*scaffold_, Gtk::PACK_EXPAND_WIDGET);
  // Building waits until the page is anchored in a window, and built_ keeps a later anchoring from
  // building it twice.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!built_) build();
  });
}

VeshContactsPage::~VeshContactsPage() = default;

void VeshContactsPage::build() {
  // Set before the closing rebuild(), which returns early while built_ is false and would leave
  // the empty-list notice unmade.
  built_ = true;
  scaffold_->applyTheme(*this);
  Gtk::Widget& search = veshSearchField(*this, search_, "Search people", "vesh-contact-search",
                                        [this](const std::string& text) {
                                          // Trimming makes a query of only spaces count as empty,
                                          // so it lists everyone.
                                          query_ = platform::diroTrimmedText(text);
                                          rebuild();
                                        });
  Gtk::Button& add = veshButton(*this, {.label = "ADD VADOV", .icon = "contact-new-symbolic", .key = "vesh-contact-add",
                                        .style = VeshButtonStyle::outlined, .height = 47});
  add.set_margin_top(12);
  add.signal_clicked().connect(sound::DiroOsSoundControls::press(add, [this] {
    lifetime_.spawn(addContact(), "Adding a Vadov");
  }));
  emptySlot_.set_margin_top(6);
  list_ = veshCollection({&search, &add, &emptySlot_}, rows_, [this](int i) { return buildRow(i); }, {20, 18, 20, 26},
                         /*keyboardDismissOnDrag=*/true, false, 10);
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  scaffold_->setParts(&veshAppBar(*this, "Contacts", "SEARCH & KEEP", {}, {.onCollaborationReplaced = [this] { rebuild(); }}), std::move(body));
  scaffold_->show_all();
  rebuild();
}

void VeshContactsPage::rebuild() {
  const std::string lower = platform::diroLowerCased(query_);
  std::vector<VeshContactRow> rows;
  for (const DiroContact& contact : session_.contacts) {
    // The flag is the same for the whole list: while one conversation is being opened, every row
    // is marked, not just the tapped one.
    if (matches(contact, lower)) rows.push_back({contact, !opening_.empty()});
  }
  rows_.assign(std::move(rows));
  if (!built_) return;
  // Three states: no value while there are rows, false for an empty list without a query, true for
  // a query without hits. The query "zed" with no match gives true; clearing it in a session
  // without contacts gives false and swaps the notice.
  const std::optional<bool> empty = rows_.count() == 0 ? std::optional<bool>(!query_.empty()) : std::nullopt;
  // Typing more letters that still match nothing keeps the state, so the notice is not destroyed
  // and made again on each keystroke.
  if (empty == emptyShowsSearch_) return;
  emptyShowsSearch_ = empty;
  ui::removeAndDestroyChildren(emptySlot_);
  if (empty) {
    emptySlot_.pack_start(*empty ? veshEmpty(*this, "system-users-symbolic", "No match found", "Try another name or handle.")
                                 : veshEmpty(*this, "system-users-symbolic", "No contacts loaded",
                                             "Add a local contact now. Server search activates when the account "
                                             "adapter provides synchronized people."),
                          Gtk::PACK_SHRINK);
  }
  emptySlot_.show_all();
}

std::unique_ptr<Gtk::Widget> VeshContactsPage::buildRow(int index) {
  const VeshContactRow& row = rows_.at(index);
  // rows_.assign() may replace the entry that row refers to, so the tap handlers capture this copy
  // and keep the contact the card was built from.
  const DiroContact contact = row.contact;
  const VeshColors c = VeshColors::of(*this);
  Gtk::Box* controls = nullptr;
  // Calendar and prayer both use contact.id as the person's uid. The id of a contact from the
  // dialog comes from session_.nextId() instead, so a local card gets no such buttons and controls
  // stays null.
  if (!contact.local) {
    controls = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
    Gtk::Button& calendar = veshIconButton(*this, "x-office-calendar-symbolic", "Friend's Calendar",
                                           "vesh-contact-calendar-" + contact.id);
    calendar.signal_clicked().connect(sound::DiroOsSoundControls::press(calendar, [this, contact] {
      lifetime_.spawn(openCalendar(contact), "Opening a friend's calendar");
    }));
    controls->pack_start(calendar, Gtk::PACK_SHRINK);
    Gtk::Button& prayer = veshIconButton(*this, "emblem-favorite-symbolic", "Prayer Share with " + contact.name,
                                         "vesh-contact-prayer-" + contact.id);
    ui::setOwnLook(prayer, "color: " + ui::cssColor(veshReadable(c.accent, c.surface, c.ink)) + ";");
    prayer.signal_clicked().connect(sound::DiroOsSoundControls::press(prayer, [this, contact] {
      lifetime_.spawn(openContact(contact, true), "Opening a prayer conversation");
    }));
    veshEnable(prayer, !row.opening);
    controls->pack_start(prayer, Gtk::PACK_SHRINK);
  }
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The badge tests local first, so a contact that is both local and online reads ON THIS PHONE. A
  // remote contact who is offline gets an empty badge.
  box->pack_start(veshListCard(*this, {.icon = "avatar-default-symbolic",
                                       .title = contact.name,
                                       .subtitle = subtitleOf(contact),
                                       .badge = contact.local ? "ON THIS PHONE" : contact.isOnline ? "AVAILABLE" : "",
                                       .key = "vesh-contact-open-" + contact.id,
                                       .trailing = controls,
                                       .onTap =
                                           [this, contact] {
                                             lifetime_.spawn(openContact(contact, false), "Opening a conversation");
                                           }}),
                  Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

// Opens the thread of a remote contact, or the detail sheet of a local one. The contact is taken
// by value because the coroutine can outlive the card that started it, and a reference could
// dangle after the first wait.
platform::Task<void> VeshContactsPage::openContact(DiroContact contact, bool prayerMode) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // The sheet needs no adapter and leaves opening_ alone, so it can be shown while a conversation
  // is still starting.
  if (contact.local) {
    ui::RouteResult closed = veshShowContact(*this, contact);
    co_await closed;
    co_return;
  }
  // opening_ holds the id of the contact being opened and acts as the lock. Without it, two quick
  // taps would begin the conversation twice and push two thread pages.
  if (!opening_.empty()) co_return;
  opening_ = contact.id;
  rebuild();
  bool failed = false;
  try {
    // An unset adapter function is raised as an error, so it ends in the same snack bar as a
    // failed call.
    if (!adapter_.beginConversationByUid) throw StateError("No conversation by uid.");
    const auto begin = *adapter_.beginConversationByUid;
    const std::string uid = contact.id;
    platform::Task<DiroConversationSummary> begun = begin(uid);
    DiroConversationSummary summary = co_await begun;
    // The page may have gone during the wait, so this comes before session_ is used again.
    ticket.check();
    // The answer must concern the person who was tapped. If "u7" was asked for and the summary
    // names "u9", nothing is inserted and no thread opens; the user sees kNotOpened, not this
    // text.
    if (summary.peerUid != contact.id) throw StateError(kNotVerified);
    // The adapter may return a conversation that is already listed. Only a new id goes in at the
    // front, so no second entry with the same id is added here.
    const bool listed = std::any_of(session_.conversations.begin(), session_.conversations.end(),
                                    [&](const DiroConversationSummary& c) { return c.id == summary.id; });
    if (!listed) session_.conversations.insert(session_.conversations.begin(), summary);
    auto route = std::make_shared<ui::PageRoute>(
        std::make_unique<VeshThreadPage>(session_, summary, adapter_, prayerMode, clock_),
        ui::RouteSettings{"vesh-thread", {}});
    ui::RouteResult closed = ui::Navigator::of(*this).push(route);
    // Waits until the thread is closed, so opening_ stays set all that time and the last rebuild()
    // runs on the return to this page.
    co_await closed;
  } catch (const platform::GuardLost&) {
    // Handled apart from other exceptions so that a vanished page is not taken for a failed open
    // and the code below does not touch it.
    throw;
  } catch (const std::exception&) {
    failed = true;
  }
  // A call can also fail after the page has gone, and the handler above swallows that error, so
  // the ticket is tested before the snack bar.
  if (!ticket.holds()) co_return;
  if (failed) ui::showSnackBar(*this, {.message = kNotOpened, .key = "vesh-contact-open-failed"});
  opening_.clear();
  rebuild();
}

platform::Task<void> VeshContactsPage::openCalendar(DiroContact contact) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  auto route = std::make_shared<ui::PageRoute>(
      std::make_unique<DiroFriendCalendar>(adapter_.collaboration, contact.id, clock_, zone_),
      ui::RouteSettings{"friend-calendar", {}});
  ui::RouteResult closed = ui::Navigator::of(*this).push(route);
  co_await closed;
  ticket.check();
  rebuild();
}

// The typed contact serves as input only. Its handle goes to the adapter, and what enters
// session_.contacts is the contact the adapter returns; without one, nothing is inserted.
platform::Task<void> VeshContactsPage::addContact() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  ui::RouteResult closed = VeshNewContactDialog::show(*this, session_.nextId("contact"));
  // Reads the type that saveContact() closes the route with. Leaving the dialog without saving
  // gives no value, and the function ends without a message.
  std::optional<DiroContact> typed = co_await closed.as<DiroContact>();
  if (!ticket.holds() || !typed) co_return;
  // With the name "Mira" and no handle, "Mira" is sent; with the handle "mira.k" the name plays no
  // part.
  const std::string handle = typed->handle.empty() ? typed->name : typed->handle;
  std::optional<DiroContact> added;
  // An unset adapter function and a failed call both leave added empty, which leads to the one
  // message below.
  try {
    if (!adapter_.addVadov) throw StateError("No Vadov adding.");
    const auto addVadov = *adapter_.addVadov;
    platform::Task<DiroContact> adding = addVadov(handle);
    added = co_await adding;
  } catch (const std::exception&) {
  }
  if (!ticket.holds()) co_return;
  if (!added) {
    ui::showSnackBar(*this, {.message = kVadovNotAdded, .key = "vesh-contact-add-failed"});
    co_return;
  }
  // A person who is already listed is not inserted again, since row keys are made from the id and
  // a second entry would repeat one.
  const bool listed = std::any_of(session_.contacts.begin(), session_.contacts.end(),
                                  [&](const DiroContact& c) { return c.id == added->id; });
  if (!listed) session_.contacts.insert(session_.contacts.begin(), *added);
  rebuild();
}

// The dialog.

VeshNewContactDialog::VeshNewContactDialog(std::string contactId)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), contactId_(std::move(contactId)) {
  auto content = std::make_unique<VeshKeyboardPadded>();
  content->set_spacing(12);
  auto field = [&](platform::TextEditingController& controller, ui::TextFieldOptions options) -> Gtk::Widget& {
    ui::EditableText* made = nullptr;
    // maxLines has to be read before options is moved from. An unset value counts as 1, so name
    // and handle get a single line, and the note's limit of 3 picks the multiline field.
    if (options.maxLines.value_or(1) > 1) {
      made = Gtk::make_managed<ui::MultilineTextField>(controller, std::move(options));
    } else {
      made = Gtk::make_managed<ui::TextField>(controller, std::move(options));
    }
    veshKeepFieldClear(*made);
    return *made;
  };
  content->pack_start(field(name_, {.key = "vesh-contact-name", .label = "Name",
                                    .textInputAction = ui::TextInputAction::next, .autocorrect = false,
                                    .unfocusOnTapOutside = true}),
                      Gtk::PACK_SHRINK);
  content->pack_start(field(handle_, {.key = "vesh-contact-handle", .label = "Handle or address",
                                      .textInputAction = ui::TextInputAction::next, .autocorrect = false,
                                      .unfocusOnTapOutside = true}),
                      Gtk::PACK_SHRINK);
  content->pack_start(field(note_, {.key = "vesh-contact-note", .label = "Note",
                                    .keyboardType = ui::KeyboardType{ui::KeyboardKind::multiline},
                                    .textInputAction = ui::TextInputAction::newline, .autocorrect = true,
                                    .enableSuggestions = true, .minLines = 1, .maxLines = 3,
                                    .unfocusOnTapOutside = true}),
                      Gtk::PACK_SHRINK);
  content->pack_start(validationSlot_, Gtk::PACK_SHRINK);

  ui::AlertDialog alert;
  alert.title = "Add local contact";
  alert.content = std::move(content);
  alert.scrollable = true;
  alert.actions.push_back({.label = "CANCEL", .key = "vesh-contact-cancel"});
  alert.actions.push_back({.label = "SAVE",
                           .key = "vesh-contact-save",
                           .filled = true,
                           .onPressed = [this](Gtk::Button& button) {
                             sound::DiroOsSoundControls::pressAwaiting(button, [this] { return saveContact(); })();
                           }});
  std::unique_ptr<Gtk::Widget> dialog = ui::buildAlertDialog(std::move(alert));
  pack_start(*Gtk::manage(dialog.release()), Gtk::PACK_EXPAND_WIDGET);
}

ui::RouteResult VeshNewContactDialog::show(const Gtk::Widget& context, std::string contactId) {
  return ui::showDialog(context, std::make_unique<VeshNewContactDialog>(std::move(contactId)),
                        {.key = "vesh-new-contact-dialog"});
}

// Waits for the note to settle, checks the name, then closes the route with the contact. The texts
// are read after the wait, so the contact holds what the fields contain at that moment.
platform::Task<void> VeshNewContactDialog::saveContact() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // The note is the one field built with autocorrect on, and the only one waited for.
  std::vector<platform::TextEditingController*> fields{&note_};
  platform::Task<bool> settling = correction::DiroWendrilHost::finishWriting(*this, fields);
  const bool settled = co_await settling;
  ticket.check();
  if (!settled) {
    validation_ = kNoteStillChanging;
    showValidation();
    co_return;
  }
  const std::string name = platform::diroTrimmedText(name_.text());
  // A name of only spaces is trimmed to nothing and refused, while handle and note may be empty.
  if (name.empty()) {
    validation_ = kNameFirst;
    showValidation();
    co_return;
  }
  DiroContact contact{.id = contactId_,
                      .name = name,
                      .handle = platform::diroTrimmedText(handle_.text()),
                      .note = platform::diroTrimmedText(note_.text()),
                      .isOnline = false,
                      .local = true};
  // The dialog may have been dismissed during the wait, so the route is closed only if it is found
  // and still active.
  if (ui::Route* route = ui::Route::maybeOf(*this); route && route->isActive()) route->close(contact);
}

// Removes the old message first, so repeated failed saves do not stack up.
void VeshNewContactDialog::showValidation() {
  ui::removeAndDestroyChildren(validationSlot_);
  if (validation_) {
    Gtk::Widget& status = veshStatus(*this, *validation_);
    ui::setKey(status, "vesh-new-contact-validation");
    validationSlot_.pack_start(status, Gtk::PACK_SHRINK);
  }
  validationSlot_.show_all();
}

// The sheet.

ui::RouteResult veshShowContact(const Gtk::Widget& context, const DiroContact& contact) {
  // The RouteResult returned at the end completes when the sheet is closed, which is what
  // openContact() waits for.
  const VeshColors c = VeshColors::of(context);
  auto sheet = std::make_unique<ui::ColoredBox>(c.surface);
  auto* column = Gtk::make_managed<VeshKeyboardPadded>(24);
  column->set_spacing(8);
  column->set_margin_start(24);
  column->set_margin_end(24);
  column->set_margin_top(22);
  Gtk::Label& name = veshText(contact.name, c.ink, 22, 600);
  ui::setKey(name, "vesh-contact-sheet-name");
  column->pack_start(name, Gtk::PACK_SHRINK);
  if (!contact.handle.empty()) column->pack_start(veshText(contact.handle, c.muted, 14), Gtk::PACK_SHRINK);
  if (!contact.note.empty()) column->pack_start(veshText(contact.note, c.ink, 14), Gtk::PACK_SHRINK);
  Gtk::Widget& status = veshStatus(context, kKeptHere);
  status.set_margin_top(8);
  column->pack_start(status, Gtk::PACK_SHRINK);
  sheet->add(*column);
  sheet->show_all();
  return ui::showModalBottomSheet(context, std::move(sheet), {.key = "vesh-contact-sheet", .isScrollControlled = true});
}

}  // namespace diro::messenger
