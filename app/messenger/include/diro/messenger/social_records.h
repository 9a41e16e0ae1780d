#pragma once

// The vocabulary every messenger page speaks: what it shows (profile, conversation summaries,
// messages, rooms, contacts), what it sends (drafts), what a write answers and the first data
// set of a session. All are plain immutable values; the lists inside belong to whoever built
// the record (the session copies them into its own lists).

#include <diro/messenger/chat_bubble_layout.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace diro::messenger {

// A profile number as the backend stores it: whole or real ("5" and "5.5" read differently).
using DiroSocialNumber = std::variant<std::int64_t, double>;

struct DiroSocialProfile {
  std::string displayName;
  std::string handle;
  std::string aboutMe;
  // The non-empty parts of city, state and country joined with ", ".
  std::string location;
  std::optional<DiroSocialNumber> ringCount;
  std::optional<DiroSocialNumber> altarLevel;
  std::optional<DiroSocialNumber> points;
  std::optional<DiroSocialNumber> rewardLevel;

  // The profile of a fresh session: "Kaelo Online Member", nothing else.
  static DiroSocialProfile defaultProfile();

  // The four texts replaced, the four numbers kept.
  DiroSocialProfile copyWith(std::string aboutMe, std::string displayName, std::string handle,
                             std::string location) const;

  friend bool operator==(const DiroSocialProfile&, const DiroSocialProfile&) = default;
};

struct DiroConversationSummary {
  std::string id;
  // The other participants' names in participant order, joined with ", ".
  std::string title;
  std::string lastMessage;
  // The one other member of a private two-person chat; none for every other chat. Only a
  // summary with a peer can be opened by id, receive an item gift or a prayer.
  std::optional<std::string> peerUid;

  friend bool operator==(const DiroConversationSummary&, const DiroConversationSummary&) = default;
};

struct DiroSocialMessage {
  std::string id;
  std::string text;
  // "You" for the own account's messages.
  std::string senderName;
  // Shown after the sender name in a bubble.
  std::string detail;
  std::optional<std::string> senderId;
  bool mine = false;
  bool isPrayer = false;
  // May be merged into a neighbouring bubble.
  bool mergeable = false;

  friend bool operator==(const DiroSocialMessage&, const DiroSocialMessage&) = default;
};

// A conversation as the thread shows it.
struct DiroSocialBubbleSnapshot {
  // Oldest first.
  std::vector<DiroSocialMessage> messages;
  // Every loaded message that belongs to a bubble group, including those outside `messages`.
  std::map<std::string, DiroSocialMessage> parts;
  DiroChatBubbleLayout layout = DiroChatBubbleLayout::empty();

  friend bool operator==(const DiroSocialBubbleSnapshot&, const DiroSocialBubbleSnapshot&) = default;
};

// The glyph a room is shown with; pages map it to the icon set.
enum class DiroPublicRoomIcon { forum, forumRounded, lock };

struct DiroPublicRoom {
  std::string id;
  std::string name;
  // One line under the name.
  std::string description;
  DiroPublicRoomIcon icon = DiroPublicRoomIcon::forum;
  // The hashtag topic of an automatic room.
  std::string topicName;
  std::int64_t participantCount = 0;
  // An automatic trending room (stored type "public_auto_thread").
  bool autoThread = false;
  bool isPrivate = false;
  // Created on this phone and not synchronized.
  bool localDraft = false;

  static constexpr const char* kWorldRoomId = "public_room";
  // The world room "Kaelo World", the one constant room.
  static DiroPublicRoom world();

  friend bool operator==(const DiroPublicRoom&, const DiroPublicRoom&) = default;
};

// An entry of the Vadov List.
struct DiroContact {
  std::string id;
  std::string name;
  std::string handle;
  std::string note;
  bool isOnline = false;
  // Kept on this phone for this session only.
  bool local = false;

  friend bool operator==(const DiroContact&, const DiroContact&) = default;
};

// A received mail item a session can hold. Nothing creates one yet: the mail centre finds the
// session's list empty.
struct DiroMailItem {
  std::string id;
  std::string sender;
  std::string subject;
  std::string body;

  friend bool operator==(const DiroMailItem&, const DiroMailItem&) = default;
};

// The first data set of a session.
struct DiroSocialInitialData {
  DiroSocialProfile profile = DiroSocialProfile::defaultProfile();
  std::vector<DiroConversationSummary> conversations;
  // Chat or room id -> its messages.
  std::map<std::string, std::vector<DiroSocialMessage>> messages;
  std::vector<DiroPublicRoom> rooms;
  std::vector<DiroMailItem> mail;
  std::vector<DiroContact> contacts;
  std::set<std::string> joinedRoomIds;

  // The default profile and every collection empty: the seed of a new session.
  static DiroSocialInitialData empty();

  friend bool operator==(const DiroSocialInitialData&, const DiroSocialInitialData&) = default;
};

// What a community write answers. A failed write is an error, never a result, so `succeeded`
// is always true.
struct DiroSocialActionResult {
  bool succeeded = true;
  // The sentence the page shows.
  std::string message;

  friend bool operator==(const DiroSocialActionResult&, const DiroSocialActionResult&) = default;
};

struct DiroConversationDraft {
  std::string chatId;
  std::string text;
  // Sent in prayer mode.
  bool isPrayer = false;

  friend bool operator==(const DiroConversationDraft&, const DiroConversationDraft&) = default;
};

struct DiroRoomDraft {
  std::string roomId;
  std::string text;

  friend bool operator==(const DiroRoomDraft&, const DiroRoomDraft&) = default;
};

struct DiroPrayerDraft {
  std::string text;
  // None while no recipient is chosen.
  std::optional<std::string> recipientUid;

  friend bool operator==(const DiroPrayerDraft&, const DiroPrayerDraft&) = default;
};

// A local mail draft; kept only in the session.
struct DiroMailDraft {
  std::string id;
  std::string recipient;
  std::string subject;
  std::string body;

  friend bool operator==(const DiroMailDraft&, const DiroMailDraft&) = default;
};

}  // namespace diro::messenger
