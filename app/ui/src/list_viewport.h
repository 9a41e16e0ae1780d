#pragma once

// ListViewport: the scrollable inside a ListView. It places the header and the built rows at
// their offsets minus the scroll offset, builds the rows that come into view (in the frame)
// and into the cache area around it (between frames), drops those that leave it, and tells its scrolled window (through the vertical adjustment)
// how long the whole list is with the heights measured so far.
//
// The place in the list is kept as an anchor: the first row in view and where its top is on
// screen (or "at the very top"). A layout measures rows, which moves the offsets of the rows
// below them; the scroll offset is then derived again from the anchor, so what the user looks
// at stays where it is.

#include "list_extents.h"

#include <diro/ui/list_view.h>

#include <gtkmm/adjustment.h>
#include <gtkmm/container.h>
#include <gtkmm/scrollable.h>
#include <gtkmm/stylecontext.h>

#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace diro::ui::detail {

class ListViewport : public Gtk::Scrollable, public Gtk::Container {
 public:
  ListViewport(ListModel& model, ListView::RowBuilder buildRow, ListViewOptions options,
               std::function<void(int)> widthChanged);
  ~ListViewport() override;

  Gtk::Widget* header() const { return header_.get(); }
  void scrollToIndex(int index, double alignment);
  double offset() const { return value_; }
  void jumpToOffset(double offset);
  Gtk::Widget* builtRow(int index) const;
  int builtRowCount() const { return static_cast<int>(rows_.size()); }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_realize() override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* widget) override;
  void on_remove(Gtk::Widget* widget) override;
  GType child_type_vfunc() const override;

 private:
  struct ScrollTarget {
    int index;
    double alignment;
  };

  void adoptAdjustment();
  void onValueChanged();
  void onModelChanged(const ListChange& change);
  void restart();
  void anchorAtValue();
  std::int64_t rowTop(int index) const;
  double derivedValue(int viewportHeight) const;
  // The rows that meet the viewport at `value` widened by `margin` above and below.
  std::pair<int, int> wantedRange(double value, int viewportHeight, int margin) const;
  // Each returns whether a row's measured height changed (and so the rows below it moved).
  bool build(int first, int last);
  bool remeasure(int first, int last);
  bool remeasure(int index, Gtk::Widget& row);
  void prefetch();
  void syncAdjustment();
  std::int64_t contentHeight() const;
  int measure(Gtk::Widget& widget) const;
  void layout(int width, int height);
  void place(Gtk::Widget& widget, int y);
  Glib::RefPtr<Gtk::StyleContext> separatorStyle();

  ListModel& model_;
  ListView::RowBuilder buildRow_;
  std::unique_ptr<Gtk::Widget> header_;
  ListPadding padding_;
  bool separators_;
  int cacheExtent_;
  std::function<void(int)> widthChanged_;

  ListExtents extents_;
  std::map<int, std::unique_ptr<Gtk::Widget>> rows_;
  platform::Subscription modelChanges_;

  Glib::RefPtr<Gtk::Adjustment> adjustment_;
  sigc::connection valueChanged_;
  sigc::connection prefetch_;
  Glib::RefPtr<Gtk::StyleContext> separatorStyle_;

  int rowWidth_ = -1;
  int headerHeight_ = 0;
  // Scroll offset at which row 0 begins (padding, header and the gap after it).
  int rowsTop_ = 0;
  int viewportHeight_ = 0;
  double value_ = 0;
  bool atTop_ = true;
  int anchor_ = -1;
  double anchorY_ = 0;
  std::optional<std::variant<ScrollTarget, double>> pendingJump_;
};

}  // namespace diro::ui::detail
