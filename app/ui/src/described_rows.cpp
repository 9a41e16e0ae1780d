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
  std::vector<DescribedRow> old = std::exchange(rows_, std::move(rows));
  indexes_.clear();
  for (int i = 0; i < count(); ++i) indexes_.emplace(rows_[static_cast<std::size_t>(i)].key, i);
  const auto change = diffEnds(static_cast<int>(old.size()), count(), [&](int o, int n) {
    const DescribedRow& before = old[static_cast<std::size_t>(o)];
    const DescribedRow& after = rows_[static_cast<std::size_t>(n)];
    return !rebuildAll && before.key == after.key && before.content == after.content;
  });
  if (change) notifyChanged(*change);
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
  shown_.assign(rows_, std::exchange(rebuildAll_, false));
}

}  // namespace diro::ui
