#include "program_list.h"

#include <diro/ui/keys.h>

namespace diro::programs {

ProgramList::ProgramList(const std::string& key, ui::ListPadding padding)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      list_(rows_.model(), [this](int index) { return rows_.build(index); },
            ui::ListViewOptions{.padding = padding,
                                .estimatedRowHeight = 80,
                                // The pages are short: every row stays built, so none is lost to
                                // a scroll and every control can be reached at once.
                                .cacheExtent = 4000,
                                .dropFocusOnDrag = true,
                                .storageKey = key}) {
  ui::setKey(list_, key);
  list_.set_vexpand(true);
  pack_start(list_, Gtk::PACK_EXPAND_WIDGET);
  list_.show();
}

void ProgramList::setRows(std::vector<ui::DescribedRow> rows) {
  if (awaitingLook_) {
    heldRows_ = std::move(rows);
    return;
  }
  rows_.setRows(std::move(rows));
}

void ProgramList::rebuildAll() {
  if (!awaitingLook_) {
    rows_.rebuildAll();
    return;
  }
  awaitingLook_ = false;
  if (heldRows_) rows_.setRows(std::move(*heldRows_));
  heldRows_.reset();
}

}  // namespace diro::programs
