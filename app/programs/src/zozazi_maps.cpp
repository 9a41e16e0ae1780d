/*
 * Builds and edits a mind map held as a flat node list whose parent ids form the tree, and
 * flattens that tree into rows with depths for display. The studio holds one open map and a
 * session list of saved ones. Edits copy the nodes, change the copy and put back a map with a
 * fresh time. Saving copies the open map into the list, so later edits stay out of the list until
 * the next save.
 */
#include <diro/programs/zozazi_maps.h>

#include <diro/programs/canonical_values.h>

#include <algorithm>
#include <map>

namespace diro::programs {

DiroPersonalZozaziMap DiroPersonalZozaziMap::copyWith(std::optional<std::string> newTitle,
                                                      std::optional<std::vector<DiroZozaziMapNode>> newNodes,
                                                      const platform::Clock& clock) const {
  // The id is carried over, which is what lets a save find the earlier entry. The time is stamped
  // even when both options are empty.
  return {id, newTitle ? std::move(*newTitle) : title, newNodes ? std::move(*newNodes) : nodes, clock.now()};
}

DiroPersonalZozaziMap newPersonalZozaziMap(const platform::Clock& clock) {
  // The id is made once and reused, so the parent links of the two branches match the root's id
  // exactly.
  const std::string id = canonicalLocalId("zozazi-map", clock);
  return {id,
          "Mind Map",
          {{id + "-root", std::nullopt, "Mind Map", true},
           {id + "-ideas", id + "-root", "Ideas", false},
           {id + "-tasks", id + "-root", "Tasks", false}},
          clock.now()};
}

std::vector<DiroZozaziDepthNode> flattenZozaziMap(const std::vector<DiroZozaziMapNode>& nodes) {
  std::vector<DiroZozaziDepthNode> flat;
  if (nodes.empty()) return flat;
  // The lists hold pointers into `nodes`, so that vector must stay unchanged during the walk.
  // Siblings keep their list order.
  std::map<std::optional<std::string>, std::vector<const DiroZozaziMapNode*>> byParent;
  for (const DiroZozaziMapNode& node : nodes) byParent[node.parentId].push_back(&node);
  std::vector<const DiroZozaziMapNode*> tops;
  // Nodes without a parent are the tops. The root flag counts only when there are none, and a node
  // that no top leads to gets no row.
  if (auto top = byParent.find(std::nullopt); top != byParent.end()) {
    tops = top->second;
  } else {
    for (const DiroZozaziMapNode& node : nodes)
      if (node.root) tops.push_back(&node);
  }
  auto walk = [&](auto& self, const DiroZozaziMapNode& node, int depth) -> void {
    flat.push_back({node, depth});
    if (auto children = byParent.find(node.id); children != byParent.end())
      for (const DiroZozaziMapNode* child : children->second) self(self, *child, depth + 1);
  };
  for (const DiroZozaziMapNode* top : tops) walk(walk, *top, 0);
  return flat;
}

int zozaziIndent(int depth) { return std::clamp(depth * 16, 0, 64); }

DiroZozaziStudio::DiroZozaziStudio(const platform::Clock& clock) : clock_(clock), current_(newPersonalZozaziMap(clock)) {}

void DiroZozaziStudio::addChild(const DiroZozaziMapNode& parent) {
  // `parent` may refer into `current_`, so its id is read into the copy before `current_` is
  // replaced.
  std::vector<DiroZozaziMapNode> nodes = current_.nodes;
  nodes.push_back({canonicalLocalId("zozazi-node", clock_), parent.id, "New Node", false});
  current_ = current_.copyWith(std::nullopt, std::move(nodes), clock_);
  status_ = Status{kNodeAdded, true};
}

void DiroZozaziStudio::editNode(const DiroZozaziMapNode& edited) {
  std::vector<DiroZozaziMapNode> nodes = current_.nodes;
  for (DiroZozaziMapNode& node : nodes)
    if (node.id == edited.id) node = edited;
  // Looks at the nodes after the replacement: an unknown id finds nothing, and the title then
  // stays.
  const bool root = std::any_of(nodes.begin(), nodes.end(),
                                [&](const DiroZozaziMapNode& node) { return node.id == edited.id && node.root; });
  current_ = current_.copyWith(root ? std::optional(edited.title) : std::nullopt, std::move(nodes), clock_);
}

void DiroZozaziStudio::saveMap() {
  current_ = current_.copyWith(std::nullopt, std::nullopt, clock_);
  // A map saved before keeps its place in the list; a new one goes to the front.
  auto same = std::find_if(saved_.begin(), saved_.end(),
                           [&](const DiroPersonalZozaziMap& map) { return map.id == current_.id; });
  if (same != saved_.end()) {
    *same = current_;
  } else {
    saved_.insert(saved_.begin(), current_);
  }
  status_ = Status{kSaved, false};
}

void DiroZozaziStudio::deleteSaved(const std::string& mapId) {
  std::erase_if(saved_, [&](const DiroPersonalZozaziMap& map) { return map.id == mapId; });
}

void DiroZozaziStudio::loadMap(DiroPersonalZozaziMap map) {
  current_ = std::move(map);
  status_ = Status{kLoaded, true};
}

void DiroZozaziStudio::newMap() {
  current_ = newPersonalZozaziMap(clock_);
  status_ = Status{kNewMap, true};
}

void DiroZozaziStudio::fuseMap() { status_ = Status{kFusionNotConnected, false}; }

}  // namespace diro::programs
