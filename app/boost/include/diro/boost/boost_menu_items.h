#pragma once

// The entries of the Boost program's two menus and what the program shows for them: the plain
// "Boost" menu of ten tools made from the routes, and the "Ostrel Boost" menu of eleven items
// with the assistant's names, among them the ministry report, whose information text tells what
// the tool does. Neither lists Zarizud or App 3D: those open only as a starting route.
//
//   for (const DiroOstrelBoostItem& item : diroOstrelBoostItems()) addTile(item.title, item.description);
//   std::string about = diroOstrelBoostItem(DiroNativeBoostRoute::boost3d)->information();

#include <diro/boost/native_routes.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::boost {

// One menu entry. The plain menu's entries take the same shape.
struct DiroOstrelBoostItem {
  std::string id;
  std::string title;
  std::string description;
  // None for the ministry report.
  std::optional<DiroNativeBoostRoute> route;
  bool ministry = false;

  // The description, then (with a route) its about sentence and "What to provide: " with its
  // prompt, its numbered module steps when it has any, and for the nine-phase reports the phase
  // labels and the closing sentence; the parts a blank line apart.
  std::string information() const;
  bool operator==(const DiroOstrelBoostItem&) const = default;
};

// The eleven items of the Ostrel menu, in order.
const std::vector<DiroOstrelBoostItem>& diroOstrelBoostItems();
// The Ostrel item of `route`, or null (Zarizud and App 3D have none).
const DiroOstrelBoostItem* diroOstrelBoostItem(DiroNativeBoostRoute route);
// The ten items of the plain menu: the route's id and title, its prompt as description (for the
// report pipelines "Nine-phase pipeline and report structure").
const std::vector<DiroOstrelBoostItem>& diroPlainBoostItems();

// The key of the page the program shows: "ministry" in ministry mode, else the route's id, else
// "menu".
std::string diroBoostWorkspaceKey(bool ministry, std::optional<DiroNativeBoostRoute> route);

}  // namespace diro::boost
