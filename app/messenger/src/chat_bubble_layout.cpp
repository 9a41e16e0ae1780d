/*
 * Turns stored bubble groups into an immutable, indexed layout and back to JSON. Stored values
 * pass through parseStored into a GroupCollector, which checks each group as it arrives and the
 * whole in finish; merge edits a copy of the groups and sends it through the same collector. The
 * result sits in a shared Data whose two maps answer isAbsorbed, placementOf and groupRootedAt
 * without a search through the groups. In every collected group the root stands first and at least
 * one absorbed id follows it, and no id occurs twice in a layout.
 */
#include <diro/messenger/chat_bubble_layout.h>

#include <diro/platform/errors.h>

#include <utility>

namespace diro::messenger {

// The maps' keys are views into the strings of groups, so groups must not change once they are
// filled; a moved or edited string could leave its key dangling.
struct DiroChatBubbleLayout::Data {
  std::vector<Group> groups;
  // Root -> index of its group.
  std::unordered_map<std::string_view, std::size_t> roots;
  // Every id -> its group's index and its place in the group (0 for the root).
  std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> places;
};

namespace {

constexpr const char* kInvalidMetadata = "Invalid shared bubble metadata";
constexpr const char* kInvalidGroup = "Invalid shared bubble group";
constexpr const char* kInvalidId = "Invalid original message ID";
constexpr const char* kRootFirst = "Destination must be the first block";
constexpr const char* kTwoGroups = "Original message belongs to two groups";
constexpr const char* kOverBudget = "Shared bubble metadata exceeds its budget";

// Collects groups in order, checking each as it comes, then the layout as a whole.
class GroupCollector {
 public:
  // The checks of a group's head: a valid root that roots no group yet, room for one more
  // group and at most 64 ids.
  void checkHead(const std::string& root, std::size_t idCount) const {
    if (!DiroChatBubbleLayout::validId(root) || roots_.contains(root) ||
        groups_.size() >= DiroChatBubbleLayout::kMaxGroups ||
        idCount > DiroChatBubbleLayout::kMaxGroupIds) {
      throw FormatError(kInvalidGroup);
    }
  }

  void add(std::string root, std::vector<std::string> ids) {
    checkHead(root, ids.size());
    for (const std::string& id : ids) {
      if (!DiroChatBubbleLayout::validId(id)) throw FormatError(kInvalidId);
    }
    // A root alone is no group: root a with ids [a] is refused, with [a, b] it passes.
    if (ids.size() < 2 || ids.front() != root) throw FormatError(kRootFirst);
    roots_.insert(root);
    groups_.push_back(DiroChatBubbleLayout::Group{std::move(root), std::move(ids)});
  }

  DiroChatBubbleLayout finish() {
    auto data = std::make_shared<DiroChatBubbleLayout::Data>();
    // The groups move to their final home before any view of them is taken. This empties the
    // collector, so finish is meant to be called once.
    data->groups = std::move(groups_);
    std::size_t total = 0;
    for (const auto& group : data->groups) total += group.ids.size();
    data->places.reserve(total);
    data->roots.reserve(data->groups.size());
    for (std::size_t index = 0; index < data->groups.size(); ++index) {
      const auto& group = data->groups[index];
      data->roots.emplace(group.root, index);
      for (std::size_t place = 0; place < group.ids.size(); ++place) {
        // emplace reports a repeat instead of overwriting, so an id listed twice within one group
        // fails here just as one shared by two groups does.
        if (!data->places.emplace(group.ids[place], std::pair(index, place)).second) throw FormatError(kTwoGroups);
      }
    }
    if (data->places.size() > DiroChatBubbleLayout::kMaxIds) throw FormatError(kOverBudget);
    return DiroChatBubbleLayout(std::move(data));
  }

 private:
  std::vector<DiroChatBubbleLayout::Group> groups_;
  std::unordered_set<std::string> roots_;
};

template <class J>
void addStoredGroup(GroupCollector& collector, const J& root, const J& ids) {
  if (!root.is_string() || !ids.is_array()) throw FormatError(kInvalidGroup);
  const std::string& rootText = root.template get_ref<const std::string&>();
  // Refuses an oversized or repeated group before its ids are copied; add runs the same check
  // again, since merge reaches it directly.
  collector.checkHead(rootText, ids.size());
  std::vector<std::string> texts;
  texts.reserve(ids.size());
  for (const J& id : ids) {
    if (!id.is_string()) throw FormatError(kInvalidId);
    texts.push_back(id.template get<std::string>());
  }
  collector.add(rootText, std::move(texts));
}

// Accepts null as an empty layout, an array of objects with exactly the members root and ids, or
// an object that maps each root to its ids, whose iteration order becomes the group order.
template <class J>
DiroChatBubbleLayout parseStored(const J& value) {
  if (value.is_null()) return DiroChatBubbleLayout::empty();
  GroupCollector collector;
  if (value.is_array()) {
    for (const J& element : value) {
      if (!element.is_object() || element.size() != 2 || !element.contains("root") ||
          !element.contains("ids")) {
        throw FormatError(kInvalidMetadata);
      }
      addStoredGroup(collector, element["root"], element["ids"]);
    }
  } else if (value.is_object()) {
    for (auto entry = value.begin(); entry != value.end(); ++entry) {
      addStoredGroup(collector, J(entry.key()), entry.value());
    }
  } else {
    throw FormatError(kInvalidMetadata);
  }
  return collector.finish();
}

}  // namespace

DiroChatBubbleLayout DiroChatBubbleLayout::empty() {
  static const std::shared_ptr<const Data> none = std::make_shared<const Data>();
  return DiroChatBubbleLayout(none);
}

DiroChatBubbleLayout DiroChatBubbleLayout::fromFirestore(const platform::Json& value) {
  return parseStored(value);
}

DiroChatBubbleLayout DiroChatBubbleLayout::fromFirestore(const platform::OrderedJson& value) {
  return parseStored(value);
}

platform::Json DiroChatBubbleLayout::toFirestore() const {
  platform::Json stored = platform::Json::array();
  for (const Group& group : groups()) {
    stored.push_back({{"root", group.root}, {"ids", group.ids}});
  }
  return stored;
}

// Moves the source, with everything it has absorbed, to the end of the destination's group. With
// [a: a, b], merging a into c gives [c: c, a, b]. Returns nothing when the ids are equal or either
// one is already absorbed, and throws on an invalid id or when the result breaks a limit.
std::optional<DiroChatBubbleLayout> DiroChatBubbleLayout::merge(
    std::string_view source, std::string_view destination) const {
  if (!validId(source) || !validId(destination)) throw FormatError(kInvalidId);
  if (source == destination) return std::nullopt;
  if (isAbsorbed(source) || isAbsorbed(destination)) return std::nullopt;

  std::vector<Group> next = groups();
  std::vector<std::string> moved{std::string(source)};
  for (auto it = next.begin(); it != next.end(); ++it) {
    if (it->root == source) {
      moved = std::move(it->ids);
      next.erase(it);
      break;
    }
  }
  // Looked up after the erase, which shifts later groups and would leave an earlier pointer on the
  // wrong one.
  Group* target = nullptr;
  for (Group& group : next) {
    if (group.root == destination) target = &group;
  }
  if (!target) {
    next.push_back(Group{std::string(destination), {std::string(destination)}});
    target = &next.back();
  }
  target->ids.insert(target->ids.end(), std::make_move_iterator(moved.begin()),
                     std::make_move_iterator(moved.end()));

  // Built again through every check, so a merge never makes a layout the parser would refuse.
  GroupCollector collector;
  for (Group& group : next) collector.add(std::move(group.root), std::move(group.ids));
  return collector.finish();
}

bool DiroChatBubbleLayout::isAbsorbed(std::string_view id) const {
  auto found = data_->places.find(id);
  // Place 0 is the root, which counts as not absorbed, like an id in no group.
  return found != data_->places.end() && found->second.second > 0;
}

DiroChatBubbleLayout::Placement DiroChatBubbleLayout::placementOf(std::string_view id) const {
  auto found = data_->places.find(id);
  if (found == data_->places.end()) return Placement{};
  return Placement{true, found->second.first, found->second.second};
}

bool DiroChatBubbleLayout::validId(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdLength || id.front() == '.') return false;
  for (char c : id) {
    bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '_' || c == '-' || c == '.';
    if (!allowed) return false;
  }
  return true;
}

const std::vector<DiroChatBubbleLayout::Group>& DiroChatBubbleLayout::groups() const {
  return data_->groups;
}

// The pointer refers into the shared Data, so it holds only while some layout keeps that Data.
const DiroChatBubbleLayout::Group* DiroChatBubbleLayout::groupRootedAt(std::string_view root) const {
  auto found = data_->roots.find(root);
  return found == data_->roots.end() ? nullptr : &data_->groups[found->second];
}

}  // namespace diro::messenger
