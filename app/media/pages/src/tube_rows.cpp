/*
 * Joins a part's scope with row ids and moves the builders into described rows, in the order
 * given.
 */
#include "tube_rows.h"

#include <diro/platform/errors.h>

namespace diro::media {

std::string tubeRowKey(std::string_view scope, std::string_view id) {
  std::string key(scope);
  key += '/';
  key += id;
  return key;
}

std::vector<ui::DescribedRow> tubeRows(std::vector<TubeRowBuilder> builders, std::string_view scope,
                                       const std::vector<std::string>& ids) {
  // The check comes before any builder is moved, and it keeps ids[i] in range below.
  if (!ids.empty() && ids.size() != builders.size()) {
    throw ArgumentError("Every row needs an id when ids are given.");
  }
  std::vector<ui::DescribedRow> rows;
  rows.reserve(builders.size());
  for (std::size_t i = 0; i < builders.size(); ++i) {
    const std::string id = ids.empty() ? std::to_string(i) : ids[i];
    // The vector was taken by value, so its strings and functions can be moved out.
    rows.push_back({tubeRowKey(scope, id), std::move(builders[i].content), std::move(builders[i].build)});
  }
  return rows;
}

}  // namespace diro::media
