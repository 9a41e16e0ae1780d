#pragma once

// DiroSocialAdapter: the record of operations through which every messenger page reaches the
// community backend; no page talks to the network by itself. The community backend fills one
// for the signed-in account (remote, every optional operation present); its fields are set
// once, when it is built. Each operation fails with an error that carries one user-facing
// sentence.
//
//   if (adapter.sendMessage) {
//     DiroSocialActionResult sent = co_await (*adapter.sendMessage)(draft);
//     status.show(sent.message);                                  // "Message sent."
//   }

#include <diro/messenger/social_collaboration.h>
#include <diro/messenger/social_records.h>
#include <diro/platform/task.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Gtk {
class Widget;
}

namespace diro::messenger {

template <class Result, class... Arguments>
using DiroSocialOperation = std::function<platform::Task<Result>(Arguments...)>;

// An operation the record may lack.
template <class Result, class... Arguments>
using DiroOptionalSocialOperation = std::optional<DiroSocialOperation<Result, Arguments...>>;

struct DiroSocialAdapter {
  // The item-gift page for the conversation's peer: yes, no or none.
  DiroOptionalSocialOperation<std::optional<bool>, Gtk::Widget&, DiroConversationSummary>
      openAirdrop;
  // A peer's profile by uid.
  DiroSocialOperation<DiroSocialProfile, std::string> profile;
  // True: the operations reach the community backend.
  bool remote = true;
  // The inbox and friend-calendar model of the same account.
  std::shared_ptr<DiroSocialCollaboration> collaboration;
  // The whole first data set.
  DiroSocialOperation<DiroSocialInitialData> load;
  // The latest 50 messages of a room, oldest first.
  DiroOptionalSocialOperation<std::vector<DiroSocialMessage>, std::string> roomMessages;
  // The latest 50 messages of a chat, oldest first.
  DiroOptionalSocialOperation<std::vector<DiroSocialMessage>, std::string> chatMessages;
  // The summary of one private conversation.
  DiroSocialOperation<DiroConversationSummary, std::string> conversation;
  // Messages, loaded bubble parts and bubble layout of a conversation.
  DiroOptionalSocialOperation<DiroSocialBubbleSnapshot, std::string> conversationBubbles;
  // (chat id, source message id, destination message id): merges on the server.
  DiroOptionalSocialOperation<void, std::string, std::string, std::string> changeBubbles;
  // Finds or creates the private conversation with a member by handle or address.
  DiroOptionalSocialOperation<DiroConversationSummary, std::string> beginConversation;
  DiroOptionalSocialOperation<DiroConversationSummary, std::string> beginConversationByUid;
  // Adds a member to the own Vadov List by handle.
  DiroOptionalSocialOperation<DiroContact, std::string> addVadov;
  DiroOptionalSocialOperation<DiroContact, std::string> addVadovByUid;
  // (room id, join): "Joined room." or "Left room.".
  DiroOptionalSocialOperation<DiroSocialActionResult, std::string, bool> setMembership;
  // The backend's label in texts.
  std::string backendName = "Firebase";
  // "Message sent."
  DiroOptionalSocialOperation<DiroSocialActionResult, DiroConversationDraft> sendMessage;
  // "Posted to Kaelo Online."
  DiroOptionalSocialOperation<DiroSocialActionResult, DiroRoomDraft> postToRoom;
  // "Prayer sent."
  DiroOptionalSocialOperation<DiroSocialActionResult, DiroPrayerDraft> sharePrayer;
  // Stores displayName, handle and aboutMe of the own profile: "Shared profile saved."
  DiroOptionalSocialOperation<DiroSocialActionResult, DiroSocialProfile> saveProfile;
};

}  // namespace diro::messenger
