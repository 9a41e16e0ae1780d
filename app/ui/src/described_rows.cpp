/*
 * Keeps a list of keyed rows and tells listeners which ranges of it changed. DescribedRows only
 * records the wanted rows and asks showSoon_; its show() hands them to the model, which diffs them
 * against the rows it holds and swaps them in.
 */
#include <diro/ui/described_rows.h>

#include <utility>

namespace diro::ui {

std::optional<int> DescribedRowModel::indexOfKey(std::string_view key) const {
  if (key.empty()) return std::nullopt;
  const auto found = indexes_.find(std::string(key));
  if (found == indexes_.end()) return std::nullopt;
  return found->second;
}

void DescribedRowModel::assign(std::vector<DescribedRow> rows, bool rebuildAll) {
  std::vector<ListChange> changes;
  if (rebuildAll) {
    // A full rebuild is one change over the whole list: going from 3 rows to 5 gives {0, 3, 5}.
    if (count() > 0 || !rows.empty()) changes.push_back({0, count(), static_cast<int>(rows.size())});
  } else {
    changes = diffRows(count(), static_cast<int>(rows.size()), [&](int o, int n) {
      const DescribedRow& before = rows_[static_cast<std::size_t>(o)];
      const DescribedRow& after = rows[static_cast<std::size_t>(n)];
      return before.key == after.key && before.content == after.content;
    });
  }
  applyRowChanges(rows_, std::move(rows), std::move(changes), [this](const ListChange& change) {
    // Reindexed before the notice, so a listener that looks up a key gets its current position.
    indexKeys();
    notifyChanged(change);
  });
}

void DescribedRowModel::indexKeys() {
  indexes_.clear();
  // emplace keeps the first entry, so a duplicate key leads to its lowest row.
  for (int i = 0; i < count(); ++i) indexes_.emplace(rows_[static_cast<std::size_t>(i)].key, i);
}

void DescribedRowModel::rebuildAll() {
  if (!rows_.empty()) notifyChanged({0, count(), count()});
}

DescribedRows::DescribedRows() = default;

void DescribedRows::setRows(std::vector<DescribedRow> rows) {
  rows_ = std::move(rows);
  showSoon_.ask();
}

void DescribedRows::rebuildAll() {
  rebuildAll_ = true;
  showSoon_.ask();
}

void DescribedRows::show() {
  // The exchange clears the request, so one rebuildAll() forces one full rebuild.
  shown_.assign(rows_, std::exchange(rebuildAll_, false));
}

}  // namespace diro::ui
