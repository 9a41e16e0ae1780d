/*
 * Reports row changes to listeners and works out such changes from two states of a list. The
 * CountListModel methods that alter the count do so before they notify, so a listener that reads
 * count() sees the new size. diffEnds trims the equal rows at both ends and leaves one change;
 * diffRows starts from that and splits it into smaller runs if the edit limit allows.
 */
#include <diro/ui/list_model.h>

#include <diro/platform/errors.h>

#include <algorithm>

namespace diro::ui {

std::optional<int> ListModel::indexOfKey(std::string_view key) const {
  // A row without a key can report an empty string, which must not count as a match.
  if (key.empty()) return std::nullopt;
  const int n = count();
  for (int i = 0; i < n; ++i) {
    if (keyAt(i) == key) return i;
  }
  return std::nullopt;
}

platform::Subscription ListModel::listen(std::function<void(const ListChange&)> listener) {
  return changes_.subscribe(std::move(listener));
}

void ListModel::notifyChanged(ListChange change) {
  if (change.removed == 0 && change.added == 0) return;
  changes_.emit(change);
}

CountListModel::CountListModel(int count, std::function<std::string(int)> keyOf)
    : count_(count), keyOf_(std::move(keyOf)) {
  if (count < 0) throw ArgumentError("A list cannot have a negative number of rows.");
}

std::string CountListModel::keyAt(int index) const {
  return keyOf_ ? keyOf_(index) : std::string();
}

void CountListModel::setCount(int count) {
  if (count < 0) throw ArgumentError("A list cannot have a negative number of rows.");
  const int old = std::exchange(count_, count);
  if (count > old) {
    notifyChanged({old, 0, count - old});
  } else {
    // An unchanged count also lands here, with nothing removed or added, and notifyChanged drops
    // it.
    notifyChanged({count, old - count, 0});
  }
}

void CountListModel::requireRange(int position, int n, int limit) const {
  if (position < 0 || n < 0 || position > limit) {
    throw ArgumentError("Rows from " + std::to_string(position) + " are outside a list of " +
                        std::to_string(count_) + " rows.");
  }
}

void CountListModel::rowsChanged(int position, int n) {
  // The limit count_ - n keeps the whole run inside the list: with 10 rows and n = 3, position may
  // be at most 7.
  requireRange(position, n, count_ - n);
  notifyChanged({position, n, n});
}

void CountListModel::insert(int position, int n) {
  requireRange(position, n, count_);
  count_ += n;
  notifyChanged({position, 0, n});
}

void CountListModel::remove(int position, int n) {
  requireRange(position, n, count_ - n);
  count_ -= n;
  notifyChanged({position, n, 0});
}

std::optional<ListChange> diffEnds(int oldCount, int newCount,
                                   const std::function<bool(int, int)>& same) {
  const int shorter = std::min(oldCount, newCount);
  int head = 0;
  while (head < shorter && same(head, head)) ++head;
  // The tail stops short of rows already in the head: from [a, a] to [a] the head is 1, the tail 0
  // and the change {1, 1, 0}.
  int tail = 0;
  while (tail < shorter - head && same(oldCount - 1 - tail, newCount - 1 - tail)) ++tail;
  ListChange change{head, oldCount - head - tail, newCount - head - tail};
  if (change.removed == 0 && change.added == 0) return std::nullopt;
  return change;
}

std::vector<ListChange> diffRows(int oldCount, int newCount, const std::function<bool(int, int)>& same) {
  const std::optional<ListChange> ends = diffEnds(oldCount, newCount, same);
  if (!ends) return {};
  // Between the unchanged ends: Myers' greedy search for the shortest edit script, its
  // furthest point on each diagonal kept for every number of edits to trace the script back.
  const int head = ends->position;
  const int n = ends->removed;
  const int m = ends->added;
  if (n == 0 || m == 0) return {*ends};
  const int most = std::min(n + m, kMostRowEdits);
  const int offset = most + 1;
  // Diagonal k = x - y is kept at offset + k, so that negative diagonals have an index. The zeros
  // let round 0 start at x = 0, y = 0.
  std::vector<int> furthest(static_cast<std::size_t>(2 * most + 3), 0);
  std::vector<std::vector<int>> trace;
  int edits = -1;
  for (int d = 0; d <= most && edits < 0; ++d) {
    // Copied before round d writes, so trace[d] holds the results of round d - 1, which the walk
    // back reads.
    trace.push_back(furthest);
    for (int k = -d; k <= d; k += 2) {
      // Down adds a new row, the other way removes an old one. The outermost diagonals have just
      // one neighbour from the round before.
      const bool down = k == -d || (k != d && furthest[offset + k - 1] < furthest[offset + k + 1]);
      int x = down ? furthest[offset + k + 1] : furthest[offset + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && same(head + x, head + y)) {
        ++x;
        ++y;
      }
      furthest[offset + k] = x;
      if (x >= n && y >= m) {
        edits = d;
        break;
      }
    }
  }
  // Past the edit limit the whole middle is reported as one replaced run.
  if (edits < 0) return {*ends};
  // Back from the end: each edit removes the old row at x or adds the new row at y.
  struct Edit {
    int x, y;
    bool adds;
  };
  std::vector<Edit> script;
  int x = n;
  int y = m;
  for (int d = edits; d > 0; --d) {
    const std::vector<int>& before = trace[static_cast<std::size_t>(d)];
    const int k = x - y;
    // This must make the same choice as the forward search, or the walk back would leave the path
    // that was found.
    const bool down = k == -d || (k != d && before[offset + k - 1] < before[offset + k + 1]);
    const int previousK = down ? k + 1 : k - 1;
    const int previousX = before[offset + previousK];
    const int previousY = previousX - previousK;
    script.push_back({previousX, previousY, down});
    x = previousX;
    y = previousY;
  }
  // Edits next to each other make one change; positions count the new rows before them.
  std::vector<ListChange> changes;
  // Where the previous edit ended; equal rows in between start a new change. From [a, b, c] to [x,
  // b, y] the edits start at (0, 0), (1, 0), (2, 2) and (3, 2), giving {0, 1, 1} and {2, 1, 1}.
  int endX = -1;
  int endY = -1;
  for (auto it = script.rbegin(); it != script.rend(); ++it) {
    if (it->x != endX || it->y != endY) {
      changes.push_back({head + it->y, 0, 0});
      endX = it->x;
      endY = it->y;
    }
    if (it->adds) {
      ++changes.back().added;
      ++endY;
    } else {
      ++changes.back().removed;
      ++endX;
    }
  }
  return changes;
}

}  // namespace diro::ui
