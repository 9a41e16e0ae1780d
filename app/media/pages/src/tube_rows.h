#pragma once

// The lesson screen's one scrolling list is made of rows: the loading block, the search view,
// the notice, the lesson document piece by piece, the conversation, the results and the saved
// notes. Each row is keyed by the scope of the part it belongs to and its id in that part, so
// a row's widget follows its key when rows come or go above it, and only the rows near the
// view are built. A row whose key and content stay the same when the rows are given again is
// not built again: a selection or a typed question in it stays. The rows are the toolkit's
// described rows, in a ui::DescribedRowModel.

#include <diro/ui/described_rows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace diro::media {

using TubeBuild = std::function<std::unique_ptr<Gtk::Widget>()>;

// How one row is built, and what it shows (its look changes exactly when this does).
struct TubeRowBuilder {
  TubeBuild build;
  std::string content;
};

// The key of row `id` of `scope`.
std::string tubeRowKey(std::string_view scope, std::string_view id);

// The rows of one part of the screen: row i is keyed by the scope and ids[i], or by the scope
// and i when no ids are given. ArgumentError when ids are given and their count differs.
std::vector<ui::DescribedRow> tubeRows(std::vector<TubeRowBuilder> builders, std::string_view scope,
                                       const std::vector<std::string>& ids = {});

}  // namespace diro::media
