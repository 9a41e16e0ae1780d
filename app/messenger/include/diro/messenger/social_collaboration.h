#pragma once

// DiroSocialCollaboration: the change-notifying model of one member's community inbox (the
// "Dropbox") and of the friend-calendar exchange, and the only gateway to the backend
// functions "diroSocialInbox", "diroSocialCalendar" and "sendDiroSocialMessage". The home
// makes one per connected account; the online adapter sends chat messages and prayers through
// send(); the inbox, calendar pages and labels and the device calendar read and listen to it.
//
// It acts only while it is current: not closed, and the account signed in now is the one it
// was made for. Every operation checks that before it sends and again when the reply comes,
// so a reply that belongs to a previous account is dropped. Listeners are told after each
// inbox refresh, after each calendar-flag change and at close().
//
//   auto collaboration = std::make_shared<DiroSocialCollaboration>(caller, opener, currentUid);
//   Subscription s = collaboration->listen([&] { rebuild(); });
//   co_await collaboration->refreshInbox();
//   co_await collaboration->send(chatId, "Peace be with you", /*isPrayer=*/true);

#include <diro/platform/change_notifier.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Gtk {
class Widget;
}

namespace diro::messenger {

class DiroSocialCollaboration : public platform::ChangeNotifier {
 public:
  // Calls one backend function for the owner: (function name, argument map) -> the reply.
  using BackendCaller =
      std::function<platform::Task<platform::Json>(std::string functionName, platform::Json arguments)>;
  // Opens the private conversation page from the page that asks.
  using ConversationOpener =
      std::function<platform::Task<void>(Gtk::Widget& context, std::string chatId)>;
  // The uid signed in right now, or none.
  using CurrentUidReader = std::function<std::optional<std::string>()>;

  static constexpr const char* kSignInAgain = "Sign in again to use Kaelo Online.";
  static constexpr const char* kIncompleteResponse = "Kaelo Online returned an incomplete response.";
  static constexpr const char* kConversationUnavailable = "This conversation could not be opened.";

  // Reads the current uid once as the owner. ArgumentError when a function is missing.
  DiroSocialCollaboration(BackendCaller backendCaller, ConversationOpener conversationOpener,
                          CurrentUidReader currentUid);
  ~DiroSocialCollaboration() override;

  const std::optional<std::string>& ownerUid() const { return ownerUid_; }
  // Not closed, and the owner is the account signed in at this moment.
  bool isCurrent() const;
  bool canOpenConversation() const { return isCurrent(); }

  // The first inbox page of the last refresh (newest first); empty when not current.
  std::vector<platform::Json> items() const;
  bool hasUnread() const;
  bool hasCalendarUpdates() const;
  // The cursor of the next older inbox page, as the last refresh received it.
  const std::optional<platform::Json>& nextCursor() const { return nextCursor_; }

  // Refreshes the first inbox page. Callers while a refresh runs share it (one "list"
  // request). A failed refresh changes nothing and notifies nobody.
  platform::Task<void> refreshInbox();
  // One "list" page from `cursor` (the first page without one); changes no state.
  platform::Task<platform::Json> inboxPage(std::optional<platform::Json> cursor);
  // Marks the items seen, then refreshes the inbox.
  platform::Task<void> markSeen(std::vector<std::string> ids);
  // One "diroSocialCalendar" operation (the map carries "operation"); its reply. An answer
  // that changed the own calendar, or a "seenUpdates" that no newer change overtook, sets the
  // calendar-updates flag and notifies.
  platform::Task<platform::Json> calendar(platform::Json operation);
  // Sends a chat message (or a prayer) with a fresh message id.
  platform::Task<void> send(std::string chatId, std::string text, bool isPrayer);
  // Opens the conversation through the opener; the id must be a safe message identifier.
  platform::Task<void> openConversation(Gtk::Widget& context, std::string chatId);

  // The day key: the year (at least four digits), two-digit month and day, joined by "-".
  static std::string dateKey(std::chrono::year_month_day day);
  // 24 secure random bytes as 48 lower-case hexadecimal digits.
  static std::string newRequestId();

  // Closes the model for good: the items empty, both flags false, listeners told once.
  void close();
  bool isClosed() const { return closed_; }

 private:
  platform::Task<platform::Json> call(std::string functionName, platform::Json arguments);
  platform::Task<bool> refresh();
  void setCalendarUpdates(bool value, std::uint64_t version);

  BackendCaller backendCaller_;
  ConversationOpener conversationOpener_;
  CurrentUidReader currentUid_;
  std::optional<std::string> ownerUid_;
  bool closed_ = false;
  bool unread_ = false;
  bool calendarUpdates_ = false;
  std::vector<platform::Json> items_;
  std::optional<platform::Json> nextCursor_;
  platform::SharedPending<bool> inboxRefresh_;
  // Advanced by every calendar-flag change of calendar(); an inbox refresh or "seenUpdates"
  // that started before a newer change leaves the flag alone.
  std::uint64_t calendarVersion_ = 0;
  // Replies that come back after the model is gone change nothing.
  platform::Lifetime lifetime_;
};

}  // namespace diro::messenger
