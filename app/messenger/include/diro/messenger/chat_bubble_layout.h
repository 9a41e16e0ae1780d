#pragma once

// The grouping of a private conversation's messages into shared bubbles, as one immutable
// value: the stored form (the chat document's "bubbleGroups"), its limits, the merge rule and
// the queries with which the loader and the thread decide which messages are listed and which
// are drawn inside another's bubble. The backend client and the messenger both use it, so they
// always agree.
//
// A group is a root id followed by the ids merged into it, in merge order. A "parts" map (id
// -> a value with an `id` member, such as DiroChatBubblePart or DiroSocialMessage) tells which
// messages are loaded; an id is hydrated when the map has an entry for it whose id equals it.
//
//   auto layout = DiroChatBubbleLayout::fromFirestore(chat["bubbleGroups"]);  // FormatError
//   auto merged = layout.merge("b", "a");            // none: equal ids, or either absorbed
//   auto listed = layout.visibleIds(loadedIds, parts);

#include <diro/platform/json.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace diro::messenger {

// One loaded part of a bubble: the message it was made for. Made only for a message that may
// be merged.
struct DiroChatBubblePart {
  std::string id;

  friend bool operator==(const DiroChatBubblePart&, const DiroChatBubblePart&) = default;
};

class DiroChatBubbleLayout {
 public:
  static constexpr std::size_t kMaxGroups = 128;
  static constexpr std::size_t kMaxGroupIds = 64;
  static constexpr std::size_t kMaxIds = 512;
  static constexpr std::size_t kMaxIdLength = 128;

  struct Group {
    std::string root;
    // The root first, then the merged ids in merge order.
    std::vector<std::string> ids;

    friend bool operator==(const Group&, const Group&) = default;
  };

  static DiroChatBubbleLayout empty();
  // Null gives the empty layout; a list of {"root", "ids"} maps or a map of root -> ids gives
  // those groups in order. Anything else, or a value outside the limits, fails with a
  // FormatError whose message is one of the fixed texts.
  static DiroChatBubbleLayout fromFirestore(const platform::Json& value);
  static DiroChatBubbleLayout fromFirestore(const platform::OrderedJson& value);

  // A list with one {"root", "ids"} map per group, in group order.
  platform::Json toFirestore() const;

  // The source's group (or the source alone) appended to the destination's group (or the
  // destination alone), which keeps its place or comes last. None for equal ids or when either
  // id is absorbed; FormatError for an invalid id or a result outside the limits.
  std::optional<DiroChatBubbleLayout> merge(std::string_view source,
                                            std::string_view destination) const;

  // True when the id stands in some group after its first place.
  bool isAbsorbed(std::string_view id) const;

  // 1 to 128 characters of ASCII letters, digits, "_", "-" and ".", not starting with ".".
  static bool validId(std::string_view id);

  const std::vector<Group>& groups() const;
  // The group rooted at `root`; null when it roots none.
  const Group* groupRootedAt(std::string_view root) const;
  bool isEmpty() const { return groups().empty(); }

  // The ids followed by the root of every group that has one of them, whose root is not among
  // them and whose ids are all hydrated: a bubble whose root is older than the loaded messages
  // is still listed.
  template <class Parts>
  std::vector<std::string> includeHydratedRoots(const std::vector<std::string>& ids,
                                                const Parts& parts) const;

  // The ids in their order (repeats kept) without the merged ids of every group whose root is
  // among them and whose ids are all hydrated.
  template <class Parts>
  std::vector<std::string> visibleIds(const std::vector<std::string>& ids,
                                      const Parts& parts) const;

  // The parts of the bubble rooted at `id` (or of `id` alone when it roots none) in group
  // order; none when any of them is not hydrated.
  template <class Parts>
  std::optional<std::vector<typename Parts::mapped_type>> partsFor(const std::string& id,
                                                                   const Parts& parts) const;

  friend bool operator==(const DiroChatBubbleLayout& a, const DiroChatBubbleLayout& b) {
    return a.groups() == b.groups();
  }

  struct Data;
  // Public for the parser only; use fromFirestore() or empty().
  explicit DiroChatBubbleLayout(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

 private:
  // Where an id stands: its group and its place in it (0 for the root).
  struct Placement {
    bool found = false;
    std::size_t group = 0;
    std::size_t place = 0;
  };
  Placement placementOf(std::string_view id) const;

  template <class Parts>
  static bool hydrated(const std::string& id, const Parts& parts) {
    auto found = parts.find(id);
    return found != parts.end() && found->second.id == id;
  }
  template <class Parts>
  static bool allHydrated(const Group& group, const Parts& parts) {
    for (const std::string& id : group.ids) {
      if (!hydrated(id, parts)) return false;
    }
    return true;
  }

  std::shared_ptr<const Data> data_;
};

template <class Parts>
std::vector<std::string> DiroChatBubbleLayout::includeHydratedRoots(
    const std::vector<std::string>& ids, const Parts& parts) const {
  std::vector<std::string> result = ids;
  if (isEmpty()) return result;
  std::unordered_set<std::string_view> given(ids.begin(), ids.end());
  for (const Group& group : groups()) {
    if (given.contains(group.root)) continue;
    bool touched = false;
    for (const std::string& id : group.ids) {
      if (given.contains(id)) {
        touched = true;
        break;
      }
    }
    if (touched && allHydrated(group, parts)) result.push_back(group.root);
  }
  return result;
}

template <class Parts>
std::vector<std::string> DiroChatBubbleLayout::visibleIds(const std::vector<std::string>& ids,
                                                          const Parts& parts) const {
  if (isEmpty()) return ids;
  // Groups whose root is listed and whose bubble can be drawn whole hide their merged ids.
  std::vector<bool> collapsed(groups().size(), false);
  bool any = false;
  for (const std::string& id : ids) {
    Placement at = placementOf(id);
    if (!at.found || at.place != 0 || collapsed[at.group]) continue;
    if (allHydrated(groups()[at.group], parts)) collapsed[at.group] = any = true;
  }
  if (!any) return ids;
  std::vector<std::string> result;
  result.reserve(ids.size());
  for (const std::string& id : ids) {
    Placement at = placementOf(id);
    if (!at.found || at.place == 0 || !collapsed[at.group]) result.push_back(id);
  }
  return result;
}

template <class Parts>
std::optional<std::vector<typename Parts::mapped_type>> DiroChatBubbleLayout::partsFor(
    const std::string& id, const Parts& parts) const {
  std::vector<typename Parts::mapped_type> result;
  const Group* group = groupRootedAt(id);
  if (!group) {
    auto found = parts.find(id);
    if (found == parts.end() || found->second.id != id) return std::nullopt;
    result.push_back(found->second);
    return result;
  }
  result.reserve(group->ids.size());
  for (const std::string& member : group->ids) {
    auto found = parts.find(member);
    if (found == parts.end() || found->second.id != member) return std::nullopt;
    result.push_back(found->second);
  }
  return result;
}

}  // namespace diro::messenger
