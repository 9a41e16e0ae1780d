/*
 * Answers the two hosted functions from in-memory maps keyed by account. The constructor registers
 * one handler per function, and each handler picks its branch by the "operation" text of the call.
 * Inbox and calendar state meet in addRequest, which writes a request to both, and in respond,
 * which updates both through the shared "requestId". Looking up an account creates it empty, so
 * tests need not set one up first.
 */
#include <diro/messenger/testing/fake_social_functions.h>

#include <algorithm>
#include <utility>

namespace diro::messenger::testing {
namespace {

using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using diro::testing::ScriptedResponse;

// A missing key and a value that is not text both give "", so a call without an operation ends in
// the unknown operation error.
std::string textOf(const Json& data, const char* key) {
  auto found = data.find(key);
  return found != data.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// One page of `entries` from the cursor {"offset": n} (the first page without one), and the
// cursor of the page after it (null when it is the last).
std::pair<std::vector<Json>, Json> pageOf(const std::vector<Json>& entries, const Json& data, std::size_t size) {
  std::size_t offset = 0;
  if (auto cursor = data.find("cursor"); cursor != data.end() && cursor->is_object()) {
    // Clamping keeps the iterators below in range: an offset past the end gives an empty page and
    // no next cursor.
    offset = std::min<std::size_t>(cursor->value("offset", std::size_t{0}), entries.size());
  }
  const std::size_t end = std::min(entries.size(), offset + size);
  std::vector<Json> page(entries.begin() + static_cast<std::ptrdiff_t>(offset),
                         entries.begin() + static_cast<std::ptrdiff_t>(end));
  // With 45 entries and a size of 20, the cursors are 20, then 40, then null after the last five.
  Json next = end < entries.size() ? Json{{"offset", end}} : Json(nullptr);
  return {std::move(page), std::move(next)};
}

// One shared refusal for reading a month or day and for sending a request, so these cases look the
// same to the caller.
ScriptedResponse privateCalendar() {
  return FakeFirebaseBackend::callableError("PERMISSION_DENIED", "This calendar is private.");
}

}  // namespace

FakeSocialFunctions::FakeSocialFunctions(diro::testing::FakeFirebaseBackend& backend) {
  // Both handlers capture this object by pointer, so it must outlive every call the backend makes
  // to them and must not be moved.
  backend.function(kInbox, [this](const FakeCallableRequest& call) { return inboxCall(call); });
  backend.function(kCalendar, [this](const FakeCallableRequest& call) { return calendarCall(call); });
}

void FakeSocialFunctions::post(const std::string& uid, Json item) {
  std::vector<Json>& items = inboxes_[uid].items;
  // Inserting at the front keeps the list newest first, and invalidates references a test holds
  // into the items.
  items.insert(items.begin(), std::move(item));
}

std::string FakeSocialFunctions::nameOf(const std::string& uid) const {
  // find is used because this method is const and operator[] would add an empty name.
  auto found = names.find(uid);
  return found != names.end() ? found->second : uid;
}

bool FakeSocialFunctions::mayRead(const std::string& caller, const std::string& owner) {
  // An unknown owner gets an empty calendar here; its reader set is empty, so anyone but the owner
  // is refused.
  return caller == owner || calendars_[owner].readers.contains(caller);
}

Json FakeSocialFunctions::addRequest(const std::string& ownerUid, const std::string& fromUid, const std::string& day,
                                     std::optional<int> slot, const std::string& title, const std::string& message,
                                     const std::string& time, const std::string& requestId) {
  Calendar& owner = calendars_[ownerUid];
  // The number counts the owner's requests of all days: with one stored and day "2030-05-01", the
  // next id is "r2-2030-05-01".
  const std::string id = !requestId.empty() ? requestId : "r" + std::to_string(owner.requests.size() + 1) + "-" + day;
  Json request{{"id", id},       {"requestId", id}, {"day", day},         {"fromName", nameOf(fromUid)},
               {"title", title}, {"time", time},    {"message", message}, {"status", "pending"}};
  // The key is left out for a plain message; respond tells an appointment from a message by its
  // presence.
  if (slot) request["slot"] = *slot;
  owner.requests.push_back(request);
  // The inbox entry has its own "id" with a prefix, which is what "seen" reports. "requestId"
  // stays equal to the request's id, so respond can find the entry.
  Json entry{{"id", "calendar-" + id}, {"kind", "calendar_request"}, {"requestId", id},
             {"fromName", nameOf(fromUid)}, {"title", title}, {"body", message},
             {"day", day}, {"time", time}, {"status", "pending"}};
  if (slot) entry["slot"] = *slot;
  post(ownerUid, std::move(entry));
  return request;
}

ScriptedResponse FakeSocialFunctions::inboxCall(const FakeCallableRequest& call) {
  // Calls without a uid share the account with the empty key.
  const std::string caller = call.uid.value_or("");
  Inbox& own = inboxes_[caller];
  const std::string operation = textOf(call.data, "operation");
  if (operation == "seen") {
    if (auto ids = call.data.find("ids"); ids != call.data.end() && ids->is_array()) {
      for (const Json& id : *ids) {
        // Ids are recorded without checking that an entry exists, and elements that are not text
        // are skipped. The call succeeds even without a list.
        if (id.is_string()) own.seen.insert(id.get<std::string>());
      }
    }
    return FakeFirebaseBackend::result(Json::object());
  }
  if (operation != "list") return FakeFirebaseBackend::callableError("INVALID_ARGUMENT", "Unknown Dropbox operation.");
  auto [page, next] = pageOf(own.items, call.data, inboxPageSize);
  // Checks the whole inbox rather than the page, so an unseen entry on an older page still sets
  // the flag.
  const bool unread = std::any_of(own.items.begin(), own.items.end(), [&](const Json& item) {
    return !own.seen.contains(item.value("id", ""));
  });
  return FakeFirebaseBackend::result(
      {{"items", page}, {"nextCursor", next}, {"hasUnread", unread}, {"hasCalendarUpdates", calendars_[caller].updated}});
}

ScriptedResponse FakeSocialFunctions::calendarCall(const FakeCallableRequest& call) {
  const std::string caller = call.uid.value_or("");
  const Json& data = call.data;
  const std::string operation = textOf(data, "operation");
  const std::string owner = textOf(data, "ownerUid");
  if (operation == "requestAccess") {
    // A refusal here is a normal result with "allowed" false, not an error. Owners get false for
    // their own calendar.
    return FakeFirebaseBackend::result({{"allowed", caller != owner && calendars_[owner].requesters.contains(caller)}});
  }
  if (operation == "month") {
    if (!mayRead(caller, owner)) return privateCalendar();
    const Calendar& calendar = calendars_[owner];
    // The trailing dash stops a partial month from matching: "2030-1" becomes "2030-1-", which
    // does not begin "2030-10-02".
    const std::string prefix = textOf(data, "month") + "-";
    Json days = Json::object();
    for (const auto& [day, slots] : calendar.days) {
      if (day.rfind(prefix, 0) == 0) days[day] = {{"slots", slots}};
    }
    return FakeFirebaseBackend::result({{"days", days}, {"updateVersion", calendar.updateVersion}});
  }
  if (operation == "read") {
    if (!mayRead(caller, owner)) return privateCalendar();
    const Calendar& calendar = calendars_[owner];
    // A day without stored slots is answered with an empty map. The revision belongs to the whole
    // calendar, not to this day.
    auto day = calendar.days.find(textOf(data, "day"));
    return FakeFirebaseBackend::result(
        {{"slots", day != calendar.days.end() ? day->second : Json::object()}, {"revision", calendar.updateVersion}});
  }
  if (operation == "request") return request(caller, data);
  if (operation == "requests") return requests(caller, data);
  if (operation == "respond") return respond(caller, data);
  if (operation == "seenUpdates") {
    Calendar& own = calendars_[caller];
    // The flag clears only if the caller saw the latest version: at version 3, reporting 2 leaves
    // it set. A missing version counts as -1, below the starting 0.
    if (data.value("version", -1) >= own.updateVersion) own.updated = false;
    return FakeFirebaseBackend::result({{"hasCalendarUpdates", own.updated}});
  }
  return FakeFirebaseBackend::callableError("INVALID_ARGUMENT", "Unknown calendar operation.");
}

ScriptedResponse FakeSocialFunctions::request(const std::string& caller, const Json& data) {
  const std::string owner = textOf(data, "ownerUid");
  if (owner == caller || !calendars_[owner].requesters.contains(caller)) return privateCalendar();
  std::optional<int> slot;
  // A slot that is not an integer counts as absent, which turns the request into a plain message.
  if (auto found = data.find("slot"); found != data.end() && found->is_number_integer()) slot = found->get<int>();
  // Slots are stored as 0 to 5, while the error text counts them from 1 to 6.
  if (slot && (*slot < 0 || *slot > 5)) {
    return FakeFirebaseBackend::callableError("INVALID_ARGUMENT", "Choose an appointment from 1 to 6.");
  }
  // The request keeps the id its sender made for it.
  addRequest(owner, caller, textOf(data, "day"), slot, textOf(data, "title"), textOf(data, "message"),
             textOf(data, "time"), textOf(data, "requestId"));
  return FakeFirebaseBackend::result(Json::object());
}

ScriptedResponse FakeSocialFunctions::requests(const std::string& caller, const Json& data) {
  const std::string day = textOf(data, "day");
  std::vector<Json> ofDay;
  // Only the caller's own calendar is listed, so no access check is needed.
  for (const Json& request : calendars_[caller].requests) {
    if (request.value("day", "") == day) ofDay.push_back(request);
  }
  // Paging follows the filter, so a cursor offset counts within this day's requests and is
  // meaningful only with the same day.
  auto [page, next] = pageOf(ofDay, data, requestPageSize);
  return FakeFirebaseBackend::result({{"requests", page}, {"nextCursor", next}});
}

ScriptedResponse FakeSocialFunctions::respond(const std::string& caller, const Json& data) {
  Calendar& own = calendars_[caller];
  const std::string id = textOf(data, "requestId");
  const std::string response = textOf(data, "response");
  if (response != "accepted" && response != "declined" && response != "acknowledged") {
    return FakeFirebaseBackend::callableError("INVALID_ARGUMENT", "Answer with accepted, declined or acknowledged.");
  }
  auto found = std::find_if(own.requests.begin(), own.requests.end(),
                            [&](const Json& request) { return request.value("requestId", "") == id; });
  if (found == own.requests.end()) return FakeFirebaseBackend::callableError("NOT_FOUND", "This request is gone.");
  // A request is answered once; a second answer would otherwise write the slot and raise the
  // version again.
  if (found->value("status", "") != "pending") {
    return FakeFirebaseBackend::callableError("FAILED_PRECONDITION", "This request was already answered.");
  }
  (*found)["status"] = response;
  // The inbox holds a separate copy of the request's data, so its status has to be changed as
  // well.
  for (Json& entry : inboxes_[caller].items) {
    if (entry.value("requestId", "") == id) entry["status"] = response;
  }
  // Declined or acknowledged requests, and accepted plain messages, change no slots and leave the
  // version alone.
  const bool appointment = found->contains("slot") && response == "accepted";
  if (appointment) {
    Json& slots = own.days[found->value("day", "")];
    // A day seen for the first time starts as JSON null and is made an object before slots are
    // added.
    if (!slots.is_object()) slots = Json::object();
    // Slot keys are text, so slot 2 is stored under "2". Accepting a request for a slot already
    // taken replaces its content.
    slots[std::to_string((*found)["slot"].get<int>())] = {{"title", (*found)["title"]},
                                                           {"time", (*found)["time"]},
                                                           {"contingency", ""},
                                                           {"sourceRequestId", id},
                                                           {"fromName", (*found)["fromName"]}};
    own.updated = true;
    // The version moves together with the flag, so a "seenUpdates" call carrying the older number
    // cannot clear this change.
    ++own.updateVersion;
  }
  return FakeFirebaseBackend::result({{"status", response}, {"calendarUpdated", appointment}});
}

}  // namespace diro::messenger::testing
