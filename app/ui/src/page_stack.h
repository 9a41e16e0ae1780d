#pragma once

// The navigator's page container: every page of its history, laid over one another in history
// order, of which only the pages it shows are mapped (the top one, and during a transition
// the one below). A page can be drawn with an opacity and moved down by a fraction of its
// height; nothing is drawn outside the stack.

#include <diro/ui/child_containers.h>
#include <diro/ui/route_transition.h>

#include <vector>

namespace diro::ui::detail {

struct StackedPage {
  Gtk::Widget* widget;
  PagePresentation presentation;
};

// Its children are the pages, bottom first: the container draws them in this order.
class PageStack : public ChildListContainer<StackedPage> {
 public:
  PageStack();
  ~PageStack() override;

  // Adds `page` above the others, not shown.
  void addPage(Gtk::Widget& page);
  // Puts the pages in this order, bottom first (pages not listed keep their place above).
  void order(const std::vector<Gtk::Widget*>& bottomFirst);
  void setShown(Gtk::Widget& page, bool shown);
  void present(Gtk::Widget& page, PagePresentation presentation);

 protected:
  StackedPage entryOf(Gtk::Widget& child) override;
  void letGo(StackedPage& page) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  using Page = StackedPage;
  Page* find(Gtk::Widget& widget);
  template <class Measure>
  void largest(int& minimum, int& natural, Measure measure) const;
  void allocate(Page& page);

  bool allocated_ = false;  // until GTK gives the stack its size, no page is placed
};

}  // namespace diro::ui::detail
