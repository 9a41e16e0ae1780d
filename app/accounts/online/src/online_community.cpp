// The community documents: profiles, usernames, contacts, private conversations, public rooms
// and their messages.

#include <diro/accounts/online/online_service.h>

#include "online_documents.h"
#include "text.h"

#include <diro/accounts/diro_username.h>
#include <diro/accounts/online/online_failure.h>
#include <diro/accounts/online/online_values.h>
#include <diro/platform/iso_time.h>

#include <algorithm>

namespace diro::accounts {

using platform::Json;
using platform::Task;
using S = OnlineSentences;

namespace {

// Texts thrown as OnlineFailure by the operations below.
constexpr const char* kEnterDisplayName = "Enter a display name.";
constexpr const char* kBadUsername = "Username must be 3\u201330 letters, numbers, dots, underscores or hyphens.";
constexpr const char* kUsernameNotFound = "This username could not be found.";
constexpr const char* kChooseAnother = "Choose another member.";
constexpr const char* kNotVerified = "Conversation could not be verified.";
constexpr const char* kPrivateUnavailable = "This private conversation is unavailable.";
// Shares its wording with OnlineSentences, so a change there also changes what authorizeParent
// reports.
constexpr const char* kNotParticipant = S::kNotParticipant;
constexpr const char* kRoomUnavailable = "This public room is unavailable.";
constexpr const char* kMembershipUnavailable = "Room membership is unavailable.";
constexpr const char* kMembershipUnverified = "Room membership could not be verified.";
constexpr const char* kInvalidDestination = "Invalid Online destination.";
constexpr const char* kEnterMessage = "Enter a message before sending.";

using detail::listContains;

// With exactly two entries and two different ids both found, the list can hold nobody else, and
// the order does not matter: [a, b] and [b, a] both match. Callers must pass different ids,
// because [a, c] would pass for a and a; begin rules that out first.
bool isTwoPersonChat(const Json& chat, const std::string& uid, const std::string& other) {
  const Json participants = chat.value("participants", Json());
  return chat.value("type", Json()) == "private" && participants.is_array() && participants.size() == 2 &&
         listContains(participants, uid) && listContains(participants, other);
}

// Both flags must be the JSON value true; a missing flag or the text "true" does not count. The
// room whose _id is public_room needs no isPublic flag, but it must still be active.
bool isPublicActiveRoom(const Json& room) {
  return room.value("isActive", Json()) == true &&
         (room.value("isPublic", Json()) == true || room.value("_id", Json()) == "public_room");
}

using detail::timeOrEpoch;

}  // namespace

// ---- Shared steps ----------------------------------------------------------------------------

std::string DiroOnlineService::destinationOf(const std::string& destination) const {
  // Splits at the first slash, so "rooms/abc" gives the kind "rooms" and the rest "abc".
  // Everything after that slash must pass as one identifier, and only the two known kinds are
  // accepted. The text comes back unchanged, ready to be used as a document path.
  const auto slash = destination.find('/');
  if (slash == std::string::npos) throw OnlineFailure(kInvalidDestination);
  const std::string kind = destination.substr(0, slash);
  const std::string rest = destination.substr(slash + 1);
  if ((kind != "rooms" && kind != "chats") || !OnlineValues::isSafeIdentifier(rest)) {
    throw OnlineFailure(kInvalidDestination);
  }
  return destination;
}

// Reads the parent document afresh and decides from it whether uid may use what lies below. A chat
// needs uid among its participants, while a room needs only to be public and active, so reading or
// posting in a room does not require membership. The decoded parent is returned so that callers
// can use its fields without a second read.
Task<Json> DiroOnlineService::authorizeParent(std::string uid, std::string path) {
  Json parent = co_await document(uid, path);
  // Tests for a prefix; a path that does not start with "chats/" is judged by the room rule.
  if (path.rfind("chats/", 0) == 0) {
    if (!listContains(parent.value("participants", Json()), uid)) throw OnlineFailure(kNotParticipant);
  } else if (!isPublicActiveRoom(parent)) {
    throw OnlineFailure(kRoomUnavailable);
  }
  co_return parent;
}

// Goes from handle to profile in two reads: usernames/<normalized handle> gives the owner's uid,
// and users/<uid> gives the profile. Callers rely on the _id in the result to know whom the handle
// belongs to.
Task<Json> DiroOnlineService::resolve(std::string uid, std::string handle) {
  std::string username;
  try {
    username = DiroUsername::normalize(handle);
  } catch (const FormatError&) {
    throw OnlineFailure(kBadUsername);
  }
  Json lookup = co_await document(uid, "usernames/" + username);
  const Json owner = lookup.value("uid", Json());
  if (!owner.is_string()) throw OnlineFailure(kUsernameNotFound);
  // The uid comes from a stored document, so it goes through id() before it becomes part of a
  // path.
  co_return co_await document(uid, "users/" + id(owner.get<std::string>()));
}

// ---- Profiles and contacts -------------------------------------------------------------------

Task<Json> DiroOnlineService::profile(std::optional<std::string> uid) {
  // Without a uid this reads the account's own profile. Only that one may be missing, in which
  // case the result is an empty object with no _id; a missing profile of another member is a
  // failure.
  return scoped<Json>([this, uid](std::string me) -> Task<Json> {
    const std::string target = uid ? id(*uid) : me;
    co_return co_await document(me, "users/" + target, /*missingOkay=*/target == me);
  });
}

// Unlike profile(), accepts a missing document for whichever uid is asked. Callers see absence as
// an empty object, not as null.
Task<Json> DiroOnlineService::profileIfPresent(std::string uid) {
  return scoped<Json>([this, uid](std::string me) -> Task<Json> {
    co_return co_await document(me, "users/" + id(uid), /*missingOkay=*/true);
  });
}

Task<void> DiroOnlineService::saveProfile(std::string aboutMe, std::string displayName, std::string handle,
                                          std::optional<std::string> templeName) {
  return scoped<void>([this, aboutMe, displayName, handle, templeName](std::string me) -> Task<void> {
    // The name is judged after trimming, so a name of spaces alone is refused before a request is
    // sent.
    const std::string name = detail::trimmed(displayName);
    if (name.empty()) throw OnlineFailure(kEnterDisplayName);
    Fields fields = {{"uid", me}, {"displayName", name}, {"aboutMe", aboutMe}, {"handle", detail::trimmed(handle)}};
    // An absent templeName stays out of the update mask, which leaves the stored one as it is; an
    // empty text is written and replaces it.
    if (templeName) fields.emplace_back("templeName", detail::trimmed(*templeName));
    // There is no precondition, so the first save creates the document. On later saves the mask
    // limits the change to these fields and updatedAt, and others, such as the vadovIds list kept
    // by addContact, survive.
    Json writes = Json::array({update("users/" + me, fields, std::nullopt, {"updatedAt"})});
    co_await commit(me, std::move(writes));
  });
}

// Last step of both ways to add a contact. It expects a profile already read by document(), whose
// _id names the member, and returns that same profile once the commit is confirmed.
Task<Json> DiroOnlineService::addContact(std::string uid, Json profile) {
  const std::string other = profile.value("_id", "");
  if (other == uid) throw OnlineFailure(kChooseAnother);
  // appendMissingElements lets the server merge the id into the list, so adding the same member
  // twice leaves one entry, and additions from two devices do not overwrite each other. Sending
  // the whole list would lose that.
  Json transforms = Json::array({Json{{"fieldPath", "vadovIds"},
                                      {"appendMissingElements", {{"values", Json::array({OnlineValues::encode(other)})}}}},
                                 serverTime("vadovUpdatedAt")});
  // The account's own users document must already exist; without one the commit is refused instead
  // of creating a profile that holds only contacts.
  Json writes = Json::array({transform("users/" + uid, transforms, Json{{"exists", true}})});
  co_await commit(uid, std::move(writes));
  co_return profile;
}

Task<Json> DiroOnlineService::addVadov(std::string handle) {
  return scoped<Json>([this, handle](std::string me) -> Task<Json> {
    Json other = co_await resolve(me, handle);
    co_return co_await addContact(me, std::move(other));
  });
}

Task<Json> DiroOnlineService::addVadovByUid(std::string uid) {
  return scoped<Json>([this, uid](std::string me) -> Task<Json> {
    // id() checks the uid here, before the next line joins it to a path. Comparing first also
    // saves a read when members choose themselves.
    if (id(uid) == me) throw OnlineFailure(kChooseAnother);
    Json other = co_await document(me, "users/" + uid);
    co_return co_await addContact(me, std::move(other));
  });
}

// ---- Conversations ---------------------------------------------------------------------------

Task<std::vector<Json>> DiroOnlineService::recentChatsOf(std::string uid) {
  // Asks for chats whose participants array holds uid, at most 100. The query sets no order, so
  // the sort below provides it.
  Json extra = {{"where", {{"fieldFilter", {{"field", {{"fieldPath", "participants"}}},
                                            {"op", "ARRAY_CONTAINS"},
                                            {"value", OnlineValues::encode(uid)}}}}},
                {"limit", 100}};
  std::vector<Json> chats = co_await query(uid, "chats", extra);
  // Checks membership again on the decoded documents, so the result does not rest on the server's
  // filter alone.
  std::erase_if(chats, [&uid](const Json& chat) { return !listContains(chat.value("participants", Json()), uid); });
  // Newest first. A chat with no readable lastMessageTime counts as 1970 and lands at the end, and
  // the stable sort keeps chats with equal times in the order received.
  std::stable_sort(chats.begin(), chats.end(), [](const Json& a, const Json& b) {
    return timeOrEpoch(a.value("lastMessageTime", Json())) > timeOrEpoch(b.value("lastMessageTime", Json()));
  });
  co_return chats;
}

Task<std::vector<Json>> DiroOnlineService::recentChats() {
  return scoped<std::vector<Json>>([this](std::string me) { return recentChatsOf(me); });
}

// Returns the existing chat of the two members if recentChatsOf lists one, and otherwise creates
// it. With several matches the most recently used wins, because the list is sorted newest first.
Task<Json> DiroOnlineService::begin(std::string uid, std::string other) {
  if (other == uid) throw OnlineFailure(kChooseAnother);
  const std::vector<Json> chats = co_await recentChatsOf(uid);
  for (const Json& chat : chats) {
    if (isTwoPersonChat(chat, uid, other)) co_return chat;
  }
  const std::string chatId = newDocumentId();
  const Fields fields = {{"participants", Json::array({uid, other})},
                         {"type", "private"},
                         {"typing", Json::object()},
                         {"lastMessage", nullptr},
                         {"lastMessageSender", nullptr}};
  // The exists=false condition makes the commit fail rather than overwrite a document that already
  // has this id. lastMessageTime is set at creation, so a chat without messages still sorts as
  // recent.
  Json writes = Json::array({update("chats/" + chatId, fields, Json{{"exists", false}}, {"lastMessageTime"})});
  co_await commit(uid, std::move(writes));
  // Reads the chat back because the caller needs the stored form, with _id, _updateTime and the
  // server's lastMessageTime, none of which the local fields have.
  Json chat = co_await document(uid, "chats/" + chatId);
  if (!isTwoPersonChat(chat, uid, other)) throw OnlineFailure(kNotVerified);
  co_return chat;
}

Task<Json> DiroOnlineService::beginConversation(std::string handle) {
  return scoped<Json>([this, handle](std::string me) -> Task<Json> {
    Json other = co_await resolve(me, handle);
    co_return co_await begin(me, other.value("_id", ""));
  });
}

Task<Json> DiroOnlineService::beginConversationByUid(std::string uid) {
  return scoped<Json>([this, uid](std::string me) -> Task<Json> {
    if (id(uid) == me) throw OnlineFailure(kChooseAnother);
    // The profile itself is not used; the read fails when the member does not exist, so no chat is
    // opened with an unknown uid.
    co_await document(me, "users/" + uid);
    co_return co_await begin(me, uid);
  });
}

Task<Json> DiroOnlineService::conversation(std::string chatId) {
  return scoped<Json>([this, chatId](std::string me) -> Task<Json> {
    // Settles that the account takes part; the checks below concern only the shape of the chat.
    Json chat = co_await authorizeParent(me, "chats/" + id(chatId));
    const Json participants = chat.value("participants", Json());
    bool valid = chat.value("type", Json()) == "private" && participants.is_array() && participants.size() == 2;
    if (valid) {
      // Each id must be usable as a document identifier, and the two must differ: [a, a] has the
      // right size but is not a conversation between two people. The loop also makes sure both
      // entries are texts before they are compared.
      for (const Json& participant : participants) {
        valid = valid && participant.is_string() && OnlineValues::isSafeIdentifier(participant.get<std::string>());
      }
      valid = valid && participants[0] != participants[1];
    }
    if (!valid) throw OnlineFailure(kPrivateUnavailable);
    co_return chat;
  });
}

// ---- Rooms -----------------------------------------------------------------------------------

Task<std::vector<Json>> DiroOnlineService::activeRooms() {
  return scoped<std::vector<Json>>([this](std::string me) -> Task<std::vector<Json>> {
    Json extra = {{"where", {{"fieldFilter", {{"field", {{"fieldPath", "isActive"}}},
                                              {"op", "EQUAL"},
                                              {"value", OnlineValues::encode(true)}}}}},
                  {"limit", 100}};
    std::vector<Json> rooms = co_await query(me, "rooms", extra);
    // The query filters on isActive alone, so the public part of the rule is applied here,
    // including the exception for public_room.
    std::erase_if(rooms, [](const Json& room) { return !isPublicActiveRoom(room); });
    co_return rooms;
  });
}

Task<void> DiroOnlineService::setMembership(std::string roomId, bool join) {
  return scoped<void>([this, roomId, join](std::string me) -> Task<void> {
    const std::string path = "rooms/" + id(roomId);
    Json room = co_await authorizeParent(me, path);
    const Json participants = room.value("participants", Json());
    // A room without a participants field counts as empty: joining goes on to write the list, and
    // leaving ends as already done. A value of another type is refused, not overwritten.
    if (!participants.is_null() && !participants.is_array()) throw OnlineFailure(kMembershipUnavailable);
    // Already in the wanted state, so nothing is written. This also keeps the count right: a
    // second join would leave the list unchanged but still add 1 to participantCount.
    if (listContains(participants, me) == join) co_return;
    // The write is tied to the version of the room just read. If another member joins in between,
    // the update time no longer matches and the commit is refused, so list and count cannot be
    // changed on the strength of an outdated read.
    const Json updateTime = room.value("_updateTime", Json());
    if (!OnlineValues::isTimestamp(updateTime)) throw OnlineFailure(kMembershipUnverified);
    Json transforms = Json::array(
        {Json{{"fieldPath", "participants"},
              {join ? "appendMissingElements" : "removeAllFromArray", {{"values", Json::array({OnlineValues::encode(me)})}}}},
         serverTime("updatedAt")});
    // The count is adjusted only where the room keeps one, and the server does the addition: with
    // 7 stored, joining gives 8 and leaving gives 6. Both changes travel in one write, so neither
    // can happen without the other.
    if (room.contains("participantCount")) {
      if (!room["participantCount"].is_number_integer()) throw OnlineFailure(kMembershipUnavailable);
      transforms.push_back(Json{{"fieldPath", "participantCount"}, {"increment", OnlineValues::encode(join ? 1 : -1)}});
    }
    Json writes = Json::array({transform(path, transforms, Json{{"updateTime", updateTime}})});
    co_await commit(me, std::move(writes));
  });
}

// ---- Messages --------------------------------------------------------------------------------

Task<std::vector<Json>> DiroOnlineService::recentMessages(std::string uid, std::string destination) {
  // Descending order with a limit selects the newest 50, and the reversal below puts them in
  // reading order. Of 80 messages this returns the 31st to the 80th, oldest first.
  Json extra = {{"orderBy", Json::array({{{"field", {{"fieldPath", "timestamp"}}}, {"direction", "DESCENDING"}}})},
                {"limit", 50}};
  std::vector<Json> latest = co_await query(uid, "messages", extra, destination);
  std::reverse(latest.begin(), latest.end());
  co_return latest;
}

Task<std::vector<Json>> DiroOnlineService::messages(std::string destination) {
  return scoped<std::vector<Json>>([this, destination](std::string me) -> Task<std::vector<Json>> {
    const std::string path = destinationOf(destination);
    // Must come before the messages are read, since recentMessages itself does not check who may
    // see the destination.
    co_await authorizeParent(me, path);
    co_return co_await recentMessages(me, path);
  });
}

Task<void> DiroOnlineService::postMessage(std::string destination, std::string text) {
  return scoped<void>([this, destination, text](std::string me) -> Task<void> {
    const std::string path = destinationOf(destination);
    // Stored trimmed, and the same text becomes the parent's lastMessage.
    const std::string body = detail::trimmed(text);
    if (body.empty()) throw OnlineFailure(kEnterMessage);
    co_await authorizeParent(me, path);
    const bool chat = path.rfind("chats/", 0) == 0;
    // Chats and rooms share text and senderId, but each adds its own set of fields. The nulls are
    // stored as real null values, so the fields exist in the document.
    Fields message = {{"text", body}, {"senderId", me}};
    if (chat) {
      message.insert(message.end(), {{"status", "sent"},
                                     {"seenBy", Json::array({me})},
                                     {"imageUrl", nullptr},
                                     {"isPrayer", false},
                                     {"isAirdrop", false},
                                     {"hapticPattern", nullptr},
                                     {"linkPreview", nullptr}});
    } else {
      message.insert(message.end(), {{"type", "text"}, {"isGold", false}});
    }
    Fields last = {{"lastMessage", body}};
    if (chat) last.emplace_back("lastMessageSender", me);
    // One commit holds both the new message and the parent's preview, so the two cannot drift
    // apart. The message must be new and the parent must still exist. The server sets timestamp,
    // by which recentMessages orders, and for chats lastMessageTime, by which recentChatsOf sorts;
    // rooms use lastMessageAt instead.
    Json writes = Json::array({update(path + "/messages/" + newDocumentId(), message, Json{{"exists", false}}, {"timestamp"}),
                               update(path, last, Json{{"exists", true}}, {chat ? "lastMessageTime" : "lastMessageAt"})});
    co_await commit(me, std::move(writes));
  });
}

}  // namespace diro::accounts
