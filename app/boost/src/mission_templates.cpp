/*
 * Supplies the fixed catalogue of missions and turns missions, places and completion counts into
 * the text shown for them. The catalogue is built once, on first request, and handed out by
 * reference. The formatting functions keep no state, and the place subtitle relies on the rating
 * formatter for its number.
 */
#include <diro/boost/mission_templates.h>

#include <array>
#include <charconv>
#include <cmath>

namespace diro::boost {
namespace {

using D = DiroNativeMissionDifficulty;

// Values are matched to fields by position, so a new entry has to keep the same order. The session
// sends a mission's id with arrival and reward requests, and its place type with the place search.
std::vector<DiroNativeMissionTemplate> templates() {
  return {
      {"share-verse", "Share the Word", "Share a Scripture somewhere nearby.",
       "Share the selected verse with someone in peace and love.", "restaurant", D::easy, 100000, 50, 0},
      {"photo-sign-verse", "Sign of the Word", "Photograph a sign and pair it with Scripture.",
       "Take a photo of a sign or landmark and attach a Bible verse.", "park", D::easy, 200000, 75, 0},
      {"handwritten-light", "Handwritten Light", "Give someone a handwritten verse card.",
       "Write a Bible verse on a card and give it away.", "library", D::easy, 300000, 100, 0},
      {"prayer-anointing", "Prayer and Anointing", "Offer prayer and anointing with permission.",
       "With permission, pray and anoint with olive oil.", "church", D::medium, 400000, 150, 0},
      {"prayer-explorer", "Prayer Explorer", "Go to a public place and pray for people there.",
       "Walk peacefully and pray over the area.", "park", D::easy, 500000, 125, 0},
      {"invite-os", "Invite to the OS", "Share Orvonix OS with an iPhone user.",
       "Invite someone to experience Orvonix OS.", "university", D::medium, 600000, 175, 0},
      {"cup-kindness", "Cup of Kindness", "Give someone a drink.", "Bless someone with a drink and a kind word.",
       "restaurant", D::easy, 700000, 150, 0},
      {"bread-mercy", "Bread of Mercy", "Give food to someone.", "Provide food with compassion and humility.",
       "grocery_store", D::medium, 800000, 200, 0},
      {"give-bible", "Give the Bible", "Give away a Bible.", "Give someone a Bible if the opportunity is right.",
       "church", D::hard, 900000, 300, 1},
      {"healing-prayer", "Healing Prayer", "Pray for healing.", "Pray for healing, mercy, and restoration.",
       "hospital", D::medium, 1000000, 250, 0},
      {"family-blessing", "Family Blessing", "Pray for families nearby.",
       "Pray for households, parents, children, and peace.", "school", D::medium, 1100000, 225, 0},
      {"testimony", "Testimony Mission", "Share what God has done for you.",
       "Share your testimony naturally and respectfully.", "park", D::hard, 1200000, 350, 1},
      {"care-pack", "Care Pack Mission", "Give a care pack or blessing bag.",
       "Prepare and give a care pack to someone in need.", "grocery_store", D::legendary, 1300000, 500, 2},
  };
}

}  // namespace

const std::vector<DiroNativeMissionTemplate>& diroNativeMissionTemplates() {
  // A function-local static is initialised once even when threads race here, and references to its
  // elements stay valid until the process tears down its statics.
  static const std::vector<DiroNativeMissionTemplate> all = templates();
  return all;
}

std::string diroMissionTileSubtitle(const DiroNativeMissionTemplate& mission) {
  return mission.summary + " \u2022 " + std::to_string(mission.rings) + " Rings \u2022 " + mission.placeType;
}

std::string diroMissionRewardText(const DiroNativeMissionTemplate& mission) {
  std::string text = "Reward: " + std::to_string(mission.rings) + " Rings \u2022 " + std::to_string(mission.xp) + " XP";
  if (mission.crowns != 0) text += " \u2022 " + std::to_string(mission.crowns) + " Crowns";
  return text;
}

std::string diroMissionRatingText(double rating) {
  // Infinity and NaN leave early; otherwise "inf" would pass the test below and become "inf.0".
  if (!std::isfinite(rating)) return std::to_string(rating);
  std::array<char, 32> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), rating);
  std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
  // An exponent counts as well as a point, so "1e+20" stays as it is.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string diroMissionPlaceSubtitle(const DiroNativeMissionPlace& place) {
  // Without a rating the separator is left out too.
  if (!place.rating) return place.address;
  return place.address + " \u2022 " + diroMissionRatingText(*place.rating);
}

// Bounds are exclusive: 24 missions is still "Pilgrim", 25 is "Traveler", and 1000 is the first
// count that reaches the last title.
std::string diroMissionaryLevel(int missionsCompleted) {
  if (missionsCompleted < 25) return "Pilgrim";
  if (missionsCompleted < 100) return "Traveler";
  if (missionsCompleted < 250) return "Messenger";
  if (missionsCompleted < 500) return "Ambassador";
  if (missionsCompleted < 1000) return "Kingdom Builder";
  return "Master Missionary";
}

}  // namespace diro::boost
