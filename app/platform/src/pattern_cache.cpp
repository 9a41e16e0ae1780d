/*
 * Keeps compiled regular expressions in one process-wide table, keyed by pattern and both flags,
 * and drops the least recently used when full. A list holds the order of use and a map finds the
 * list node, so both must change together.
 */
#include <diro/platform/pattern_cache.h>

namespace diro::platform {
namespace {

using Key = std::tuple<std::string, bool, bool>;

struct Table {
  // Least recently used at the front.
  std::list<std::pair<Key, std::shared_ptr<const std::regex>>> order;
  std::map<Key, decltype(order)::iterator> index;
};

Table& table() {
  static Table held;
  return held;
}

}  // namespace

// The reference points into the table: it holds until the entry is evicted or clear() runs.
const std::regex& DiroPatternCache::obtain(const std::string& pattern, bool caseSensitive,
                                           bool multiLine) {
  Table& t = table();
  Key key{pattern, caseSensitive, multiLine};
  if (auto found = t.index.find(key); found != t.index.end()) {
    // Splicing relinks the node without moving it, so the iterator in the index stays valid.
    t.order.splice(t.order.end(), t.order, found->second);
    return *found->second->second;
  }
  auto flags = std::regex::ECMAScript;
  if (!caseSensitive) flags |= std::regex::icase;
  if (multiLine) flags |= std::regex::multiline;
  // A malformed pattern throws here, before anything is evicted or added.
  auto compiled = std::make_shared<const std::regex>(pattern, flags);
  if (t.order.size() >= kCapacity) {
    // The key is read from the front node, so this must come before the pop.
    t.index.erase(t.order.front().first);
    t.order.pop_front();
  }
  t.order.emplace_back(key, std::move(compiled));
  t.index[key] = std::prev(t.order.end());
  return *t.order.back().second;
}

std::size_t DiroPatternCache::size() { return table().order.size(); }

bool DiroPatternCache::contains(const std::string& pattern, bool caseSensitive, bool multiLine) {
  return table().index.count(Key{pattern, caseSensitive, multiLine}) > 0;
}

void DiroPatternCache::clear() {
  table().index.clear();
  table().order.clear();
}

}  // namespace diro::platform
