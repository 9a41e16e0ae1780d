/*
 * Holds a session's working copy of the social data: it is seeded from initial data, refreshed
 * from later data and numbers locally made ids.
 */
#include <diro/messenger/vesh_session.h>

namespace diro::messenger {

VeshSession::VeshSession(const DiroSocialInitialData& data)
    : profile(data.profile),
      conversations(data.conversations),
      messages(data.messages),
      rooms(data.rooms),
      mailItems(data.mail),
      contacts(data.contacts),
      joinedRoomIds(data.joinedRoomIds) {}

std::string VeshSession::nextId(std::string_view prefix) {
  // Counting up before use keeps ids distinct across prefixes: "m" then "c" from zero give
  // "m-local-1" and "c-local-2".
  ++counter;
  return std::string(prefix) + "-local-" + std::to_string(counter);
}

void VeshSession::applyRemote(const DiroSocialInitialData& data) {
  profile = data.profile;
  conversations = data.conversations;
  rooms = data.rooms;
  contacts = data.contacts;
  // Merged by key, so message lists whose id is absent from the new data survive.
  for (const auto& [id, list] : data.messages) messages[id] = list;
  joinedRoomIds = data.joinedRoomIds;
}

}  // namespace diro::messenger
