/*
 * Turns social destinations and sections into fixed lowercase names, and into qualified labels
 * built on those names, such as "DiroSocialSection.rooms".
 */
#include <diro/messenger/social_navigation.h>

namespace diro::messenger {

std::string_view name(DiroSocialDestination destination) {
  switch (destination) {
    case DiroSocialDestination::world: return "world";
    case DiroSocialDestination::trending: return "trending";
    case DiroSocialDestination::recent: return "recent";
    case DiroSocialDestination::vadov: return "vadov";
    case DiroSocialDestination::profile: return "profile";
  }
  // Reached only by a value that matches no case, such as an integer cast to the enum; it then
  // reads as the world destination.
  return "world";
}

std::string_view name(DiroSocialSection section) {
  switch (section) {
    case DiroSocialSection::home: return "home";
    case DiroSocialSection::conversations: return "conversations";
    case DiroSocialSection::rooms: return "rooms";
    case DiroSocialSection::mail: return "mail";
    case DiroSocialSection::more: return "more";
  }
  // The same fallback for sections: an unmatched value reads as home.
  return "home";
}

std::string toString(DiroSocialDestination destination) {
  return "DiroSocialDestination." + std::string(name(destination));
}

std::string toString(DiroSocialSection section) {
  return "DiroSocialSection." + std::string(name(section));
}

}  // namespace diro::messenger
