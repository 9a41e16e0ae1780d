/*
 * Lists the mail drafts of the session behind a search field and Inbox and Drafts segments, and
 * edits one draft at a time on a separate compose page. Both widgets wait until they are anchored
 * before building their contents, since theme and colours are looked up from the widget itself. A
 * draft travels from the compose page's text controllers into session_.mailDrafts, and once the
 * opened page's task ends the center filters that list again. Keeping and sending first wait for
 * the text to settle, then store the draft in the session and show a status line. Work that
 * outlives a button press runs under lifetime_, with tickets tested after each wait.
 */
#include <diro/messenger/pages/mail_center.h>

#include <diro/correction/wendril_host.h>
#include <diro/dashboard/community_colors.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/widget_tree.h>

namespace diro::messenger {

namespace {

// Status lines of the compose page. settle() sets the first, saveDraft() the next two, and send()
// picks one of the remaining four.
constexpr const char* kStillChanging = "Your draft is still changing. Try again when ready.";
constexpr const char* kKept = "Mail draft kept for this session.";
constexpr const char* kNothingToKeep = "Add a recipient, subject, or message before keeping this draft.";
constexpr const char* kNotSent = "Not sent. Connect the mail authority; the draft remains here.";
constexpr const char* kNoBody = "Write a message before sending. Your recipient remains saved.";
constexpr const char* kNoRecipient = "Add a recipient before sending. Your message remains a draft.";
constexpr const char* kNeither = "Add a recipient and a message before sending this mail.";

// The caller must pass the query already in lower case, as only the draft's texts are lowered
// here. An empty query matches every draft. With "ann", a recipient "Joanna" matches, because
// "joanna" contains it.
bool matches(const DiroMailDraft& draft, const std::string& lowerQuery) {
  if (lowerQuery.empty()) return true;
  // Each field is searched on its own, so a query cannot match across the end of one and the start
  // of the next. Pointers avoid copying the texts.
  for (const std::string* text : {&draft.recipient, &draft.subject, &draft.body}) {
    if (platform::diroLowerCased(*text).find(lowerQuery) != std::string::npos) return true;
  }
  return false;
}

// Same rule as for drafts, with the sender in place of the recipient.
bool matches(const DiroMailItem& item, const std::string& lowerQuery) {
  if (lowerQuery.empty()) return true;
  for (const std::string* text : {&item.sender, &item.subject, &item.body}) {
    if (platform::diroLowerCased(*text).find(lowerQuery) != std::string::npos) return true;
  }
  return false;
}

// The community primary colours of the mail buttons, with the kit's action as fallback.
struct PrimaryColours {
  ui::Argb fill;
  ui::Argb ink;
};
PrimaryColours primaryOf(const Gtk::Widget& context) {
  const VeshColors c = VeshColors::of(context);
  const ui::Argb fill = dashboard::diroCommunityPrimary(context, c.action);
  // The fallback ink is derived from the fill already chosen, not from c.action, so that a
  // community fill gets an ink worked out for that very colour.
  return {fill, dashboard::diroCommunityOnPrimary(context, dashboard::diroAccentInk(fill))};
}

}  // namespace

VeshMailCenter::VeshMailCenter(VeshSession& session, DiroSocialAdapter adapter, VeshOpen open)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      session_(session),
      adapter_(std::move(adapter)),
      open_(std::move(open)),
      shown_([](const DiroMailDraft& draft) { return "vesh-mail-draft-" + draft.id; }) {
  // Colours depend on where the widget sits, so building waits for anchoring. The built_ test
  // keeps a repeated callback from adding a second set of children.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!built_) build();
  });
}

VeshMailCenter::~VeshMailCenter() = default;

void VeshMailCenter::build() {
  // Must be set before the rebuild() at the end, which otherwise returns without filling the
  // segments.
  built_ = true;
  Gtk::Widget& search = veshSearchField(*this, search_, "Search mail", "vesh-mail-search", [this](const std::string& text) {
    // The stored query is trimmed but keeps its case; rebuild() lowers it. Typing " Ann " stores
    // "Ann" and searches for "ann".
    query_ = platform::diroTrimmedText(text);
    rebuild();
  });
  const PrimaryColours primary = primaryOf(*this);
  Gtk::Button& compose = veshButton(*this, {.label = "COMPOSE MAIL", .icon = "document-edit-symbolic",
                                            .key = "vesh-mail-compose", .height = 50, .colour = primary.fill,
                                            .ink = primary.ink});
  compose.set_margin_top(12);
  compose.signal_clicked().connect(sound::DiroOsSoundControls::press(compose, [this] {
    // The explicit this-> is needed: the local button named compose hides the method of the same
    // name. Passing no draft makes the page start a new one.
    lifetime_.spawn(this->compose(std::nullopt), "Composing mail");
  }));
  segmentsSlot_.set_spacing(10);
  segmentsSlot_.set_homogeneous(true);
  segmentsSlot_.set_margin_top(14);
  emptySlot_.set_margin_top(6);
  // Rows are produced by buildRow() from an index into shown_, so changing what is listed means
  // assigning shown_, not adding widgets here.
  list_ = veshCollection({&search, &compose, &segmentsSlot_, &emptySlot_}, shown_, [this](int i) { return buildRow(i); },
                         {20, 18, 20, 28}, /*keyboardDismissOnDrag=*/true, false, 10, "vesh-mail-list");
  ui::setKey(*list_, "vesh-mail-list");
  pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // Fills the two slots, which are still empty, and takes in drafts the session already held.
  rebuild();
}

// Recomputes both counts and the listed drafts from the session and the query. Call it after any
// change to mailDrafts, mailItems, query_ or drafts_, since none of them updates the view by
// itself.
void VeshMailCenter::rebuild() {
  const std::string lower = platform::diroLowerCased(query_);
  matchingItems_ = 0;
  for (const DiroMailItem& item : session_.mailItems) matchingItems_ += matches(item, lower) ? 1 : 0;
  // Holds copies, so the listed rows do not depend on the session's vector, which the compose page
  // reorders.
  std::vector<DiroMailDraft> matching;
  for (const DiroMailDraft& draft : session_.mailDrafts) {
    if (matches(draft, lower)) matching.push_back(draft);
  }
  // The list holds the drafts only in the drafts view; the counts are of every match.
  draftCount_ = static_cast<int>(matching.size());
  // The count above has to be taken first, because matching may be moved from here. In the inbox
  // view an empty list is assigned while draftCount_ still feeds the Drafts segment.
  shown_.assign(drafts_ ? std::move(matching) : std::vector<DiroMailDraft>());
  // Before build() only the counts and the list are refreshed; build() calls this method again for
  // the head.
  if (!built_) return;
  rebuildHead();
}

// Replaces the segments and the empty notice outright rather than updating them, so selection and
// counts cannot lag behind drafts_, matchingItems_ and draftCount_.
void VeshMailCenter::rebuildHead() {
  headSoon_.cancel();
  ui::removeAndDestroyChildren(segmentsSlot_);
  segmentsSlot_.pack_start(veshSegment(*this, "Inbox", matchingItems_, !drafts_,
                                       [this] {
                                         drafts_ = false;
                                         // Calling rebuild() directly would destroy this segment
                                         // while its own callback is still running.
                                         rebuildSoon();
                                       },
                                       "vesh-mail-inbox"),
                           Gtk::PACK_EXPAND_WIDGET);
  segmentsSlot_.pack_start(veshSegment(*this, "Drafts", draftCount_, drafts_,
                                       [this] {
                                         drafts_ = true;
                                         rebuildSoon();
                                       },
                                       "vesh-mail-drafts"),
                           Gtk::PACK_EXPAND_WIDGET);
  segmentsSlot_.show_all();
  ui::removeAndDestroyChildren(emptySlot_);
  // At most one notice is shown, for the current view only. The counts are those left after the
  // search, so two drafts with a query matching neither give the drafts notice.
  if (!drafts_ && matchingItems_ == 0) {
    emptySlot_.pack_start(veshEmpty(*this, "mail-read-symbolic", "Inbox is clear",
                                    "No synchronized mail is loaded. Firebase remains the mail authority when the "
                                    "account adapter connects."),
                          Gtk::PACK_SHRINK);
  } else if (drafts_ && draftCount_ == 0) {
    emptySlot_.pack_start(veshEmpty(*this, "folder-documents-symbolic", "No saved drafts",
                                    "Compose mail and keep it on this phone for this session."),
                          Gtk::PACK_SHRINK);
  }
  emptySlot_.show_all();
}

std::unique_ptr<Gtk::Widget> VeshMailCenter::buildRow(int index) {
  // A copy, which the tap callback captures in turn. A tap therefore opens the draft this row was
  // built for, even if shown_ has been reassigned and the index now means another.
  const DiroMailDraft draft = shown_.at(index);
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  row->pack_start(veshListCard(*this, {.icon = "document-edit-symbolic",
                                       .title = draft.subject.empty() ? std::string("No subject") : draft.subject,
                                       .subtitle = draft.recipient.empty() ? std::string("Recipient not entered")
                                                                           : "To " + draft.recipient,
                                       .badge = "LOCAL DRAFT",
                                       .key = "vesh-mail-draft-open-" + draft.id,
                                       .onTap = [this, draft] { lifetime_.spawn(compose(draft), "Editing a mail draft"); }}),
                  Gtk::PACK_SHRINK);
  row->show_all();
  return row;
}

// The draft is taken by value so that it stays alive in the coroutine across the wait.
platform::Task<void> VeshMailCenter::compose(std::optional<DiroMailDraft> draft) {
  // Taken before the wait, while this object surely exists, and tested right after it.
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  VeshPageBuilder page = [this, draft] { return std::make_unique<VeshComposeMailPage>(session_, adapter_, draft); };
  platform::Task<void> opened = open_(std::move(page));
  co_await opened;
  // Has to come before rebuild(), as the center may be gone by the time the task resumes.
  ticket.check();
  // Shows what the page kept, moved to the front or newly added, under the current query.
  rebuild();
}

// The compose page.

VeshComposeMailPage::VeshComposeMailPage(VeshSession& session, DiroSocialAdapter adapter,
                                         std::optional<DiroMailDraft> draft)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      session_(session),
      adapter_(std::move(adapter)),
      draftId_(draft ? draft->id : session.nextId("mail")),
      recipient_(draft ? draft->recipient : ""),
      subject_(draft ? draft->subject : ""),
      body_(draft ? draft->body : "") {
  // The empty scaffold goes in at once; its theme and contents follow in build().
  scaffold_ = Gtk::make_managed<VeshRoyalScaffold>("vesh-compose-mail-page");
  pack_start(*scaffold_, Gtk::PACK_EXPAND_WIDGET);
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!built_) build();
  });
}

VeshComposeMailPage::~VeshComposeMailPage() = default;

void VeshComposeMailPage::build() {
  built_ = true;
  scaffold_->applyTheme(*this);
  const VeshColors c = VeshColors::of(*this);
  auto* fields = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  // The fields edit the page's own controllers, which the constructor filled from the draft.
  // currentDraft() reads those controllers and never the widgets.
  fields->pack_start(veshTextField(*this, recipient_, {.key = "vesh-mail-recipient", .label = "Recipient",
                                                       .hint = "Name or address", .action = ui::TextInputAction::next}),
                     Gtk::PACK_SHRINK);
  fields->pack_start(veshTextField(*this, subject_, {.key = "vesh-mail-subject", .label = "Subject",
                                                     .hint = "A clear subject", .action = ui::TextInputAction::next,
                                                     .assist = true}),
                     Gtk::PACK_SHRINK);
  // The action is a newline here, since a message needs line breaks, while the two fields above
  // move on to the next one.
  fields->pack_start(veshTextField(*this, body_, {.key = "vesh-mail-body", .label = "Message", .hint = "Write with grace",
                                                  .minLines = 7, .maxLines = 12,
                                                  .action = ui::TextInputAction::newline, .assist = true}),
                     Gtk::PACK_SHRINK);
  statusSlot_.set_margin_top(12);
  Gtk::Button& keep = veshButton(*this, {.label = "KEEP DRAFT", .icon = "document-save-symbolic",
                                         .key = "vesh-mail-save-draft", .style = VeshButtonStyle::outlined,
                                         .height = 48, .colour = c.action});
  keep.set_margin_top(14);
  keep.signal_clicked().connect(sound::DiroOsSoundControls::press(keep, [this] {
    lifetime_.spawn(saveDraft(), "Keeping a mail draft");
  }));
  const PrimaryColours primary = primaryOf(*this);
  Gtk::Button& sendButton = veshButton(*this, {.label = "SEND MAIL", .icon = "mail-send-symbolic", .key = "vesh-mail-send",
                                               .height = 50, .colour = primary.fill, .ink = primary.ink});
  sendButton.set_margin_top(10);
  sendButton.signal_clicked().connect(sound::DiroOsSoundControls::press(sendButton, [this] {
    lifetime_.spawn(send(), "Sending a mail draft");
  }));
  // The collection serves only as the scrolling frame: noRows_ supplies no rows, so the row
  // builder has nothing to return.
  list_ = veshCollection({fields, &statusSlot_, &keep, &sendButton}, noRows_, [](int) { return nullptr; },
                         {20, 18, 20, 24}, /*keyboardDismissOnDrag=*/true);
  ui::setKey(*list_, "vesh-compose-mail-scroll");
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  scaffold_->setParts(&veshAppBar(*this, "Compose Mail", "KAELO ONLINE"), std::move(body));
  scaffold_->show_all();
  showStatus();
}

// Clears the slot first, so a new status replaces the old one. Without a status the slot stays
// empty.
void VeshComposeMailPage::showStatus() {
  ui::removeAndDestroyChildren(statusSlot_);
  if (status_) statusSlot_.pack_start(veshStatus(*this, *status_), Gtk::PACK_SHRINK);
  statusSlot_.show_all();
}

// Trimming makes a field of blanks count as empty in the tests of saveDraft() and send(): "  Ann "
// becomes "Ann" and "   " becomes "". The id was fixed at construction, so repeated calls describe
// the same draft.
DiroMailDraft VeshComposeMailPage::currentDraft() const {
  return {draftId_, platform::diroTrimmedText(recipient_.text()), platform::diroTrimmedText(subject_.text()),
          platform::diroTrimmedText(body_.text())};
}

// Keeps one entry per id, newest first. With a, b, c stored, keeping c gives c, a, b, and a new d
// goes in front of all. Erasing must precede inserting, or the new entry would go too. The
// argument must not refer to an element of mailDrafts, because the erase would invalidate it; both
// callers pass a local copy.
void VeshComposeMailPage::keepDraftLocally(const DiroMailDraft& draft) {
  std::erase_if(session_.mailDrafts, [&](const DiroMailDraft& kept) { return kept.id == draft.id; });
  session_.mailDrafts.insert(session_.mailDrafts.begin(), draft);
}

platform::Task<bool> VeshComposeMailPage::settle() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // Only the two fields built with assist are waited for; the recipient is not. The vector is a
  // local of the coroutine, so it outlives the wait.
  std::vector<platform::TextEditingController*> fields{&subject_, &body_};
  platform::Task<bool> settling = correction::DiroWendrilHost::finishWriting(*this, fields);
  const bool settled = co_await settling;
  ticket.check();
  // The refusal is reported here, so callers just return on false and must not overwrite the
  // status.
  if (!settled) {
    status_ = kStillChanging;
    showStatus();
  }
  co_return settled;
}

platform::Task<void> VeshComposeMailPage::saveDraft() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<bool> settling = settle();
  const bool settled = co_await settling;
  // The page may have gone away between settle() finishing and this point, so the ticket is tested
  // before any member is read.
  if (!settled || !ticket.holds()) co_return;
  // Read only after settling, since the texts could still change until then.
  const DiroMailDraft draft = currentDraft();
  // One filled field is enough: a subject alone is kept, while three blank fields leave the
  // session untouched.
  if (!draft.recipient.empty() || !draft.subject.empty() || !draft.body.empty()) {
    keepDraftLocally(draft);
    status_ = kKept;
  } else {
    status_ = kNothingToKeep;
  }
  showStatus();
}

platform::Task<void> VeshComposeMailPage::send() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<bool> settling = settle();
  const bool settled = co_await settling;
  if (!settled || !ticket.holds()) co_return;
  const DiroMailDraft draft = currentDraft();
  const bool content = !draft.recipient.empty() || !draft.subject.empty() || !draft.body.empty();
  // Kept before the outcome is chosen, because the messages below tell the user that the input
  // remains.
  if (content) keepDraftLocally(draft);
  // The subject plays no part in this choice. Recipient "Ann" with an empty body gives kNoBody, a
  // body alone gives kNoRecipient, and a subject alone gives kNeither although the draft was kept
  // above. A complete mail ends in kNotSent and stays in the session.
  if (!draft.recipient.empty() && !draft.body.empty()) {
    status_ = kNotSent;
  } else if (!draft.recipient.empty()) {
    status_ = kNoBody;
  } else if (!draft.body.empty()) {
    status_ = kNoRecipient;
  } else {
    status_ = kNeither;
  }
  showStatus();
}

}  // namespace diro::messenger
