#pragma once

// Zozada Vivo's personal studio without its screen: a map is a tree of connected nodes, kept
// only in the memory of the open program (no personal-map storage, public library or fusion is
// connected, so those answer with sentences saying so). Siblings are ordered by their position
// in the node list; the tree is shown depth first, each row indented by its depth.
//
//   DiroZozaziStudio studio;                       // a fresh "Mind Map" with "Ideas" and "Tasks"
//   studio.addChild(studio.currentMap().nodes[1]); // "New Node" under "Ideas"
//   studio.saveMap();                              // first in the session list

#include <diro/platform/timer.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace diro::programs {

struct DiroZozaziMapNode {
  std::string id;
  // None for a top node.
  std::optional<std::string> parentId;
  std::string title;
  // Only the node made with the map.
  bool root = false;

  DiroZozaziMapNode copyWith(std::string newTitle) const { return {id, parentId, std::move(newTitle), root}; }
  bool operator==(const DiroZozaziMapNode&) const = default;
};

struct DiroPersonalZozaziMap {
  std::string id;
  std::string title;
  // Their order orders siblings.
  std::vector<DiroZozaziMapNode> nodes;
  std::chrono::system_clock::time_point updatedAt;

  // The same map, changed now.
  DiroPersonalZozaziMap copyWith(std::optional<std::string> newTitle = std::nullopt,
                                 std::optional<std::vector<DiroZozaziMapNode>> newNodes = std::nullopt,
                                 const platform::Clock& clock = platform::systemClock()) const;
  bool operator==(const DiroPersonalZozaziMap&) const = default;
};

// A new "Mind Map": its root "Mind Map" over "Ideas" and "Tasks".
DiroPersonalZozaziMap newPersonalZozaziMap(const platform::Clock& clock = platform::systemClock());

struct DiroZozaziDepthNode {
  DiroZozaziMapNode node;
  // 0 for a top node.
  int depth = 0;
};

// The nodes depth first, children in list order. The tops are the nodes without a parent, else
// (none has no parent) the root nodes; a node whose parent is not in the map is not shown.
std::vector<DiroZozaziDepthNode> flattenZozaziMap(const std::vector<DiroZozaziMapNode>& nodes);

// How far a node's row is indented: 16 pixels a level, no more than 64.
int zozaziIndent(int depth);

// The session's studio: the map being edited, the maps saved while the program is open (newest
// first) and the one status sentence.
class DiroZozaziStudio {
 public:
  static constexpr const char* kNodeAdded = "Connected node added. Open it to edit the title.";
  static constexpr const char* kSaved = "Mind Map saved for this session only; personal-map storage is not connected.";
  static constexpr const char* kLoaded = "Mind Map loaded.";
  static constexpr const char* kNewMap = "New personal Zozazi Map opened.";
  static constexpr const char* kFusionNotConnected =
      "Zozazi Mind fusion is not connected. The personal map was not changed and no blessing was invented.";

  struct Status {
    std::string message;
    bool positive = false;
    bool operator==(const Status&) const = default;
  };

  explicit DiroZozaziStudio(const platform::Clock& clock = platform::systemClock());

  const DiroPersonalZozaziMap& currentMap() const { return current_; }
  const std::vector<DiroPersonalZozaziMap>& savedMaps() const { return saved_; }
  const std::optional<Status>& status() const { return status_; }

  // A "New Node" at the end of the list under `parent`.
  void addChild(const DiroZozaziMapNode& parent);
  // The node with the edited node's id takes its title (nothing when it is gone); the root's
  // title is the map's title. The status stays.
  void editNode(const DiroZozaziMapNode& edited);
  // Saves the map now: in place when the session list holds it, else first.
  void saveMap();
  // Removes every saved map with this id; the current map stays.
  void deleteSaved(const std::string& mapId);
  void loadMap(DiroPersonalZozaziMap map);
  // A new map; the previous one is kept only where it was saved.
  void newMap();
  void fuseMap();

 private:
  const platform::Clock& clock_;
  DiroPersonalZozaziMap current_;
  std::vector<DiroPersonalZozaziMap> saved_;
  std::optional<Status> status_;
};

// The saved maps page's sentences.
inline constexpr const char* kZozaziSavedShowing = "Showing maps saved during this session.";
inline constexpr const char* kZozaziStorageNotConnected = "Personal-map storage is not connected.";
inline constexpr const char* kZozaziMapRemoved = "Map removed from this session list.";
// The public library's.
inline constexpr const char* kZozaziPublicNotConnected =
    "Public Zozada Vivo require the Firebase/Vesh adapter. No public maps are being simulated.";
inline constexpr const char* kZozaziPublicCreateNotConnected = "Public-map creation adapter is not connected.";

}  // namespace diro::programs
