/*
 * Combines a shown list of entries with an incoming one so that each id appears once, in the
 * position of its first occurrence but with its latest content.
 */
#include <diro/messenger/inbox_merge.h>

#include <map>

namespace diro::messenger {

std::optional<std::string> collaborationEntryId(const platform::Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto found = entry.find("id");
  if (found == entry.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// With shown [a1, b1] and incoming [b2, c2], append gives [a1, b2, c2]; without it the result is
// [b2, c2, a1].
std::vector<platform::Json> mergeEntriesById(const std::vector<platform::Json>& shown,
                                             const std::vector<platform::Json>& incoming, bool append) {
  // The content each id ends with: what `incoming` says last, else what `shown` says last.
  std::map<std::string, const platform::Json*> content;
  for (const std::vector<platform::Json>* list : {&shown, &incoming}) {
    for (const platform::Json& entry : *list) {
      // Stores pointers into the two input vectors, which stay unchanged for the whole call.
      if (std::optional<std::string> id = collaborationEntryId(entry)) content[*id] = &entry;
    }
  }
  const std::vector<platform::Json>& first = append ? shown : incoming;
  const std::vector<platform::Json>& second = append ? incoming : shown;
  std::vector<platform::Json> merged;
  merged.reserve(first.size() + second.size());
  std::map<std::string, bool> placed;
  for (const std::vector<platform::Json>* list : {&first, &second}) {
    for (const platform::Json& entry : *list) {
      std::optional<std::string> id = collaborationEntryId(entry);
      if (!id) {
        // Without an id two entries can't be matched, so each one is kept.
        merged.push_back(entry);
        continue;
      }
      if (placed[*id]) continue;
      placed[*id] = true;
      merged.push_back(*content[*id]);
    }
  }
  return merged;
}

}  // namespace diro::messenger
