#include "fitness_collection.h"

#include <gtkmm/box.h>

namespace diro::wellbeing {

FitnessCollection::FitnessCollection(std::string name, Build header, BuildRow row, Build footer, ui::ListPadding inset)
    : name_(std::move(name)),
      header_(std::move(header)),
      row_(std::move(row)),
      footer_(std::move(footer)),
      view_(model_, [this](int index) { return build(index); },
            {.padding = inset, .dropFocusOnDrag = true, .storageKey = name_}) {
  view_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
}

void FitnessCollection::show(std::uint64_t headerRevision, std::vector<FitnessRow> items, std::uint64_t footerRevision) {
  std::vector<FitnessRow> rows;
  rows.reserve(items.size() + 2);
  rows.push_back({name_ + "-header", headerRevision});
  for (FitnessRow& item : items) rows.push_back(std::move(item));
  rows.push_back({name_ + "-footer", footerRevision});
  model_.assign(std::move(rows));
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
  if (!widget) widget = std::make_unique<Gtk::Box>();
  widget->show_all();
  return widget;
}

}  // namespace diro::wellbeing
