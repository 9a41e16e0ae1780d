#pragma once

// ProgramList: the scrolling list of a personal program's page, keyed with the list key. Its
// rows are described (ui::DescribedRows): a row whose key and content stay is kept as built, so
// a field keeps its text and focus while the page's status or buttons change. Dragging the list
// takes the keyboard focus (and the on-screen keyboard) away.

#include <diro/ui/described_rows.h>
#include <diro/ui/list_view.h>

#include <gtkmm/box.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::programs {

class ProgramList : public Gtk::Box {
 public:
  explicit ProgramList(const std::string& key, ui::ListPadding padding = {16, 16, 16, 24});

  void setRows(std::vector<ui::DescribedRow> rows);
  // Builds every row again (a new look).
  void rebuildAll();
  // For a page that calls rebuildAll on each look it takes, the first time when it comes into
  // a window: its rows are first built then, once, in the window's look. Built before it, they
  // would all be built again in it, within the page's first frame.
  void buildFromFirstLook() { awaitingLook_ = true; }
  ui::ListView& view() { return list_; }

 private:
  ui::DescribedRows rows_;
  bool awaitingLook_ = false;
  std::optional<std::vector<ui::DescribedRow>> heldRows_;
  ui::ListView list_;
};

}  // namespace diro::programs
