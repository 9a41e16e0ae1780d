#pragma once

// FitnessCollection: the list layout of the Fitness views: row 0 holds the header items, then
// one row per item, and a last row holds the footer items. Only the rows near the view are
// built; a row is built again when its key or revision changes, so a header whose revision
// stays (the search field while the query changes) keeps its widgets and focus. A drag on the
// list takes the focus, and with it the on-screen keyboard, away.

#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::wellbeing {

struct FitnessRow {
  std::string key;
  std::uint64_t revision = 0;
  bool operator==(const FitnessRow&) const = default;
};

// The rows of a collection: the header, the items and the footer each change on their own, so
// a new header or footer never builds the items between them again.
class FitnessRows final : public ui::ListModel {
 public:
  int count() const override { return static_cast<int>(rows_.size()); }
  std::string keyAt(int index) const override { return rows_.at(static_cast<std::size_t>(index)).key; }
  void assign(FitnessRow header, std::vector<FitnessRow> items, FitnessRow footer);

 private:
  void replaceEnd(std::size_t index, FitnessRow row);
  std::vector<FitnessRow> rows_;
};

class FitnessCollection {
 public:
  using Build = std::function<std::unique_ptr<Gtk::Widget>()>;
  using BuildRow = std::function<std::unique_ptr<Gtk::Widget>(int item)>;

  // `name` keys the header and footer rows ("<name>-header", "<name>-footer"). `rowHeight` is
  // what an item's row usually measures: the first layout builds the rows that estimate puts
  // in view, so an estimate far below the rows' height builds rows under the screen before the
  // first frame, only to measure them and let them go.
  FitnessCollection(std::string name, Build header, BuildRow row, Build footer, ui::ListPadding inset,
                    int rowHeight = ui::ListViewOptions{}.estimatedRowHeight);

  void show(std::uint64_t headerRevision, std::vector<FitnessRow> items, std::uint64_t footerRevision);
  ui::ListView& view() { return view_; }

 private:
  std::unique_ptr<Gtk::Widget> build(int index);

  std::string name_;
  Build header_;
  BuildRow row_;
  Build footer_;
  FitnessRows model_;
  ui::ListView view_;
};

}  // namespace diro::wellbeing
