#pragma once

// DiroRingPressDestination: one entry of the launcher catalogue (the list itself is the
// shell's DiroRingPressCatalog), identified by a slash-separated id ("home", "group/os",
// "boost/zarizud"). Group entries only structure the list and are never enabled.

#include <diro/ui/material_icon.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::page_services {

enum class DiroRingTone { ivoryGold, blueGold, purpleGold, redGold, greenGold };

struct DiroRingPressDestination {
  std::string id;
  std::string title;
  std::string section;
  DiroRingTone tone;
  ui::DiroMaterialIcon icon;
  std::optional<std::string> parentId;
  std::string description;
  std::vector<std::string> keywords;
  bool enabled = true;
};

}  // namespace diro::page_services
