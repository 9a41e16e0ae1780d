#pragma once

// mergeConversationHistory: the history read back from the store merged with the messages a
// pane already shows, so that messages not stored yet (or not yet visible in the store) are
// neither lost nor shown twice. Common messages appear once, as the shown item; a shown
// message the store lacks keeps its place after the history it followed; a stored message not
// shown yet comes in the store's order. Items with the same key are the same message; repeated
// ones pair up one by one. Lists whose common messages are in different orders are not
// reconciled: a stored item whose shown partner was already used is added once more.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace diro::shell {

template <class T>
std::vector<T> mergeConversationHistory(const std::vector<T>& remote, const std::vector<T>& local,
                                        const std::function<std::string(const T&)>& keyOf) {
  std::vector<std::string> localKeys;
  localKeys.reserve(local.size());
  std::map<std::string, std::size_t> unconsumed;
  for (const T& item : local) {
    localKeys.push_back(keyOf(item));
    ++unconsumed[localKeys.back()];
  }
  std::vector<T> merged;
  merged.reserve(remote.size() + local.size());
  std::size_t r = 0;
  std::size_t l = 0;
  std::string remoteKey;
  std::size_t keyed = remote.size();  // the position remoteKey belongs to
  while (r < remote.size() && l < local.size()) {
    if (keyed != r) {
      remoteKey = keyOf(remote[r]);
      keyed = r;
    }
    if (remoteKey == localKeys[l]) {
      merged.push_back(local[l]);
      --unconsumed[localKeys[l]];
      ++r;
      ++l;
    } else if (unconsumed[remoteKey] > 0) {
      // Its shown partner is still ahead: the shown-only item keeps its place before it.
      merged.push_back(local[l]);
      --unconsumed[localKeys[l]];
      ++l;
    } else {
      merged.push_back(remote[r]);
      ++r;
    }
  }
  merged.insert(merged.end(), remote.begin() + static_cast<std::ptrdiff_t>(r), remote.end());
  merged.insert(merged.end(), local.begin() + static_cast<std::ptrdiff_t>(l), local.end());
  return merged;
}

}  // namespace diro::shell
