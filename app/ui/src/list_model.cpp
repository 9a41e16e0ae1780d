#include <diro/ui/list_model.h>

#include <diro/platform/errors.h>

namespace diro::ui {

std::optional<int> ListModel::indexOfKey(std::string_view key) const {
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
  int tail = 0;
  while (tail < shorter - head && same(oldCount - 1 - tail, newCount - 1 - tail)) ++tail;
  ListChange change{head, oldCount - head - tail, newCount - head - tail};
  if (change.removed == 0 && change.added == 0) return std::nullopt;
  return change;
}

}  // namespace diro::ui
