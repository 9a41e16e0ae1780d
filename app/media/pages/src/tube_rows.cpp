#include "tube_rows.h"

#include <diro/platform/errors.h>

namespace diro::media {

std::string tubeRowKey(std::string_view scope, std::string_view id) {
  std::string key(scope);
  key += '/';
  key += id;
  return key;
}

std::vector<TubeRow> tubeRows(std::vector<TubeRowBuilder> builders, std::string_view scope,
                              const std::vector<std::string>& ids) {
  if (!ids.empty() && ids.size() != builders.size()) {
    throw ArgumentError("Every row needs an id when ids are given.");
  }
  std::vector<TubeRow> rows;
  rows.reserve(builders.size());
  for (std::size_t i = 0; i < builders.size(); ++i) {
    const std::string id = ids.empty() ? std::to_string(i) : ids[i];
    rows.push_back({tubeRowKey(scope, id), std::move(builders[i].content), std::move(builders[i].build)});
  }
  return rows;
}

std::optional<int> TubeRowModel::indexOfKey(std::string_view key) const {
  const auto found = indexes_.find(std::string(key));
  if (found == indexes_.end()) return std::nullopt;
  return found->second;
}

void TubeRowModel::assign(std::vector<TubeRow> rows) {
  std::vector<TubeRow> old = std::exchange(rows_, std::move(rows));
  indexes_.clear();
  for (int i = 0; i < count(); ++i) indexes_.emplace(rows_[static_cast<std::size_t>(i)].key, i);
  const auto change = ui::diffEnds(static_cast<int>(old.size()), count(), [&](int o, int n) {
    const TubeRow& before = old[static_cast<std::size_t>(o)];
    const TubeRow& after = rows_[static_cast<std::size_t>(n)];
    return before.key == after.key && before.content == after.content;
  });
  if (change) notifyChanged(*change);
}

void TubeRowModel::rebuildAll() {
  if (!rows_.empty()) notifyChanged({0, count(), count()});
}

std::unique_ptr<Gtk::Widget> TubeRowModel::build(int index) const {
  return rows_.at(static_cast<std::size_t>(index)).build();
}

}  // namespace diro::media
