/*
 * Groups received shares into collections by sender. Definitions say which senders belong
 * together; they are stored as JSON text, edited by pure functions that return a new list, and
 * combined with the current shares when the collections are derived. Throughout, a sender should
 * belong to one collection at most: decoding and deriving let the first claim win, while merging
 * moves the sender to the newest definition.
 */
#include <diro/cloud/shared_file_collections.h>

#include <diro/platform/json.h>
#include <diro/platform/text_helpers.h>

#include <algorithm>
#include <map>

namespace diro::cloud {
namespace {

std::string trimmed(std::string_view text) { return std::string(platform::diroTrimSpaceAndMark(text)); }

bool contains(const std::vector<std::string>& set, const std::string& value) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

// Adds `value` to an insertion-ordered set; false when it was there already.
bool insert(std::vector<std::string>& set, const std::string& value) {
  if (contains(set, value)) return false;
  set.push_back(value);
  return true;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

// Skips malformed elements one by one instead of rejecting the list. With elements A [u1, u2] and
// B [u2, u3], u2 is already claimed when B is read, so B keeps only u3; had B listed u2 alone, it
// would be dropped.
std::vector<DiroSharedCollectionDefinition> decodeElements(const platform::Json& list) {
  std::vector<DiroSharedCollectionDefinition> definitions;
  std::vector<std::string> claimed;
  for (const platform::Json& element : list) {
    if (!element.is_object()) continue;
    auto id = element.find("id");
    auto name = element.find("name");
    auto senders = element.find("senderUids");
    if (id == element.end() || !id->is_string() || platform::diroIsBlank(id->get_ref<const std::string&>())) continue;
    if (name == element.end() || !name->is_string() || platform::diroIsBlank(name->get_ref<const std::string&>())) continue;
    if (senders == element.end() || !senders->is_array()) continue;
    std::vector<std::string> members;
    for (const platform::Json& sender : *senders) {
      if (!sender.is_string()) continue;
      const std::string uid = trimmed(sender.get_ref<const std::string&>());
      if (uid.empty() || contains(claimed, uid)) continue;
      insert(members, uid);
    }
    if (members.empty()) continue;
    // Senders are claimed only once their element is accepted, so a skipped element does not take
    // them from a later one.
    for (const std::string& uid : members) claimed.push_back(uid);
    definitions.push_back({trimmed(id->get_ref<const std::string&>()), trimmed(name->get_ref<const std::string&>()),
                           std::move(members)});
  }
  return definitions;
}

}  // namespace

int DiroSharedFileCollection::unreadCount() const {
  return static_cast<int>(std::count_if(shares.begin(), shares.end(), [](const DiroVeshShare& s) { return !s.opened; }));
}

// Text that is not a JSON array yields an empty list, which callers cannot tell apart from a
// stored empty array.
std::vector<DiroSharedCollectionDefinition> decodeDiroSharedCollectionDefinitions(std::string_view text) {
  try {
    const platform::Json list = platform::parseJsonOrDiscarded(text);
    if (!list.is_array()) return {};
    return decodeElements(list);
  } catch (const std::exception&) {
    return {};
  }
}

// Strings are written as they stand; blank ids, blank names and empty sender lists are filtered
// out only when the text is decoded again.
std::string encodeDiroSharedCollectionDefinitions(const std::vector<DiroSharedCollectionDefinition>& definitions) {
  platform::OrderedJson list = platform::OrderedJson::array();
  for (const DiroSharedCollectionDefinition& definition : definitions) {
    platform::OrderedJson element = platform::OrderedJson::object();
    element["id"] = definition.id;
    element["name"] = definition.name;
    element["senderUids"] = definition.senderUids;
    list.push_back(std::move(element));
  }
  return list.dump();
}

// Definitions come first, in their order, followed by one collection for each unclaimed sender in
// order of first appearance. With shares from u1, u2 and u3 and one definition [u2, u4], the
// result is a collection holding u2's shares, then "sender_u1" and "sender_u3"; u4 has no shares
// and is left out.
std::vector<DiroSharedFileCollection> deriveDiroSharedFileCollections(
    const std::vector<DiroSharedCollectionDefinition>& definitions, const std::vector<DiroVeshShare>& shares) {
  // The senders in the order they first appear, each with the first name it gave.
  std::vector<std::string> senders;
  std::map<std::string, std::string> names;
  for (const DiroVeshShare& share : shares) {
    const std::string uid = trimmed(share.senderUid);
    if (uid.empty()) continue;
    insert(senders, uid);
    std::string& name = names[uid];
    // An empty name stays open, so a later share from the same sender can still supply one.
    if (name.empty()) name = trimmed(share.senderName);
  }
  auto sharesOf = [&](const std::vector<std::string>& members) {
    std::vector<DiroVeshShare> found;
    for (const DiroVeshShare& share : shares) {
      if (contains(members, trimmed(share.senderUid))) found.push_back(share);
    }
    return found;
  };

  std::vector<DiroSharedFileCollection> collections;
  std::vector<std::string> claimed;
  for (const DiroSharedCollectionDefinition& definition : definitions) {
    std::vector<std::string> members;
    for (const std::string& sender : definition.senderUids) {
      const std::string uid = trimmed(sender);
      if (uid.empty() || !contains(senders, uid) || contains(claimed, uid)) continue;
      insert(members, uid);
    }
    // A definition whose senders have no shares, or were all claimed earlier, gives no collection.
    // The definition itself is untouched and can apply again with later shares.
    if (members.empty()) continue;
    for (const std::string& uid : members) claimed.push_back(uid);
    std::string id = trimmed(definition.id);
    // The substitute id depends on the members present: u1 and u2 give "collection_u1_u2".
    if (id.empty()) id = "collection_" + joined(members, "_");
    std::string name = trimmed(definition.name);
    // Falls back to the first member's sender name, then to its uid, so the collection always has
    // a label.
    if (name.empty()) name = names[members.front()].empty() ? members.front() : names[members.front()];
    // Must be gathered before members is moved into the collection on the next line.
    std::vector<DiroVeshShare> held = sharesOf(members);
    collections.push_back({std::move(id), std::move(name), std::move(members), std::move(held)});
  }
  for (const std::string& uid : senders) {
    if (contains(claimed, uid)) continue;
    const std::string& name = names[uid];
    collections.push_back({"sender_" + uid, name.empty() ? uid : name, {uid}, sharesOf({uid})});
  }
  return collections;
}

// Takes the given senders out of every definition and appends a new one holding them. Merging u2
// and u3 into A [u1, u2] and B [u3] leaves A [u1], drops the emptied B and adds [u2, u3] at the
// end. If no usable sender is given, the list comes back unchanged.
std::vector<DiroSharedCollectionDefinition> mergeDiroSharedCollectionDefinitions(
    std::string_view id, const std::vector<DiroSharedCollectionDefinition>& definitions, std::string_view name,
    const std::vector<std::string>& senderUids) {
  std::vector<std::string> members;
  for (const std::string& sender : senderUids) {
    const std::string uid = trimmed(sender);
    if (!uid.empty()) insert(members, uid);
  }
  if (members.empty()) return definitions;
  std::vector<DiroSharedCollectionDefinition> merged;
  for (const DiroSharedCollectionDefinition& definition : definitions) {
    DiroSharedCollectionDefinition kept = definition;
    // Compares stored uids untrimmed against trimmed ones, which matches for definitions that came
    // from decoding.
    std::erase_if(kept.senderUids, [&](const std::string& uid) { return contains(members, uid); });
    if (!kept.senderUids.empty()) merged.push_back(std::move(kept));
  }
  merged.push_back({trimmed(id), trimmed(name), std::move(members)});
  return merged;
}

// Works on a copy; an unknown id changes nothing.
std::vector<DiroSharedCollectionDefinition> renameDiroSharedCollectionDefinition(
    const std::vector<DiroSharedCollectionDefinition>& definitions, std::string_view id, std::string_view name) {
  std::vector<DiroSharedCollectionDefinition> renamed = definitions;
  for (DiroSharedCollectionDefinition& definition : renamed) {
    if (definition.id == id) definition.name = trimmed(name);
  }
  return renamed;
}

// Drops the whole definition. Its senders then show up as single-sender collections the next time
// collections are derived, unless another definition names them.
std::vector<DiroSharedCollectionDefinition> unmergeDiroSharedCollectionDefinition(
    const std::vector<DiroSharedCollectionDefinition>& definitions, std::string_view id) {
  std::vector<DiroSharedCollectionDefinition> kept = definitions;
  std::erase_if(kept, [&](const DiroSharedCollectionDefinition& definition) { return definition.id == id; });
  return kept;
}

}  // namespace diro::cloud
