#pragma once

// The thirteen missions of the missionaries program, each sending the user to a real place of
// one place type, and the texts the program shows for missions, places and the user's level.
// Numbers read as plain digits, without separators.
//
//   for (const DiroNativeMissionTemplate& mission : diroNativeMissionTemplates())
//     addTile(mission.title, diroMissionTileSubtitle(mission));

#include <diro/maps/mission_records.h>

#include <cstdint>
#include <string>
#include <vector>

namespace diro::boost {

using maps::DiroNativeMissionPlace;

// No screen shows it.
enum class DiroNativeMissionDifficulty { easy, medium, hard, legendary };

struct DiroNativeMissionTemplate {
  std::string id;
  std::string title;
  std::string summary;
  std::string instructions;
  // The kind of place the nearby search asks for ("restaurant", "park", ...).
  std::string placeType;
  DiroNativeMissionDifficulty difficulty = DiroNativeMissionDifficulty::easy;
  std::int64_t rings = 0;
  int xp = 0;
  int crowns = 0;
  double arrivalRadiusMeters = 120;
};

const std::vector<DiroNativeMissionTemplate>& diroNativeMissionTemplates();

// "Share a Scripture somewhere nearby. • 100000 Rings • restaurant".
std::string diroMissionTileSubtitle(const DiroNativeMissionTemplate& mission);
// "Reward: 900000 Rings • 300 XP • 1 Crowns" (the crowns only when there are any).
std::string diroMissionRewardText(const DiroNativeMissionTemplate& mission);
// The place's address, and " • " with its rating when it has one ("1 Main St • 4.5").
std::string diroMissionPlaceSubtitle(const DiroNativeMissionPlace& place);
// A rating in its shortest exact form with at least one decimal: 4.5 -> "4.5", 4 -> "4.0".
std::string diroMissionRatingText(double rating);
// "Pilgrim" below 25 missions, then "Traveler", "Messenger" (100), "Ambassador" (250),
// "Kingdom Builder" (500) and "Master Missionary" from 1000.
std::string diroMissionaryLevel(int missionsCompleted);

}  // namespace diro::boost
