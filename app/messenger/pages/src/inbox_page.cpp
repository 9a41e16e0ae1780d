/*
 * Shows the account's incoming messages and calendar requests as a list, and lets the user answer
 * them, open conversations and page back to older entries. The state lives in a few members:
 * shown_, pageCursor_, error_ and busy_. After changing them, methods call refreshRows, which
 * turns them into keyed rows for the list. New entries come from load or from a model
 * notification, both through showSnapshot, which also reports them as seen; a timer and a return
 * to the foreground trigger quiet polls. busy_ lets one load, answer or opening run at a time.
 */
#include <diro/messenger/pages/inbox_page.h>

#include "collaboration_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/messenger/inbox_merge.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/route.h>
#include <diro/ui/scheduling.h>

namespace diro::messenger {
namespace {

constexpr const char* kLoadFailed = "Dropbox could not be opened. Sign in and try again.";
constexpr const char* kPollFailed = "Dropbox could not refresh. Check your connection and try again.";
constexpr const char* kSeenFailed = "Read status could not be saved. Refresh to try again.";
constexpr const char* kSignedOut = "Sign in again to open your Dropbox.";
constexpr const char* kAnswerFailed =
    "The appointment changed or could not be confirmed. Refresh the calendar and try again.";
constexpr const char* kOpenFailed = "This conversation could not be opened. Refresh and try again.";

// A calendar request that names a slot asks for an appointment, one without a slot is only a
// message. A missing or unknown kind falls back to "Message".
std::string headingOf(const platform::Json& entry) {
  const std::string kind = memberText(entry, "kind").value_or("");
  if (kind == "prayer") return "Prayer";
  if (kind == "calendar_request") return hasMember(entry, "slot") ? "Appointment requested" : "Calendar message";
  if (kind == "calendar_response") return "Calendar response";
  return "Message";
}

// The id a row is known by; entries without a text id take their place in the list.
std::string rowKeyOf(const platform::Json& entry, std::size_t index) {
  if (std::optional<std::string> id = collaborationEntryId(entry)) return "vesh-inbox-" + *id;
  return "vesh-inbox-entry-" + std::to_string(index);
}

// The entries of an older page; anything but a list of maps fails the page.
std::vector<platform::Json> entriesOf(const platform::Json& reply) {
  std::vector<platform::Json> entries;
  auto found = reply.find("items");
  // One malformed entry rejects the whole reply. load catches the exception and leaves the list
  // and the cursor as they were, so the same page can be asked for again.
  if (found == reply.end() || !found->is_array()) throw FormatError(DiroSocialCollaboration::kIncompleteResponse);
  for (const platform::Json& entry : *found) {
    if (!entry.is_object()) throw FormatError(DiroSocialCollaboration::kIncompleteResponse);
    entries.push_back(entry);
  }
  return entries;
}

platform::Json respondArguments(const platform::Json& entry, const std::string& answer) {
  // The entry's own id stands in when it has no "requestId" text.
  std::string requestId = memberText(entry, "requestId").value_or(memberShown(entry, "id"));
  return platform::Json{{"operation", "respond"}, {"requestId", std::move(requestId)}, {"response", answer}};
}

}  // namespace

DiroSocialInboxPage::DiroSocialInboxPage(std::shared_ptr<DiroSocialCollaboration> collaboration, platform::Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      collaboration_(std::move(collaboration)),
      clock_(clock),
      rows_([](const DiroInboxRow& row) { return row.key; }) {
  if (!collaboration_) throw ArgumentError("The Dropbox needs a collaboration.");
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "vesh-inbox-page");
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!built_) build();
  });
  modelListener_ = collaboration_->listen([this] { onModelChanged(); });
  // A return to the foreground polls at once; the window's first report, and a report that
  // repeats the state before it, are no return.
  lifecycleListener_ = lifecycle_.listen([this](ui::AppLifecycleState state) {
    const bool resumed = state == ui::AppLifecycleState::resumed && lastLifecycle_ &&
                         *lastLifecycle_ != ui::AppLifecycleState::resumed;
    lastLifecycle_ = state;
    if (resumed) lifetime_.spawn(poll(), "Refreshing the Dropbox");
  });
  // Fills the row model before any list exists, so the list has its header and footer rows from
  // the start.
  refreshRows();
  lifetime_.spawn(load(false), "Opening the Dropbox");
  pollTimer_.start(clock_, kPollPeriod, [this](std::int64_t) { lifetime_.spawn(poll(), "Refreshing the Dropbox"); });
}

// The timer goes first so that it starts no further poll; ending the lifetime then makes waiting
// tasks return without touching the page.
DiroSocialInboxPage::~DiroSocialInboxPage() {
  pollTimer_.cancel();
  lifetime_.end();
}

void DiroSocialInboxPage::build() {
  built_ = true;
  refresh_ = &dashboard::diroIconButton("view-refresh-symbolic", "Refresh Dropbox", "vesh-inbox-refresh");
  refresh_->signal_clicked().connect([this] { lifetime_.spawn(load(false), "Refreshing the Dropbox"); });
  auto* title = Gtk::make_managed<Gtk::Label>("Dropbox");
  title->set_xalign(0);
  dashboard::DiroAppBar::Options bar;
  bar.usableWidth = dashboard::DiroAppBar::usableWidthOf(*this);
  bar.title = title;
  bar.actions = {refresh_};
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(bar), Gtk::PACK_SHRINK);

  // The list is owned by the frame it is moved into below; list_ is only a plain pointer to it.
  auto list = std::make_unique<ui::ListView>(rows_, [this](int index) { return buildRow(index); },
                                             ui::ListViewOptions{.rowSpacing = 12,
                                                                 .padding = {16, 12, 16, 24},
                                                                 .storageKey = "vesh-inbox-list"});
  list_ = list.get();
  ui::setKey(*list_, "vesh-inbox-list");
  list_->set_vexpand(true);
  dashboard::DiroDashModuleFrame::Options frame;
  frame.maxWidth = 1240;
  frame.valign = Gtk::ALIGN_FILL;
  auto* body = Gtk::make_managed<dashboard::DiroDashModuleFrame>(std::move(list), frame);
  body->set_vexpand(true);
  pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // The refresh button has only now been made, and the first load may already have set busy_, so
  // its sensitivity is brought up to date here.
  refreshRows();
}

// Decides whether the user can actually be looking at the page: it is mapped, no other route
// covers it and the application is in the foreground. A page without a route, or a state not yet
// reported, does not count against it. Polling and the seen report both depend on this.
bool DiroSocialInboxPage::visible() const {
  if (!get_mapped()) return false;
  if (ui::Route* route = ui::Route::maybeOf(*this); route && !route->isCurrent()) return false;
  const std::optional<ui::AppLifecycleState> state = lifecycle_.state();
  return !state || *state == ui::AppLifecycleState::resumed;
}

// Turns the state into rows: a header, one row per entry, a footer. Each row carries copies of
// what buildRow shows, so a change of busy_ or error_ reaches the widgets only through another
// call of this method.
void DiroSocialInboxPage::refreshRows() {
  if (refresh_) refresh_->set_sensitive(!busy_);
  std::vector<DiroInboxRow> rows;
  DiroInboxRow header{.part = DiroInboxRow::Part::header, .key = "vesh-inbox-header"};
  header.error = error_;
  header.busy = busy_;
  // True only for a list that was loaded and has no entries. Before the first load shown_ is
  // unset, and the page does not claim to be empty.
  header.empty = shown_ && shown_->empty();
  rows.push_back(std::move(header));
  if (shown_) {
    const bool canOpen = !busy_ && collaboration_->canOpenConversation();
    for (std::size_t i = 0; i < shown_->size(); ++i) {
      const platform::Json& entry = (*shown_)[i];
      rows.push_back({.part = DiroInboxRow::Part::entry, .key = rowKeyOf(entry, i), .entry = entry,
                      .busy = busy_, .canOpen = canOpen});
    }
  }
  // The footer row is there even without older pages; buildRow then leaves it blank.
  rows.push_back({.part = DiroInboxRow::Part::footer, .key = "vesh-inbox-footer", .busy = busy_,
                  .older = pageCursor_.has_value()});
  rows_.assign(std::move(rows));
}

std::unique_ptr<Gtk::Widget> DiroSocialInboxPage::buildRow(int index) {
  // A reference into the row model, which the next refreshRows replaces. Click handlers must
  // therefore copy what they need from it.
  const DiroInboxRow& row = rows_.at(index);
  if (row.part == DiroInboxRow::Part::entry) return buildEntry(row);
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  if (row.part == DiroInboxRow::Part::header) {
    if (row.error) box->pack_start(collaborationError(*row.error, "vesh-inbox-error"), Gtk::PACK_SHRINK);
    if (row.busy) box->pack_start(collaborationProgress("vesh-inbox-progress"), Gtk::PACK_SHRINK);
    if (row.empty) {
      box->pack_start(collaborationText("Your Dropbox is empty.", "diro-body-large", "vesh-inbox-empty"),
                      Gtk::PACK_SHRINK);
    }
  } else if (row.older) {
    Gtk::Button& older = collaborationTextButton("Older messages", "vesh-inbox-older");
    older.set_halign(Gtk::ALIGN_CENTER);
    older.set_sensitive(!row.busy);
    older.signal_clicked().connect([this] { lifetime_.spawn(load(true), "Loading older Dropbox messages"); });
    box->pack_start(older, Gtk::PACK_SHRINK);
  }
  box->show_all();
  return box;
}

// Builds one entry's card, with the parts depending on its kind: an open button for chat and
// prayer, a title and answer buttons for a calendar request. Widget keys end in the entry's id so
// that buttons of different cards can be told apart.
std::unique_ptr<Gtk::Widget> DiroSocialInboxPage::buildEntry(const DiroInboxRow& row) {
  const platform::Json& entry = row.entry;
  const std::string id = memberShown(entry, "id");
  const std::string kind = memberText(entry, "kind").value_or("");
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  card->pack_start(collaborationText(headingOf(entry), "diro-title-medium"), Gtk::PACK_SHRINK);
  if (std::optional<std::string> from = memberText(entry, "fromName")) {
    card->pack_start(collaborationText("From " + *from, "diro-body-medium"), Gtk::PACK_SHRINK);
  }
  if (kind == "calendar_request") {
    if (std::optional<std::string> title = memberText(entry, "title"); title && !platform::diroIsBlank(*title)) {
      card->pack_start(collaborationText(*title, "diro-title-small"), Gtk::PACK_SHRINK);
    }
  }
  card->pack_start(collaborationText(memberText(entry, "body").value_or(""), "diro-body-large"), Gtk::PACK_SHRINK);
  if (kind == "chat" || kind == "prayer") {
    if (std::optional<std::string> chatId = memberText(entry, "chatId")) {
      Gtk::Button& open = collaborationTextButton("Open conversation", "vesh-inbox-open-" + id, "chat-message-new-symbolic");
      open.set_sensitive(row.canOpen);
      // The chat id is copied, since the row may be gone by the time of the click.
      open.signal_clicked().connect([this, chat = *chatId] {
        lifetime_.spawn(openConversation(chat), "Opening a conversation from the Dropbox");
      });
      card->pack_start(open, Gtk::PACK_SHRINK);
    }
  }
  if (hasMember(entry, "day")) {
    card->pack_start(collaborationText(memberShown(entry, "day") + " " + memberShown(entry, "time"), "diro-body-medium",
                                       "vesh-inbox-day-" + id),
                     Gtk::PACK_SHRINK);
  }
  // Empty when the status is missing or not text. Such a value is not equal to "pending", so it
  // offers no answers, and the branch further down shows a status only if the entry has one.
  const std::optional<std::string> status = memberText(entry, "status");
  if (kind == "calendar_request" && status == "pending") {
    auto* answers = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto answer = [&](const char* label, const char* key, const char* response) {
      auto* button = Gtk::make_managed<Gtk::Button>(label);
      button->get_style_context()->add_class("diro-outlined");
      ui::setKey(*button, std::string(key) + id);
      button->set_sensitive(!row.busy);
      // The handler holds its own copy of the entry, because respond needs the whole of it after
      // the row is replaced. response points to a string literal and stays valid.
      button->signal_clicked().connect([this, entry, response] {
        lifetime_.spawn(respond(entry, response), "Answering a calendar request");
      });
      answers->pack_start(*button, Gtk::PACK_SHRINK);
    };
    // A request for a slot can be accepted or declined; a message without one can only be
    // acknowledged.
    if (hasMember(entry, "slot")) {
      answer("Yes", "vesh-inbox-yes-", "accepted");
      answer("No", "vesh-inbox-no-", "declined");
    } else {
      answer("Acknowledge message", "vesh-inbox-acknowledge-", "acknowledged");
    }
    card->pack_start(*answers, Gtk::PACK_SHRINK);
  } else if (hasMember(entry, "status") && status != "pending") {
    card->pack_start(collaborationText(memberShown(entry, "status"), "diro-label-large", "vesh-inbox-status-" + id),
                     Gtk::PACK_SHRINK);
  }
  auto built = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  built->pack_start(themedCard(*card), Gtk::PACK_EXPAND_WIDGET);
  built->show_all();
  return built;
}

// Handles both the loss of the account and new entries. On sign-out the list, the cursor and the
// set of reported ids are dropped together, so nothing of the old account carries over to the next
// one.
void DiroSocialInboxPage::onModelChanged() {
  if (!collaboration_->isCurrent()) {
    shown_.reset();
    pageCursor_.reset();
    reported_.clear();
    error_ = kSignedOut;
    refreshRows();
    return;
  }
  // During the page's own load this is passed over, as load reads the items itself once its
  // refresh ends.
  if (busy_) return;
  // Once older pages were loaded, pageCursor_ points past them. Taking the model's cursor then
  // would make "Older messages" fetch the same pages again.
  if (!paged_) pageCursor_ = collaboration_->nextCursor();
  // Newest first, the older pages kept below.
  showSnapshot(collaboration_->items(), true, false);
}

// Puts entries on the page, either in place of the list or merged into it by id, with append
// telling where new ones go. It clears any error and reports only the ids passed in, not the whole
// list.
void DiroSocialInboxPage::showSnapshot(std::vector<platform::Json> entries, bool merge, bool append) {
  // Collected first, because the entries may be moved away below.
  std::vector<std::string> ids;
  for (const platform::Json& entry : entries) {
    if (std::optional<std::string> id = collaborationEntryId(entry)) ids.push_back(*id);
  }
  shown_ = merge ? mergeEntriesById(shown_.value_or(std::vector<platform::Json>{}), entries, append) : std::move(entries);
  error_.reset();
  refreshRows();
  lifetime_.spawn(reportSeen(std::move(ids)), "Reporting the Dropbox as seen");
}

// Fetches the newest entries, or with more the page behind pageCursor_. Without a cursor a call
// for more turns into a refresh. A failure leaves the shown list in place under the error
// sentence.
platform::Task<void> DiroSocialInboxPage::load(bool more) {
  if (busy_) co_return;
  if (!collaboration_->isCurrent()) {
    // Nobody to load for (a page opened signed out): the page says so rather than stay blank;
    // a sentence already shown (the account went) stays.
    if (!error_) {
      error_ = kLoadFailed;
      refreshRows();
    }
    co_return;
  }
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  busy_ = true;
  refreshRows();
  std::optional<std::vector<platform::Json>> entries;
  try {
    if (!more || !pageCursor_) {
      platform::Task<void> refresh = collaboration_->refreshInbox();
      co_await std::move(refresh);
      // The page may have been destroyed during the wait, so even inside the try block no member
      // is touched before this check.
      if (ticket.holds()) {
        entries = collaboration_->items();
        pageCursor_ = collaboration_->nextCursor();
        paged_ = false;
      }
    } else {
      platform::Task<platform::Json> page = collaboration_->inboxPage(*pageCursor_);
      platform::Json reply = co_await std::move(page);
      if (ticket.holds()) {
        entries = entriesOf(reply);
        auto next = reply.find("nextCursor");
        // A reply without a proper cursor marks the last page: the cursor is emptied and the
        // "Older messages" button goes away.
        pageCursor_ = next != reply.end() && next->is_object() ? std::optional(*next) : std::nullopt;
        paged_ = true;
      }
    }
  } catch (...) {
    if (ticket.holds()) error_ = kLoadFailed;
  }
  if (!ticket.holds()) co_return;
  // If the account went during the wait, the entries are dropped and the signed-out state set by
  // onModelChanged stays. For an older page more is true twice, so it is merged and appended; a
  // refresh replaces the list.
  if (entries && collaboration_->isCurrent()) showSnapshot(std::move(*entries), more, more);
  // showSnapshot has drawn the rows while busy_ was still set, so they are drawn once more to
  // enable their buttons.
  busy_ = false;
  refreshRows();
}

// A quiet refresh that leaves busy_ alone, so there is no progress sign and the buttons stay
// usable. It is skipped while the page is out of sight; returning to the foreground starts one at
// once.
platform::Task<void> DiroSocialInboxPage::poll() {
  if (!visible() || !collaboration_->isCurrent()) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  try {
    // What it brings reaches the page through the model's notification.
    platform::Task<void> refresh = collaboration_->refreshInbox();
    co_await std::move(refresh);
  } catch (...) {
    if (ticket.holds() && collaboration_->isCurrent()) {
      error_ = kPollFailed;
      refreshRows();
    }
  }
}

// Marks entries as seen, one frame after they were put on the page and only if it is visible then.
// Ids passed over because the page was hidden are not recorded, so they can still be reported when
// shown again.
platform::Task<void> DiroSocialInboxPage::reportSeen(std::vector<std::string> ids) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  ui::NextFrame frame(*this);
  co_await frame;
  if (!ticket.holds() || !visible() || !collaboration_->isCurrent()) co_return;
  std::vector<std::string> fresh;
  for (const std::string& id : ids) {
    // An id is recorded before the call, so a second snapshot during the wait does not send it
    // again. With "a" already recorded, the ids "a" and "b" send only "b".
    if (reported_.insert(id).second) fresh.push_back(id);
  }
  if (fresh.empty()) co_return;
  try {
    platform::Task<void> seen = collaboration_->markSeen(fresh);
    co_await std::move(seen);
  } catch (...) {
    if (!ticket.holds()) co_return;
    // Reported again the next time they are shown.
    for (const std::string& id : fresh) reported_.erase(id);
    if (collaboration_->isCurrent()) {
      error_ = kSeenFailed;
      refreshRows();
    }
  }
}

// The parameters are taken by value because the coroutine goes on after the clicked button and its
// row may be gone.
platform::Task<void> DiroSocialInboxPage::respond(platform::Json entry, std::string answer) {
  if (busy_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  busy_ = true;
  refreshRows();
  try {
    platform::Task<platform::Json> answering = collaboration_->calendar(respondArguments(entry, answer));
    platform::Json reply = co_await std::move(answering);
    // shown_ is tested as well, since a sign-out during the wait empties it.
    if (ticket.holds() && collaboration_->isCurrent() && shown_) {
      // The buttons give way to the status the service answered.
      const platform::Json status = reply.contains("status") ? reply["status"] : platform::Json();
      const std::optional<std::string> id = collaborationEntryId(entry);
      for (platform::Json& shown : *shown_) {
        // Entries are matched by id; one without an id is matched by its whole content, so it is
        // found only if it has not changed since the click.
        if (id ? collaborationEntryId(shown) == id : shown == entry) shown["status"] = status;
      }
    }
  } catch (...) {
    if (ticket.holds()) error_ = kAnswerFailed;
  }
  if (!ticket.holds()) co_return;
  busy_ = false;
  refreshRows();
}

// busy_ is set for the whole opening, which disables the other open and answer buttons and makes a
// second click return at once. A failure leaves the list as it is and shows a sentence above it.
platform::Task<void> DiroSocialInboxPage::openConversation(std::string chatId) {
  if (busy_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  busy_ = true;
  refreshRows();
  try {
    platform::Task<void> opening = collaboration_->openConversation(*this, chatId);
    co_await std::move(opening);
  } catch (...) {
    if (ticket.holds()) error_ = kOpenFailed;
  }
  if (!ticket.holds()) co_return;
  busy_ = false;
  refreshRows();
}

}  // namespace diro::messenger
