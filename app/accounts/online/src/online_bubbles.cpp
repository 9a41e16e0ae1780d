// Bubble groups of a private conversation: the messages with their grouping (completed from a
// small per-chat cache of group members older than the recent messages) and safe changes of
// the grouping against concurrent edits.

#include <diro/accounts/online/online_service.h>

#include "online_documents.h"
#include "online_waits.h"
#include "text.h"

#include <diro/accounts/online/online_failure.h>
#include <diro/accounts/online/online_values.h>
#include <diro/platform/iso_time.h>

#include <algorithm>
#include <set>

namespace diro::accounts {

using messenger::DiroChatBubbleLayout;
using messenger::DiroChatBubblePart;
using platform::Json;
using platform::Task;
using S = OnlineSentences;

namespace {

constexpr const char* kTransactionUnavailable = "Shared bubble transaction unavailable.";
constexpr const char* kRefreshBeforeMerging = "Refresh before merging these bubbles.";
constexpr const char* kOnlyOriginalText = "Only original text bubbles can be merged.";
constexpr const char* kNotParticipant = S::kNotParticipant;

// A missing key and a null are treated alike. Any other value counts as present, including false
// and an empty text.
bool absentOrNull(const Json& message, const char* key) {
  auto found = message.find(key);
  return found == message.end() || found->is_null();
}

using detail::listContains;

// Mergeable and sent by one of the chat's participants.
bool mayJoinGroup(const Json& message, const Json& participants) {
  // The order matters: isMergeable() has established that "senderId" exists and is a text before
  // it is read from the constant object.
  return DiroOnlineService::isMergeable(message) && listContains(participants, message["senderId"]);
}

platform::UtcTime sentAt(const Json& message) { return detail::timeOrEpoch(message.value("timestamp", Json())); }

}  // namespace

// Accepts plain text messages with a text sender and a readable time. Images, haptic patterns,
// prayers and airdrops are ruled out. conversationBubbles() uses this to mark messages, and both
// ways of changing a grouping use it to refuse a merge.
bool DiroOnlineService::isMergeable(const Json& message) {
  const Json text = message.value("text", Json());
  // rfind with position 0 tests the start of the text alone: "EMOJI:x" is refused, "see EMOJI:x"
  // is accepted. The test looks at the untrimmed text.
  return text.is_string() && !detail::trimmed(text.get<std::string>()).empty() &&
         text.get<std::string>().rfind("EMOJI:", 0) != 0 && message.value("senderId", Json()).is_string() &&
         OnlineValues::isTimestamp(message.value("timestamp", Json())) && absentOrNull(message, "imageUrl") &&
         absentOrNull(message, "hapticPattern") && message.value("isPrayer", Json()) != true &&
         message.value("isAirdrop", Json()) != true;
}

// ---- Reading -----------------------------------------------------------------------------------

Task<DiroOnlineBubbleSnapshot> DiroOnlineService::conversationBubbles(std::string chatId) {
  auto self = shared_from_this();
  // The user is part of the key, so a load begun for one user is not shared with the next one who
  // opens the same chat.
  const std::string key = userSource_().value_or("") + "/" + chatId;
  std::shared_ptr<platform::SharedPending<DiroOnlineBubbleSnapshot>>& slot = bubbleLoads_[key];
  if (!slot) slot = std::make_shared<platform::SharedPending<DiroOnlineBubbleSnapshot>>();
  // sharedLoad() erases the map entry when it ends, which would leave the reference dangling; the
  // copied pointer stays valid through the wait.
  auto pending = slot;
  // Made before the wait: a closure built inside a co_await expression is not copied safely by
  // every compiler.
  Task<DiroOnlineBubbleSnapshot> shared =
      pending->get([this, key, chatId, pending] { return sharedLoad(key, chatId, pending); });
  co_return co_await std::move(shared);
}

Task<DiroOnlineBubbleSnapshot> DiroOnlineService::sharedLoad(
    std::string key, std::string chatId, std::shared_ptr<platform::SharedPending<DiroOnlineBubbleSnapshot>> pending) {
  auto self = shared_from_this();
  std::exception_ptr failure;
  DiroOnlineBubbleSnapshot snapshot;
  try {
    std::function<Task<DiroOnlineBubbleSnapshot>(std::string)> load = [this, chatId](std::string me) {
      return loadBubbles(me, chatId);
    };
    snapshot = co_await scoped<DiroOnlineBubbleSnapshot>(std::move(load));
  } catch (...) {
    // Kept until the entry below is removed, so that a failed load is not left registered and the
    // next call starts a new one.
    failure = std::current_exception();
  }
  // A finished load (with or without success) is no longer shared.
  if (auto found = bubbleLoads_.find(key); found != bubbleLoads_.end() && found->second == pending) {
    // Erased when the entry is still this load's own; a newer load under the same key stays.
    bubbleLoads_.erase(found);
  }
  if (failure) std::rethrow_exception(failure);
  co_return snapshot;
}

// Finds or creates the cache of one user and chat. The returned reference must not be kept across
// a wait, because another load can evict the entry meanwhile.
DiroOnlineService::BubbleCache& DiroOnlineService::bubbleCache(const std::string& key) {
  if (auto found = bubbleCaches_.find(key); found != bubbleCaches_.end()) return found->second;
  if (bubbleCaches_.size() >= kMaxBubbleCaches) {
    // The oldest cache by creation goes first; a hit above does not move its key. Were the limit
    // two, with "a" and "b" present, creating "c" would drop "a" even if "a" had just been read.
    // The key is erased from the map before it is popped, since it is read from the front of the
    // queue.
    bubbleCaches_.erase(bubbleCacheOrder_.front());
    bubbleCacheOrder_.pop_front();
  }
  bubbleCacheOrder_.push_back(key);
  return bubbleCaches_[key];
}

void DiroOnlineService::dropBubbleCache(const std::string& key) {
  // Map and queue must hold the same keys; a key left in the queue would later use up an eviction
  // without freeing anything.
  bubbleCaches_.erase(key);
  std::erase(bubbleCacheOrder_, key);
}

// Collects the recent messages, completes the groups they belong to with older members from the
// cache or the database, marks what may be merged and sorts the result by time.
Task<DiroOnlineBubbleSnapshot> DiroOnlineService::loadBubbles(std::string uid, std::string chatId) {
  const std::string path = "chats/" + id(chatId);
  // Comes first, so no messages are read for a user who is refused here.
  const Json chat = co_await authorizeParent(uid, path);
  const DiroChatBubbleLayout layout = DiroChatBubbleLayout::fromFirestore(chat.value("bubbleGroups", Json()));
  const std::vector<Json> recent = co_await recentMessages(uid, path);

  const std::string key = uid + "/" + chatId;
  // One time for the whole load, taken before the group reads, so the age of an entry counts from
  // the start of the load that fetched it.
  const auto now = clock_->steadyNow();
  std::vector<std::string> fetch;
  std::map<std::string, Json> cached;
  {
    // No wait in this block: the cache cannot go away under it.
    BubbleCache& cache = bubbleCache(key);
    // The serialized layout serves as a fingerprint: any change of the grouping empties this
    // chat's cache.
    const std::string signature = layout.toFirestore().dump();
    if (cache.signature != signature) {
      cache.messages.clear();
      cache.fetchedAt.clear();
      cache.signature = signature;
    }
    // The pointers refer to elements of recent, which must not change while this map is in use.
    std::map<std::string, const Json*> recentById;
    for (const Json& message : recent) recentById[message["_id"].get<std::string>()] = &message;

    std::vector<const DiroChatBubbleLayout::Group*> touched;
    std::vector<std::string> needed;
    for (const auto& group : layout.groups()) {
      // A group matters when at least one of its members is recent. With m8 and m9 recent, the
      // group m2, m8 is completed, while the group m1, m3 is left alone and costs no reads.
      if (std::any_of(group.ids.begin(), group.ids.end(), [&](const std::string& member) { return recentById.contains(member); })) {
        touched.push_back(&group);
        needed.insert(needed.end(), group.ids.begin(), group.ids.end());
      }
    }
    const std::set<std::string> neededSet(needed.begin(), needed.end());
    // Members of groups that have moved out of the recent messages are dropped, which keeps the
    // cache small.
    std::erase_if(cache.messages, [&](const auto& entry) { return !neededSet.contains(entry.first); });
    std::erase_if(cache.fetchedAt, [&](const auto& entry) { return !neededSet.contains(entry.first); });
    // A member edited since it was cached (a new update time) makes its whole group stale.
    for (const auto* group : touched) {
      // Update times can be compared for members that are both recent and cached. Older members
      // cannot be checked this way, so one changed member causes the older ones of its group to be
      // read again.
      const bool stale = std::any_of(group->ids.begin(), group->ids.end(), [&](const std::string& member) {
        auto inRecent = recentById.find(member);
        auto inCache = cache.messages.find(member);
        return inRecent != recentById.end() && inCache != cache.messages.end() &&
               inRecent->second->value("_updateTime", Json()) != inCache->second.value("_updateTime", Json());
      });
      if (stale) {
        for (const std::string& member : group->ids) {
          cache.messages.erase(member);
          cache.fetchedAt.erase(member);
        }
      }
    }
    // Must follow the stale test above: once the recent copies are in the cache, their update
    // times would match and no edit would be noticed.
    for (const std::string& member : needed) {
      if (auto found = recentById.find(member); found != recentById.end()) {
        cache.messages[member] = *found->second;
        cache.fetchedAt[member] = now;
      }
    }
    for (const std::string& member : needed) {
      // Recent members are at hand already, and a member that occurs twice is read once.
      if (recentById.contains(member) || std::find(fetch.begin(), fetch.end(), member) != fetch.end()) continue;
      auto fetched = cache.fetchedAt.find(member);
      // fetchedAt decides, not the presence of a message, because a deleted message has a read
      // time but no content.
      if (fetched == cache.fetchedAt.end() || now - fetched->second >= kBubbleReadAge) {
        cache.messages.erase(member);
        cache.fetchedAt.erase(member);
        fetch.push_back(member);
      }
    }
    // Members cut off here have no read time in the cache, so the next load asks for them again.
    if (fetch.size() > kMaxGroupReads) fetch.resize(kMaxGroupReads);
  }

  // A member deleted since it was grouped must not fail the whole load, hence missingOkay.
  const std::vector<Json> read = co_await readGroup(uid, chatId, fetch, std::nullopt, /*missingOkay=*/true);
  // Looked up again because the cache may have been evicted or dropped by a change during the
  // wait.
  if (auto found = bubbleCaches_.find(key); found != bubbleCaches_.end()) {
    BubbleCache& cache = found->second;
    for (std::size_t i = 0; i < fetch.size(); ++i) {
      // read[i] belongs to fetch[i], since readGroup() keeps the order of its ids.
      cache.fetchedAt[fetch[i]] = now;
      // A message deleted since is not asked for again until the read ages.
      if (read[i].contains("_id")) cache.messages[fetch[i]] = read[i];
    }
    cached = cache.messages;
  } else {
    // The cache went away during the wait: the fresh reads serve this snapshot and are not stored.
    for (std::size_t i = 0; i < fetch.size(); ++i) {
      if (read[i].contains("_id")) cached[fetch[i]] = read[i];
    }
  }

  DiroOnlineBubbleSnapshot snapshot;
  snapshot.bubbleGroups = layout;
  std::vector<std::string> recentIds;
  for (const Json& message : recent) {
    recentIds.push_back(message["_id"].get<std::string>());
    snapshot.messagesById[recentIds.back()] = message;
  }
  for (const auto& [member, message] : cached) snapshot.messagesById[member] = message;

  const Json participants = chat.value("participants", Json());
  std::map<std::string, DiroChatBubblePart> parts;
  // Covers every message of the snapshot, older group members included. The flag takes the chat's
  // participants into account, which isMergeable() alone cannot do, and the adapter reads it when
  // it converts a message.
  for (auto& [member, message] : snapshot.messagesById) {
    const bool mergeable = mayJoinGroup(message, participants);
    message["_bubbleMergeable"] = mergeable;
    if (mergeable) parts[member] = DiroChatBubblePart{member};
  }
  std::vector<std::string> shown = layout.includeHydratedRoots(recentIds, parts);
  // Equal times are ordered by id, so the order does not vary between loads: "b" and "a" sent at
  // the same moment come out as "a", "b".
  std::stable_sort(shown.begin(), shown.end(), [&](const std::string& a, const std::string& b) {
    const auto timeA = sentAt(snapshot.messagesById[a]);
    const auto timeB = sentAt(snapshot.messagesById[b]);
    return timeA != timeB ? timeA < timeB : a < b;
  });
  for (const std::string& member : shown) snapshot.messages.push_back(snapshot.messagesById[member]);
  co_return snapshot;
}

// Returns one result per id, in the order of the ids, which callers rely on when they pair the two
// lists by index. Given a transaction, it passes it on to each read.
Task<std::vector<Json>> DiroOnlineService::readGroup(std::string uid, std::string chatId,
                                                     std::vector<std::string> ids,
                                                     std::optional<std::string> transaction, bool missingOkay) {
  std::vector<Json> results;
  for (std::size_t start = 0; start < ids.size(); start += kReadsAtOnce) {
    std::vector<Task<Json>> reads;
    for (std::size_t i = start; i < std::min(ids.size(), start + kReadsAtOnce); ++i) {
      reads.push_back(document(uid, "chats/" + chatId + "/messages/" + ids[i], missingOkay, transaction));
    }
    // Each group of reads ends before the next starts.
    std::vector<Json> group = co_await detail::awaitAll(std::move(reads));
    results.insert(results.end(), group.begin(), group.end());
  }
  co_return results;
}

// ---- Changing ----------------------------------------------------------------------------------

DiroChatBubbleLayout DiroOnlineService::changedLayout(const Json& chat, const std::optional<std::string>& source,
                                                      const std::optional<std::string>& destination) const {
  // Without both ends there is nothing to merge, and the empty layout then written dissolves all
  // groups of the chat.
  if (!source || !destination) return DiroChatBubbleLayout::empty();
  auto merged = DiroChatBubbleLayout::fromFirestore(chat.value("bubbleGroups", Json()))
                    .merge(id(*source), id(*destination));
  // The layout refused the merge for these two ids as the chat stands now, so the caller is asked
  // to refresh.
  if (!merged) throw OnlineFailure(kRefreshBeforeMerging);
  return *merged;
}

Task<void> DiroOnlineService::changeBubbles(std::string chatId, std::optional<std::string> source,
                                            std::optional<std::string> destination) {
  // Tries a transaction first. If access to it is refused, the same change is made with update
  // times as preconditions.
  return scoped<void>([this, chatId, source, destination](std::string me) -> Task<void> {
    const std::string key = me + "/" + id(chatId);
    std::optional<Json> began;
    bool refused = false;
    try {
      detail::OnlineRequestOptions options{.data = Json{{"options", {{"readWrite", Json::object()}}}}};
      began = co_await request(me, "POST", ":beginTransaction", std::move(options));
    } catch (const OnlineAccessFailure&) {
      refused = true;
    }
    // The fallback has to wait, and co_await is not allowed inside a catch handler, hence the
    // flag.
    if (refused) {
      co_await changeByUpdateTimes(me, chatId, source, destination);
      // Reached after a successful change; the next load then reads the group members anew.
      dropBubbleCache(key);
      co_return;
    }
    const Json transaction = began && began->is_object() ? began->value("transaction", Json()) : Json();
    // An empty token is refused too, because nothing after this point could be tied to a
    // transaction.
    if (!transaction.is_string() || transaction.get<std::string>().empty()) {
      throw OnlineFailure(kTransactionUnavailable);
    }
    std::exception_ptr failure;
    try {
      co_await changeInTransaction(me, chatId, transaction.get<std::string>(), source, destination);
    } catch (...) {
      failure = std::current_exception();
    }
    // Handled outside the catch block because the rollback waits. It is attempted for any failure,
    // one of the commit included.
    if (failure) {
      try {
        detail::OnlineRequestOptions rollback{.data = Json{{"transaction", transaction}}};
        co_await request(me, "POST", ":rollback", std::move(rollback));
      } catch (...) {
        // The rollback's own outcome changes nothing: the change already failed.
      }
      // The caller learns why the change failed, not how the rollback went.
      std::rethrow_exception(failure);
    }
    dropBubbleCache(key);
  });
}

Task<void> DiroOnlineService::changeInTransaction(std::string uid, std::string chatId, std::string transaction,
                                                  std::optional<std::string> source,
                                                  std::optional<std::string> destination) {
  const std::string path = "chats/" + chatId;
  // Read under the transaction, as are the members below, so that the commit is tied to the state
  // checked here.
  const Json chat = co_await document(uid, path, false, transaction);
  const Json participants = chat.value("participants", Json());
  // Checked on the chat as just read, so someone who has left the chat cannot change its groups.
  if (!listContains(participants, Json(uid))) throw OnlineFailure(kNotParticipant);
  const DiroChatBubbleLayout layout = changedLayout(chat, source, destination);
  if (source && destination) {
    // The group is taken from the merged layout, so it covers the messages of both sides. Clearing
    // the groups skips this, having no members to check.
    const std::vector<Json> members =
        co_await readGroup(uid, chatId, layout.groupRootedAt(*destination)->ids, transaction, false);
    for (const Json& message : members) {
      if (!mayJoinGroup(message, participants)) throw OnlineFailure(kOnlyOriginalText);
    }
  }
  // Needs no update time as a precondition, since the transaction guards the chat.
  Json writes = Json::array({update(path, {{"bubbleGroups", layout.toFirestore()}})});
  co_await commit(uid, std::move(writes), transaction);
}

// Does the same work without a transaction: the update times read here become preconditions of the
// commit, so an edit made in between fails it.
Task<void> DiroOnlineService::changeByUpdateTimes(std::string uid, std::string chatId,
                                                  std::optional<std::string> source,
                                                  std::optional<std::string> destination) {
  const std::string path = "chats/" + chatId;
  const Json chat = co_await document(uid, path);
  const Json participants = chat.value("participants", Json());
  if (!listContains(participants, Json(uid))) throw OnlineFailure(kNotParticipant);
  const Json chatTime = chat.value("_updateTime", Json());
  // Without a readable time there is no precondition to send, and a concurrent change would go
  // unnoticed.
  if (!OnlineValues::isTimestamp(chatTime)) throw OnlineFailure(kRefreshBeforeMerging);
  const DiroChatBubbleLayout layout = changedLayout(chat, source, destination);
  Json writes = Json::array({update(path, {{"bubbleGroups", layout.toFirestore()}}, Json{{"updateTime", chatTime}})});
  if (source && destination) {
    // Kept as a list because ids[i] names the document whose content is in members[i].
    const std::vector<std::string> ids = layout.groupRootedAt(*destination)->ids;
    const std::vector<Json> members = co_await readGroup(uid, chatId, ids, std::nullopt, false);
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (!mayJoinGroup(members[i], participants)) throw OnlineFailure(kOnlyOriginalText);
      const Json messageTime = members[i].value("_updateTime", Json());
      // The same rule as for the chat: a member without a readable time cannot be guarded.
      if (!OnlineValues::isTimestamp(messageTime)) throw OnlineFailure(kRefreshBeforeMerging);
      // Changes nothing, but fails the commit when the message changed since it was read.
      writes.push_back(update(path + "/messages/" + ids[i], {}, Json{{"updateTime", messageTime}}));
    }
  }
  // One commit carries everything, and Firestore applies it as a whole. A merged group of three
  // messages makes four writes, one for the chat and three guards; if one guard fails, the new
  // layout is not stored either.
  co_await commit(uid, std::move(writes));
}

}  // namespace diro::accounts
