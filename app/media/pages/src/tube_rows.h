#pragma once

// The lesson screen's one scrolling list is made of rows: the loading block, the search view,
// the notice, the lesson document piece by piece, the conversation, the results and the saved
// notes. Each row is keyed by the scope of the part it belongs to and its id in that part, so
// a row's widget follows its key when rows come or go above it, and only the rows near the
// view are built. A row whose key and content stay the same when the rows are given again is
// not built again: a selection or a typed question in it stays.

#include <diro/ui/list_model.h>

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace diro::media {

using TubeBuild = std::function<std::unique_ptr<Gtk::Widget>()>;

// How one row is built, and what it shows (its look changes exactly when this does).
struct TubeRowBuilder {
  TubeBuild build;
  std::string content;
};

struct TubeRow {
  std::string key;
  std::string content;
  TubeBuild build;
};

// The key of row `id` of `scope`.
std::string tubeRowKey(std::string_view scope, std::string_view id);

// The rows of one part of the screen: row i is keyed by the scope and ids[i], or by the scope
// and i when no ids are given. ArgumentError when ids are given and their count differs.
std::vector<TubeRow> tubeRows(std::vector<TubeRowBuilder> builders, std::string_view scope,
                              const std::vector<std::string>& ids = {});

class TubeRowModel final : public ui::ListModel {
 public:
  int count() const override { return static_cast<int>(rows_.size()); }
  std::string keyAt(int index) const override { return rows_.at(static_cast<std::size_t>(index)).key; }
  // Answered from the map of keys built with the rows.
  std::optional<int> indexOfKey(std::string_view key) const override;

  // Takes the new rows; only those between an unchanged start and an unchanged end (same key,
  // same content) are built again.
  void assign(std::vector<TubeRow> rows);
  // Every row is built again (the theme or the layout changed).
  void rebuildAll();
  std::unique_ptr<Gtk::Widget> build(int index) const;

 private:
  std::vector<TubeRow> rows_;
  std::unordered_map<std::string, int> indexes_;
};

}  // namespace diro::media
