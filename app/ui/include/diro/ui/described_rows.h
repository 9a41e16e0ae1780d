#pragma once

// DescribedRows: the rows of a page's list as the page describes them: each a key (the row
// widget's key, what tests find it by), a text that says what the row shows, and a builder.
// setRows keeps every row whose key and content are unchanged as it is built, so a field in it
// keeps its text, focus and cursor, and builds the others again; rebuildAll builds every row
// again (a new look). Both take effect soon, never inside the signal of a control they replace.
//
//   ui::DescribedRows rows_;
//   ui::ListView list_{rows_.model(), [this](int i) { return rows_.build(i); }, {.dropFocusOnDrag = true}};
//   rows_.setRows({{.key = "mail-status", .content = status, .build = [this] { return statusNotice(); }}});
//
// DescribedRowModel is the list model under it, for a screen that gives its rows at once: it
// finds a row by its key through a map, and assign() builds again only the rows that changed
// (by key or content), as a VectorListModel does.

#include <diro/ui/list_model.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace diro::ui {

struct DescribedRow {
  std::string key;
  // What the row shows; a row whose content changes is built again.
  std::string content;
  std::function<std::unique_ptr<Gtk::Widget>()> build;
};

class DescribedRowModel final : public ListModel {
 public:
  int count() const override { return static_cast<int>(rows_.size()); }
  std::string keyAt(int index) const override { return rows_.at(static_cast<std::size_t>(index)).key; }
  std::optional<int> indexOfKey(std::string_view key) const override;

  // Takes the new rows; with `rebuildAll` every row is built again (a new look).
  void assign(std::vector<DescribedRow> rows, bool rebuildAll = false);
  // Every row is built again.
  void rebuildAll();
  std::unique_ptr<Gtk::Widget> build(int index) const { return rows_.at(static_cast<std::size_t>(index)).build(); }
  const std::vector<DescribedRow>& rows() const { return rows_; }

 private:
  void indexKeys();

  std::vector<DescribedRow> rows_;
  std::unordered_map<std::string, int> indexes_;
};

class DescribedRows {
 public:
  DescribedRows();
  DescribedRows(const DescribedRows&) = delete;
  DescribedRows& operator=(const DescribedRows&) = delete;

  // The model a ListView shows; keyed with the rows' keys.
  ListModel& model() { return shown_; }
  // The builder of row `index` for that ListView.
  std::unique_ptr<Gtk::Widget> build(int index) const { return shown_.build(index); }

  void setRows(std::vector<DescribedRow> rows);
  void rebuildAll();
  // The rows last given.
  const std::vector<DescribedRow>& rows() const { return rows_; }

 private:
  void show();

  std::vector<DescribedRow> rows_;
  bool rebuildAll_ = false;
  DescribedRowModel shown_;
  RebuildSoon showSoon_{[this] { show(); }};
};

}  // namespace diro::ui
