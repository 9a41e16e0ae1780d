/*
 * Keeps a list model of header, item and footer rows in step with the data and builds a widget for
 * a row when the view asks for its index. show() hands new rows to assign(), which reports only
 * the rows that differ, and the view then calls back into build().
 */
#include "fitness_collection.h"

#include <gtkmm/box.h>

#include <optional>

namespace diro::wellbeing {

// view_ is built from model_ and name_, so both must stay declared before it.
FitnessCollection::FitnessCollection(std::string name, Build header, BuildRow row, Build footer, ui::ListPadding inset,
                                     int rowHeight)
    : name_(std::move(name)),
      header_(std::move(header)),
      row_(std::move(row)),
      footer_(std::move(footer)),
      view_(model_, [this](int index) { return build(index); },
            {.padding = inset, .estimatedRowHeight = rowHeight, .dropFocusOnDrag = true, .storageKey = name_}) {
  view_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
}

void FitnessRows::assign(FitnessRow header, std::vector<FitnessRow> items, FitnessRow footer) {
  if (rows_.empty()) {
    rows_.push_back(std::move(header));
    for (FitnessRow& item : items) rows_.push_back(std::move(item));
    rows_.push_back(std::move(footer));
    notifyChanged({0, 0, count()});
    return;
  }
  replaceEnd(0, std::move(header));
  const std::vector<FitnessRow> old(rows_.begin() + 1, rows_.end() - 1);
  // The range counts items only, hence the + 1 below: a change at item 2 is row 3. The old footer
  // stays in place until that change is reported, so each notice matches the rows at that moment.
  std::optional<ui::ListChange> change = ui::diffEnds(static_cast<int>(old.size()), static_cast<int>(items.size()),
                                                      [&](int o, int n) { return old[o] == items[n]; });
  FitnessRow oldFooter = rows_.back();
  rows_.resize(1);
  for (FitnessRow& item : items) rows_.push_back(std::move(item));
  rows_.push_back(std::move(oldFooter));
  if (change) notifyChanged({change->position + 1, change->removed, change->added});
  replaceEnd(rows_.size() - 1, std::move(footer));
}

void FitnessRows::replaceEnd(std::size_t index, FitnessRow row) {
  if (rows_[index] == row) return;
  rows_[index] = std::move(row);
  notifyChanged({static_cast<int>(index), 1, 1});
}

void FitnessCollection::show(std::uint64_t headerRevision, std::vector<FitnessRow> items, std::uint64_t footerRevision) {
  model_.assign({name_ + "-header", headerRevision}, std::move(items), {name_ + "-footer", footerRevision});
}

std::unique_ptr<Gtk::Widget> FitnessCollection::build(int index) {
  std::unique_ptr<Gtk::Widget> widget;
  if (index == 0) {
    widget = header_();
  } else if (index == model_.count() - 1) {
    widget = footer_ ? footer_() : nullptr;
  } else {
    widget = row_(index - 1);
  }
  // A missing footer or a null result still yields an empty box, so each index gets a widget.
  if (!widget) widget = std::make_unique<Gtk::Box>();
  widget->show_all();
  return widget;
}

}  // namespace diro::wellbeing
