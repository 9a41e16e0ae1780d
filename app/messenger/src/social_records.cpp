/*
 * Builds the starting values of the social records: a default profile, the world room and empty
 * initial data, plus changed copies of a profile.
 */
#include <diro/messenger/social_records.h>

#include <utility>

namespace diro::messenger {

DiroSocialProfile DiroSocialProfile::defaultProfile() {
  DiroSocialProfile profile;
  profile.displayName = "Kaelo Online Member";
  return profile;
}

DiroSocialProfile DiroSocialProfile::copyWith(std::string aboutMe, std::string displayName,
                                              std::string handle, std::string location) const {
  // Copying the whole object first carries over the fields that have no parameter. The four
  // parameters always overwrite, so an empty string clears its field.
  DiroSocialProfile copy = *this;
  copy.aboutMe = std::move(aboutMe);
  copy.displayName = std::move(displayName);
  copy.handle = std::move(handle);
  copy.location = std::move(location);
  return copy;
}

DiroPublicRoom DiroPublicRoom::world() {
  DiroPublicRoom room;
  room.id = kWorldRoomId;
  room.name = "Kaelo World";
  room.description = "Community chat with Prayer Mode.";
  room.icon = DiroPublicRoomIcon::forumRounded;
  return room;
}

DiroSocialInitialData DiroSocialInitialData::empty() { return DiroSocialInitialData{}; }

}  // namespace diro::messenger
