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

#include <diro/ui/list_model.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::ui {

struct DescribedRow {
  std::string key;
  // What the row shows; a row whose content changes is built again.
  std::string content;
  std::function<std::unique_ptr<Gtk::Widget>()> build;
};

class DescribedRows {
 public:
  DescribedRows();
  DescribedRows(const DescribedRows&) = delete;
  DescribedRows& operator=(const DescribedRows&) = delete;

  // The model a ListView shows; keyed with the rows' keys.
  ListModel& model() { return entries_; }
  // The builder of row `index` for that ListView.
  std::unique_ptr<Gtk::Widget> build(int index) const;

  void setRows(std::vector<DescribedRow> rows);
  void rebuildAll();
  // The rows last given.
  const std::vector<DescribedRow>& rows() const { return rows_; }

 private:
  struct Entry {
    DescribedRow row;
    int generation = 0;
    bool operator==(const Entry& other) const {
      return row.key == other.row.key && row.content == other.row.content && generation == other.generation;
    }
  };
  void show();

  std::vector<DescribedRow> rows_;
  int generation_ = 0;
  VectorListModel<Entry> entries_;
  RebuildSoon showSoon_{[this] { show(); }};
};

}  // namespace diro::ui
