#pragma once

// DiroRingPressCatalog: the fixed list of launcher destinations, each identified by a
// slash-separated id ("home", "group/os", "boost/zarizud"). Group entries only structure the
// list and are never enabled.

#include <diro/shell/material_icon.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::shell {

enum class DiroRingTone { ivoryGold, blueGold, purpleGold, redGold, greenGold };

struct DiroRingPressDestination {
  std::string id;
  std::string title;
  std::string section;
  DiroRingTone tone;
  DiroMaterialIcon icon;
  std::optional<std::string> parentId;
  std::string description;
  std::vector<std::string> keywords;
  bool enabled = true;
};

class DiroRingPressCatalog {
 public:
  // Every entry in the fixed order; built on first use.
  static const std::vector<DiroRingPressDestination>& destinations();
  // The entry with that id, or null.
  static const DiroRingPressDestination* find(std::string_view id);

  // The title made from an enumeration member's name: "sacraments" gives "Sacraments",
  // "deepThinking" gives "Deep Thinking".
  static std::string titleOf(std::string_view memberName);
};

}  // namespace diro::shell
