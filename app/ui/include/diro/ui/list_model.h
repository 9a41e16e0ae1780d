#pragma once

// ListModel: what a ListView or GridView shows, as a count of rows with optional keys, and the
// changes that replace a run of rows. The view builds a row's widget only when it comes near
// the viewport, so a model holds data, never widgets.
//
//   ui::VectorListModel<Thread> threads([](const Thread& t) { return "vesh-thread-" + t.id; });
//   threads.assign(loaded);           // rows whose key and value stay equal are not rebuilt
//
// A change says: from `position` on, `removed` rows went and `added` rows came in their place
// (the form GLib's list models use). A row whose content changed is one removed and one added
// at its place; the view then rebuilds that row alone.

#include <diro/platform/listener_list.h>
#include <diro/platform/signal.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace diro::ui {

struct ListChange {
  int position = 0;
  int removed = 0;
  int added = 0;
  bool operator==(const ListChange&) const = default;
};

class ListModel {
 public:
  ListModel() = default;
  ListModel(const ListModel&) = delete;
  ListModel& operator=(const ListModel&) = delete;
  virtual ~ListModel() = default;

  virtual int count() const = 0;
  // The key of row `index`: the widget name its row gets, and what tests find it by. Empty
  // when rows have no keys (the default).
  virtual std::string keyAt(int index) const { return {}; }
  // The row whose key is `key`, or nothing. Looks through every row unless a model knows
  // better; an empty key is never found.
  virtual std::optional<int> indexOfKey(std::string_view key) const;

  // Calls `listener` after each change, until the subscription ends.
  platform::Subscription listen(std::function<void(const ListChange&)> listener);

 protected:
  // Tells the listeners; call it after the model already answers with the new rows. A change
  // that neither removes nor adds is not passed on.
  void notifyChanged(ListChange change);

 private:
  platform::Signal<ListChange> changes_;
};

// A model of `count` rows that the screen describes itself (the row builder reads its own
// data); keys come from an optional function of the index.
class CountListModel final : public ListModel {
 public:
  explicit CountListModel(int count = 0, std::function<std::string(int)> keyOf = {});

  int count() const override { return count_; }
  std::string keyAt(int index) const override;

  // Rows added or removed at the end.
  void setCount(int count);
  // Rows [position, position + n) now show something else and are built again.
  void rowsChanged(int position, int n = 1);
  // `n` rows inserted before `position`, or removed from it.
  void insert(int position, int n = 1);
  void remove(int position, int n = 1);

 private:
  void requireRange(int position, int n, int limit) const;

  int count_;
  std::function<std::string(int)> keyOf_;
};

// The change that turns `oldCount` rows into `newCount` rows when the first `same(i, i)` rows
// and the last ones (compared from the ends) stayed as they were; nothing when all did.
// Rows in the middle count as replaced.
std::optional<ListChange> diffEnds(int oldCount, int newCount,
                                   const std::function<bool(int oldIndex, int newIndex)>& same);

// The changes that turn `oldCount` rows into `newCount` rows keeping as many rows as possible
// that `same(oldIndex, newIndex)` finds in both, in order (a shortest edit script), front to
// back: each change's position counts the rows as they are after the changes before it. When
// the rows differ in more than `kMostRowEdits` places, one change replaces everything between
// the unchanged ends (diffEnds).
inline constexpr int kMostRowEdits = 64;
std::vector<ListChange> diffRows(int oldCount, int newCount,
                                 const std::function<bool(int oldIndex, int newIndex)>& same);

// Makes `rows` into `next` by `changes` (diffRows's) and calls `told(change)` after each, with
// `rows` as they are after it, so a listener that reads the rows sees them so. Rows that cannot
// be copied take one change over everything from the first changed row on.
template <class T, class Told>
void applyRowChanges(std::vector<T>& rows, std::vector<T> next, std::vector<ListChange> changes, Told told) {
  if constexpr (std::is_copy_constructible_v<T>) {
    if (changes.size() > 1) {
      for (const ListChange& change : changes) {
        const auto at = rows.begin() + change.position;
        rows.erase(at, at + change.removed);
        const auto from = next.begin() + change.position;
        rows.insert(rows.begin() + change.position, from, from + change.added);
        told(change);
      }
      rows = std::move(next);
      return;
    }
  } else if (changes.size() > 1) {
    changes = {ListChange{changes.front().position, static_cast<int>(rows.size()) - changes.front().position,
                          static_cast<int>(next.size()) - changes.front().position}};
  }
  rows = std::move(next);
  if (!changes.empty()) told(changes.front());
}

// A model over a vector of values. Each value's key comes from `keyOf`; assign() keeps every
// row whose key and value are unchanged, so their widgets stay as they are.
template <class T>
class VectorListModel final : public ListModel {
 public:
  explicit VectorListModel(std::function<std::string(const T&)> keyOf = {},
                           std::vector<T> items = {})
      : keyOf_(std::move(keyOf)), items_(std::move(items)) {}

  int count() const override { return static_cast<int>(items_.size()); }
  std::string keyAt(int index) const override {
    return keyOf_ ? keyOf_(items_.at(static_cast<std::size_t>(index))) : std::string();
  }

  const T& at(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  const std::vector<T>& items() const { return items_; }

  // Takes the new values; only rows that changed (by key or by ==) are built again, however
  // many unchanged rows lie between them. With several changes, each is told with the model
  // holding the rows as they are after it, so a listener that reads the rows sees them so.
  void assign(std::vector<T> items) {
    std::vector<ListChange> changes =
        diffRows(count(), static_cast<int>(items.size()), [&](int o, int n) {
          const T& before = items_[static_cast<std::size_t>(o)];
          const T& after = items[static_cast<std::size_t>(n)];
          return (!keyOf_ || keyOf_(before) == keyOf_(after)) && before == after;
        });
    applyRowChanges(items_, std::move(items), std::move(changes),
                    [this](const ListChange& change) { notifyChanged(change); });
  }

 private:
  std::function<std::string(const T&)> keyOf_;
  std::vector<T> items_;
};

}  // namespace diro::ui
