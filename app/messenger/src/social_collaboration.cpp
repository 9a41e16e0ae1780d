/*
 * Keeps one signed-in user's inbox and calendar flags and sends that user's social requests to the
 * backend. Requests pass through call, which refuses to start, or to return a reply, unless the
 * user who was signed in at construction still is. An inbox reply is read in full before members
 * change, and listeners are told afterwards. Coroutines that use members after an await take a
 * lifetime ticket first and check it on resuming. calendarVersion_ lets a slow reply notice that a
 * newer calendar change has overtaken it.
 */
#include <diro/messenger/social_collaboration.h>

#include <diro/messenger/chat_bubble_layout.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>

#include <cstdio>
#include <utility>

namespace diro::messenger {
namespace {

constexpr const char* kInbox = "diroSocialInbox";
constexpr const char* kCalendar = "diroSocialCalendar";
constexpr const char* kSendMessage = "sendDiroSocialMessage";
constexpr std::size_t kRequestIdBytes = 24;

// The co_return is never reached, but it makes this a coroutine: the exception then goes to the
// task's promise rather than straight to the caller of refreshInbox.
platform::Task<void> failWith(std::string message) {
  throw StateError(message);
  co_return;
}

platform::Task<void> awaitShared(platform::Task<bool> shared) { co_await std::move(shared); }

bool isTrue(const platform::Json& reply, const char* key) {
  auto found = reply.find(key);
  return found != reply.end() && found->is_boolean() && found->get<bool>();
}

std::string operationOf(const platform::Json& arguments) {
  if (!arguments.is_object()) return {};
  auto found = arguments.find("operation");
  return found != arguments.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// What the pages read of a "list" reply.
struct InboxPage {
  std::vector<platform::Json> items;
  std::optional<platform::Json> nextCursor;
  bool hasUnread = false;
  bool hasCalendarUpdates = false;
};

// Absent items are an empty page; items that are not a list of maps fail the reply.
InboxPage readInboxPage(const platform::Json& reply) {
  InboxPage page;
  if (auto found = reply.find("items"); found != reply.end() && !found->is_null()) {
    if (!found->is_array()) throw FormatError(DiroSocialCollaboration::kIncompleteResponse);
    page.items.reserve(found->size());
    for (const platform::Json& item : *found) {
      if (!item.is_object()) throw FormatError(DiroSocialCollaboration::kIncompleteResponse);
      page.items.push_back(item);
    }
  }
  if (auto found = reply.find("nextCursor"); found != reply.end() && found->is_object()) {
    page.nextCursor = *found;
  }
  page.hasUnread = isTrue(reply, "hasUnread");
  page.hasCalendarUpdates = isTrue(reply, "hasCalendarUpdates");
  return page;
}

// Whether a calendar reply changes the calendar-updates flag, and to what.
std::optional<bool> seenUpdatesFlag(const platform::Json& reply) {
  auto found = reply.find("hasCalendarUpdates");
  if (found == reply.end() || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

// The argument maps of the backend functions (built outside the coroutines: g++ 12 mishandles
// braced JSON literals in a coroutine frame).
platform::Json listArguments(std::optional<platform::Json> cursor) {
  platform::Json arguments{{"operation", "list"}};
  if (cursor) arguments["cursor"] = std::move(*cursor);
  return arguments;
}

platform::Json seenArguments(std::vector<std::string> ids) {
  return platform::Json{{"operation", "seen"}, {"ids", std::move(ids)}};
}

// A fresh messageId is made per call, so sending the same text again carries a different id.
platform::Json sendArguments(std::string chatId, std::string text, bool isPrayer) {
  return platform::Json{{"chatId", std::move(chatId)},
                        {"text", std::move(text)},
                        {"isPrayer", isPrayer},
                        {"messageId", DiroSocialCollaboration::newRequestId()}};
}

}  // namespace

DiroSocialCollaboration::DiroSocialCollaboration(BackendCaller backendCaller,
                                                 ConversationOpener conversationOpener,
                                                 CurrentUidReader currentUid)
    : backendCaller_(std::move(backendCaller)),
      conversationOpener_(std::move(conversationOpener)),
      currentUid_(std::move(currentUid)) {
  if (!backendCaller_ || !conversationOpener_ || !currentUid_) {
    throw ArgumentError("A collaboration needs a backend caller, an opener and a uid reader.");
  }
  // The owner is fixed here. Built while nobody is signed in, the object has no owner and
  // isCurrent stays false for good.
  ownerUid_ = currentUid_();
}

DiroSocialCollaboration::~DiroSocialCollaboration() = default;

// Asks for the uid each time rather than caching it, so a sign-out or account switch hides the
// state at once, and the same owner's return shows it again unless close was called.
bool DiroSocialCollaboration::isCurrent() const {
  if (closed_ || !ownerUid_) return false;
  std::optional<std::string> now = currentUid_();
  return now && *now == *ownerUid_;
}

std::vector<platform::Json> DiroSocialCollaboration::items() const {
  if (!isCurrent()) return {};
  return items_;
}

bool DiroSocialCollaboration::hasUnread() const { return isCurrent() && unread_; }

bool DiroSocialCollaboration::hasCalendarUpdates() const { return isCurrent() && calendarUpdates_; }

platform::Task<platform::Json> DiroSocialCollaboration::call(std::string functionName,
                                                             platform::Json arguments) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!isCurrent()) throw StateError(kSignInAgain);
  platform::Json reply = co_await backendCaller_(std::move(functionName), std::move(arguments));
  ticket.check();
  // The account may have changed while the request ran: its reply is not this owner's.
  if (!isCurrent()) throw StateError(kSignInAgain);
  if (!reply.is_object()) throw FormatError(kIncompleteResponse);
  co_return reply;
}

platform::Task<void> DiroSocialCollaboration::refreshInbox() {
  if (!isCurrent()) return failWith(kSignInAgain);
  return awaitShared(inboxRefresh_.get([this] { return refresh(); }));
}

platform::Task<bool> DiroSocialCollaboration::refresh() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Remembered so that a calendar change made during the request wins: if the version goes from 3
  // to 4 meanwhile, the items and unread flag of this reply are still taken but its calendar flag
  // is dropped.
  const std::uint64_t version = calendarVersion_;
  platform::Json reply = co_await call(kInbox, listArguments(std::nullopt));
  ticket.check();

  // The whole page is read before anything changes, so a malformed one leaves the old state.
  InboxPage page = readInboxPage(reply);
  nextCursor_ = std::move(page.nextCursor);
  items_ = std::move(page.items);
  unread_ = page.hasUnread;
  if (version == calendarVersion_) calendarUpdates_ = page.hasCalendarUpdates;
  notifyListeners();
  co_return true;
}

// Hands the raw reply to the caller and leaves items_ and nextCursor_ as they are.
platform::Task<platform::Json> DiroSocialCollaboration::inboxPage(std::optional<platform::Json> cursor) {
  co_return co_await call(kInbox, listArguments(std::move(cursor)));
}

platform::Task<void> DiroSocialCollaboration::markSeen(std::vector<std::string> ids) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  co_await call(kInbox, seenArguments(std::move(ids)));
  ticket.check();
  co_await refreshInbox();
}

platform::Task<platform::Json> DiroSocialCollaboration::calendar(platform::Json operation) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::uint64_t version = calendarVersion_;
  // Read before operation is moved into the call.
  const std::string name = operationOf(operation);
  platform::Json reply = co_await call(kCalendar, std::move(operation));
  ticket.check();
  // A confirmed response sets the flag whatever happened meanwhile, while a seenUpdates reply
  // counts only if the version is unchanged. A reply that would clear the flag is thus dropped
  // when a confirmed response arrived during its request.
  if (name == "respond" && isTrue(reply, "calendarUpdated")) {
    setCalendarUpdates(true, calendarVersion_ + 1);
  } else if (name == "seenUpdates" && version == calendarVersion_) {
    std::optional<bool> flag = seenUpdatesFlag(reply);
    if (flag) setCalendarUpdates(*flag, version + 1);
  }
  co_return reply;
}

void DiroSocialCollaboration::setCalendarUpdates(bool value, std::uint64_t version) {
  // Both members are set before listeners run, since they may read the state at once.
  calendarVersion_ = version;
  calendarUpdates_ = value;
  notifyListeners();
}

// The reply's content is dropped; a failure arrives as an exception from call. The inbox is not
// refreshed here.
platform::Task<void> DiroSocialCollaboration::send(std::string chatId, std::string text,
                                                   bool isPrayer) {
  co_await call(kSendMessage, sendArguments(std::move(chatId), std::move(text), isPrayer));
}

// The context is held by reference and must stay alive until the opener is done with it. The
// account is tested again afterwards, as it may change while the opener runs.
platform::Task<void> DiroSocialCollaboration::openConversation(Gtk::Widget& context,
                                                               std::string chatId) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!isCurrent()) throw StateError(kSignInAgain);
  if (!DiroChatBubbleLayout::validId(chatId)) throw ArgumentError(kConversationUnavailable);
  co_await conversationOpener_(context, std::move(chatId));
  ticket.check();
  if (!isCurrent()) throw StateError(kSignInAgain);
}

std::string DiroSocialCollaboration::dateKey(std::chrono::year_month_day day) {
  char key[32];
  // Zero padding makes the keys of the years 0 to 9999 sort as text in date order: 7 March 2024
  // gives "2024-03-07".
  std::snprintf(key, sizeof key, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return key;
}

std::string DiroSocialCollaboration::newRequestId() {
  // Two hex digits per byte make 24 bytes a 48-character id.
  return platform::hexEncode(platform::randomBytes(kRequestIdBytes));
}

void DiroSocialCollaboration::close() {
  if (closed_) return;
  // Set before listeners are told, so they already see isCurrent false. Requests still running are
  // not cancelled; call refuses their replies, so they cannot refill the state.
  closed_ = true;
  items_.clear();
  unread_ = false;
  calendarUpdates_ = false;
  notifyListeners();
}

}  // namespace diro::messenger
