/*
 * Builds two menus of boost programs and the longer text that explains an entry. One menu has its
 * own titles and descriptions; the other takes them from the route table through
 * diroNativeBoostRoute. An entry leads to a route, except the ministry one, which has an empty
 * route and a flag instead, so code must check the route before reading it. Each list is built on
 * first use and then kept, so references and pointers to its entries stay valid while the program
 * runs.
 */
#include <diro/boost/boost_menu_items.h>

#include <diro/boost/boost_pipeline.h>

namespace diro::boost {
namespace {

using R = DiroNativeBoostRoute;

constexpr const char* kPipelineDescription = "Nine-phase pipeline and report structure";
constexpr const char* kClosingSentence = "Review the final master report and save or refine it.";

std::vector<DiroOstrelBoostItem> ostrelItems() {
  return {
      {"stress-management", "Ostrel Calm", "Work through pressure and choose a calm next action.", R::stressManagement},
      {"raruz", "Ostrel Legal", "Organize positions, evidence, and missing facts fairly.", R::raruz},
      {"davodazi", "Ostrel Writing", "Make writing clearer while preserving its meaning.", R::davoDazi},
      {"action", "Ostrel Action", "Turn a desired result into the next useful action.", R::action},
      {"simulator", "Ostrel Simulator", "Explore likely branches and signals that change a plan.", R::simulator},
      {"problem-solving", "Ostrel Reverse", "Work backward from the result to a testable solution.", R::problemSolving},
      {"truth-detector", "Ostrel Truth", "Separate claims, interpretations, evidence, and unknowns.", R::truthDetector},
      {"deep-thinking", "Ostrel Deep Thinking", "Examine an idea from more than one perspective.", R::deepThinking},
      {"priority", "Ostrel Priority", "Order responsibilities by urgency, importance, and cost.", R::priority},
      {"boost-3d", "Ostrel 3D", "Develop one request through nine connected phases.", R::boost3d},
      {"ministry", "Ostrel Ministry", "Develop ministry needs through nine connected phases.", std::nullopt, true},
  };
}

std::vector<DiroOstrelBoostItem> plainItems() {
  std::vector<DiroOstrelBoostItem> items;
  for (R route : {R::stressManagement, R::raruz, R::davoDazi, R::action, R::simulator, R::problemSolving,
                  R::truthDetector, R::deepThinking, R::priority, R::boost3d}) {
    const DiroNativeBoostRouteInfo& info = diroNativeBoostRoute(route);
    const bool pipeline = route == R::boost3d || route == R::app3d;
    // Boost 3D gets the short pipeline description in place of its prompt; the other routes show
    // their prompt. The ministry flag is not given and keeps its default.
    items.push_back({info.id, info.title, pipeline ? kPipelineDescription : info.prompt, route});
  }
  return items;
}

}  // namespace

// Gathers the parts that apply and joins them with blank lines. The ministry entry has no route,
// so it gets its description and the phases; Boost 3D gets the route's texts as well as the
// phases.
std::string DiroOstrelBoostItem::information() const {
  std::vector<std::string> parts{description};
  if (route) {
    const DiroNativeBoostRouteInfo& info = diroNativeBoostRoute(*route);
    parts.push_back(info.about);
    parts.push_back("What to provide: " + info.prompt);
    if (!info.moduleSteps.empty()) {
      std::string steps = "What this module does:";
      for (std::size_t i = 0; i < info.moduleSteps.size(); ++i) {
        steps += "\n" + std::to_string(i + 1) + ". " + info.moduleSteps[i];
      }
      parts.push_back(std::move(steps));
    }
  }
  // Comparing an empty optional with a route is false, not an error, so the ministry entry needs
  // its own test here.
  if (ministry || route == R::boost3d) {
    std::string phases = "What happens in each phase:";
    for (const DiroNativePipelinePhase& phase : diroNumberedPipelinePhases()) phases += "\n" + phase.label;
    phases += "\n\n";
    phases += kClosingSentence;
    parts.push_back(std::move(phases));
  }
  std::string text;
  for (const std::string& part : parts) {
    // The gap goes before each part but the first, so the text neither starts nor ends with blank
    // lines.
    if (!text.empty()) text += "\n\n";
    text += part;
  }
  return text;
}

const std::vector<DiroOstrelBoostItem>& diroOstrelBoostItems() {
  static const std::vector<DiroOstrelBoostItem> items = ostrelItems();
  return items;
}

// Null when no entry leads to the route, as for app3d. The ministry entry can never be found this
// way, because its empty route equals no route.
const DiroOstrelBoostItem* diroOstrelBoostItem(DiroNativeBoostRoute route) {
  for (const DiroOstrelBoostItem& item : diroOstrelBoostItems()) {
    if (item.route == route) return &item;
  }
  return nullptr;
}

const std::vector<DiroOstrelBoostItem>& diroPlainBoostItems() {
  static const std::vector<DiroOstrelBoostItem> items = plainItems();
  return items;
}

// The ministry flag wins even if a route is given; with neither, the key is that of the menu
// itself.
std::string diroBoostWorkspaceKey(bool ministry, std::optional<DiroNativeBoostRoute> route) {
  if (ministry) return "ministry";
  if (route) return diroNativeBoostRoute(*route).id;
  return "menu";
}

}  // namespace diro::boost
