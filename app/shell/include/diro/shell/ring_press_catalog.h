#pragma once

// DiroRingPressCatalog: the fixed list of launcher destinations. The entry record,
// DiroRingPressDestination, is in page_services, where pages use it without the shell.

#include <diro/page_services/ring_press_destination.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::shell {

class DiroRingPressCatalog {
 public:
  // Every entry in the fixed order; built on first use.
  static const std::vector<page_services::DiroRingPressDestination>& destinations();
  // The entry with that id, or null.
  static const page_services::DiroRingPressDestination* find(std::string_view id);

  // The title made from an enumeration member's name: "sacraments" gives "Sacraments",
  // "deepThinking" gives "Deep Thinking".
  static std::string titleOf(std::string_view memberName);
};

}  // namespace diro::shell
