#include <diro/ui/described_rows.h>

namespace diro::ui {

DescribedRows::DescribedRows() : entries_([](const Entry& entry) { return entry.row.key; }) {}

std::unique_ptr<Gtk::Widget> DescribedRows::build(int index) const { return entries_.at(index).row.build(); }

void DescribedRows::setRows(std::vector<DescribedRow> rows) {
  rows_ = std::move(rows);
  showSoon_.ask();
}

void DescribedRows::rebuildAll() {
  ++generation_;
  showSoon_.ask();
}

void DescribedRows::show() {
  std::vector<Entry> entries;
  entries.reserve(rows_.size());
  for (const DescribedRow& row : rows_) entries.push_back({row, generation_});
  entries_.assign(std::move(entries));
}

}  // namespace diro::ui
