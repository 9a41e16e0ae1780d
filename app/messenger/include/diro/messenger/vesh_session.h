#pragma once

// VeshSession: the messenger's in-memory picture of the account (profile, conversations,
// message lists, rooms, contacts, mail items and every unsent draft). Every messenger page
// shares the one session of its navigator and changes it directly; nothing of it is written
// to disk. A new connection of an account gets a new session.

#include <diro/messenger/social_records.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace diro::messenger {

struct VeshSession {
  // Takes over the profile and copies every collection; the drafts start empty.
  explicit VeshSession(const DiroSocialInitialData& data = DiroSocialInitialData::empty());

  // prefix + "-local-" + the counter after adding 1: the first local id ends in 1. One counter
  // serves every kind ("private-room", "contact", "mail").
  std::string nextId(std::string_view prefix);

  // A load's data replaces the profile, conversations, rooms, contacts and joined rooms, and
  // the message lists it carries; mail items, drafts, the prayer text and the counter stay.
  void applyRemote(const DiroSocialInitialData& data);

  DiroSocialProfile profile;
  // Latest message first as loaded; one opened or begun here moves to the top.
  std::vector<DiroConversationSummary> conversations;
  // Chat or room id -> its messages.
  std::map<std::string, std::vector<DiroSocialMessage>> messages;
  std::vector<DiroPublicRoom> rooms;
  std::vector<DiroMailItem> mailItems;
  std::vector<DiroContact> contacts;
  // Chat id -> the unsent text of its composer.
  std::map<std::string, std::string> messageDrafts;
  // Room id -> the unsent text of its composer.
  std::map<std::string, std::string> roomDrafts;
  // Newest first.
  std::vector<DiroMailDraft> mailDrafts;
  std::vector<DiroPrayerDraft> prayerDrafts;
  std::set<std::string> joinedRoomIds;
  // The text being written on the prayer page.
  std::string prayerText;
  // The local id counter.
  std::int64_t counter = 0;
};

}  // namespace diro::messenger
