#pragma once

// Shared collections: how received shares are put together on the Shared Files screen. By
// default every sender's shares make one collection ("sender_" + uid); the user can merge
// several senders under a name of their own, which is kept as a definition. A sender belongs to
// one collection at most: the first definition that lists it claims it.
//
// Identifier forms: "group_" + microseconds (combining and initiating), "sender_" + uid (the
// default collection of a sender), "collection_" + member uids joined by "_" (a definition
// whose id is blank) and "legacy_" + share ids joined by "_" (made from a stored group).
//
// The functions are pure and never fail; every list they give is a new value.

#include <diro/cloud/vesh_records.h>

#include <string>
#include <string_view>
#include <vector>

namespace diro::cloud {

// What the user decided: a name for the shares of some senders. `senderUids` is a set kept in
// the order the members were added.
struct DiroSharedCollectionDefinition {
  std::string id;
  std::string name;
  std::vector<std::string> senderUids;

  bool operator==(const DiroSharedCollectionDefinition&) const = default;
};

// A definition applied to the shares there are now: only the senders that have shares, and
// those shares in the order they were listed.
struct DiroSharedFileCollection {
  std::string id;
  std::string name;
  std::vector<std::string> senderUids;
  std::vector<DiroVeshShare> shares;

  // How many of the shares were never opened.
  int unreadCount() const;
  bool operator==(const DiroSharedFileCollection&) const = default;
};

// The definitions stored as a JSON array of {"id", "name", "senderUids"}: elements without a
// non-blank id and name or without a "senderUids" array are dropped, sender uids are trimmed and
// taken only by the first definition that lists them, and a definition left without senders is
// dropped. Anything but a JSON array is no definitions.
std::vector<DiroSharedCollectionDefinition> decodeDiroSharedCollectionDefinitions(std::string_view text);
std::string encodeDiroSharedCollectionDefinitions(const std::vector<DiroSharedCollectionDefinition>& definitions);

// The defined collections that have shares (in definition order), then one collection per
// sender that no definition claimed (in the order the senders first appear).
std::vector<DiroSharedFileCollection> deriveDiroSharedFileCollections(
    const std::vector<DiroSharedCollectionDefinition>& definitions, const std::vector<DiroVeshShare>& shares);

// A new definition `id` of the trimmed `senderUids`, appended last; every other definition
// gives those senders up and goes when it has none left. No senders: the definitions unchanged.
std::vector<DiroSharedCollectionDefinition> mergeDiroSharedCollectionDefinitions(
    std::string_view id, const std::vector<DiroSharedCollectionDefinition>& definitions, std::string_view name,
    const std::vector<std::string>& senderUids);
// The definitions with `id` take the trimmed `name`; the rest and the order stay.
std::vector<DiroSharedCollectionDefinition> renameDiroSharedCollectionDefinition(
    const std::vector<DiroSharedCollectionDefinition>& definitions, std::string_view id, std::string_view name);
// Without the definitions of `id`: their senders fall back to their own collections.
std::vector<DiroSharedCollectionDefinition> unmergeDiroSharedCollectionDefinition(
    const std::vector<DiroSharedCollectionDefinition>& definitions, std::string_view id);

}  // namespace diro::cloud
