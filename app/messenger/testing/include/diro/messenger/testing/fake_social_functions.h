#pragma once

// The community's Dropbox and friend calendars as the hosted functions "diroSocialInbox" and
// "diroSocialCalendar" keep them, per account, in memory on the loopback fake backend; what
// the collaboration model and every messenger screen test talk to.
//
// The inbox lists newest first, `inboxPageSize` entries a page, with an opaque cursor
// ({"offset": n}) for the next older page; "hasUnread" holds while an entry was not reported
// seen. A calendar is read only by its owner and the readers the owner let in; requests come
// only from the friends the owner accepts them from ("requestAccess" answers whether the
// caller is one of those). A friend's "request" lands among the
// owner's requests of that day and as a "calendar_request" entry in the owner's Dropbox; the
// owner's "respond" answers it, and an accepted appointment is written into the owner's day,
// which marks the calendar as changed until "seenUpdates". Replies a test wants broken are
// scripted on the backend as usual (backend.scriptNext(kInbox, ...)).
//
//   FakeSocialFunctions social(account.backend);
//   social.post(uid, {{"id", "i1"}, {"kind", "chat"}, {"body", "Hi"}, {"chatId", "c1"}});
//   social.calendar(friendUid).readers.insert(uid);
//   social.calendar(friendUid).requesters.insert(uid);

#include <diro/platform/json.h>
#include <diro/testing/fake_firebase_backend.h>

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace diro::messenger::testing {

using platform::Json;

class FakeSocialFunctions {
 public:
  static constexpr const char* kInbox = "diroSocialInbox";
  static constexpr const char* kCalendar = "diroSocialCalendar";

  struct Inbox {
    // Entry maps, newest first.
    std::vector<Json> items;
    // The ids reported seen.
    std::set<std::string> seen;
  };
  struct Calendar {
    // Who may read this calendar, and who may send it requests and messages.
    std::set<std::string> readers;
    std::set<std::string> requesters;
    // Day key -> slots ("0" to "5" -> slot map).
    std::map<std::string, Json> days;
    // Request maps of friends ("id", "requestId", "day", "slot" unless a plain message,
    // "fromName", "title", "time", "message", "status"), oldest first.
    std::vector<Json> requests;
    // The owner's calendar changed since its owner last saw it.
    bool updated = false;
    int updateVersion = 0;
  };

  explicit FakeSocialFunctions(diro::testing::FakeFirebaseBackend& backend);

  Inbox& inbox(const std::string& uid) { return inboxes_[uid]; }
  Calendar& calendar(const std::string& uid) { return calendars_[uid]; }
  // Puts an entry on top of the account's Dropbox.
  void post(const std::string& uid, Json item);
  // A friend's request as "request" stores it, without the call; a fresh id when none is
  // given. Returns the request.
  Json addRequest(const std::string& ownerUid, const std::string& fromUid, const std::string& day,
                  std::optional<int> slot, const std::string& title, const std::string& message,
                  const std::string& time = "", const std::string& requestId = "");
  // The name requests and entries carry for `uid` ("fromName"); the uid when none was given.
  std::map<std::string, std::string> names;

  std::size_t inboxPageSize = 20;
  std::size_t requestPageSize = 20;

 private:
  diro::testing::ScriptedResponse inboxCall(const diro::testing::FakeCallableRequest& call);
  diro::testing::ScriptedResponse calendarCall(const diro::testing::FakeCallableRequest& call);
  diro::testing::ScriptedResponse request(const std::string& caller, const Json& data);
  diro::testing::ScriptedResponse requests(const std::string& caller, const Json& data);
  diro::testing::ScriptedResponse respond(const std::string& caller, const Json& data);
  // Whether `caller` may read `owner`'s calendar.
  bool mayRead(const std::string& caller, const std::string& owner);
  std::string nameOf(const std::string& uid) const;

  std::map<std::string, Inbox> inboxes_;
  std::map<std::string, Calendar> calendars_;
};

}  // namespace diro::messenger::testing
