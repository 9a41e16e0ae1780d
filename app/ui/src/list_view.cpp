#include <diro/ui/list_view.h>

#include "list_viewport.h"

#include <diro/ui/scroll_behavior.h>

namespace diro::ui {

ListView::ListView(ListModel& model, RowBuilder buildRow, ListViewOptions options)
    : ListView(model, std::move(buildRow), std::move(options), {}) {}

ListView::ListView(ListModel& model, RowBuilder buildRow, ListViewOptions options,
                   WidthListener widthChanged)
    : model_(model),
      viewport_(std::make_unique<detail::ListViewport>(model, std::move(buildRow),
                                                       std::move(options),
                                                       std::move(widthChanged))) {
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  DiroScrollBehavior::apply(*this);
  set_hexpand(true);
  set_vexpand(true);
  add(*viewport_);
}

ListView::~ListView() { remove(); }

Gtk::Widget* ListView::header() const { return viewport_->header(); }

void ListView::scrollToIndex(int index, double alignment) {
  viewport_->scrollToIndex(index, alignment);
}

bool ListView::scrollToKey(std::string_view key, double alignment) {
  std::optional<int> index = model_.indexOfKey(key);
  if (!index) return false;
  viewport_->scrollToIndex(*index, alignment);
  return true;
}

double ListView::scrollOffset() const { return viewport_->offset(); }

void ListView::jumpToOffset(double offset) { viewport_->jumpToOffset(offset); }

Gtk::Widget* ListView::builtRow(int index) const { return viewport_->builtRow(index); }

int ListView::builtRowCount() const { return viewport_->builtRowCount(); }

}  // namespace diro::ui
