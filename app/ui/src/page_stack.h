#pragma once

// The navigator's page container: every page of its history, laid over one another in history
// order, of which only the pages it shows are mapped (the top one, and during a transition
// the one below). A page can be drawn with an opacity and moved down by a fraction of its
// height; nothing is drawn outside the stack.

#include <diro/ui/route_transition.h>

#include <gtkmm/container.h>

#include <vector>

namespace diro::ui::detail {

class PageStack : public Gtk::Container {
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
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  GType child_type_vfunc() const override;
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  struct Page {
    Gtk::Widget* widget;
    PagePresentation presentation;
  };
  Page* find(Gtk::Widget& widget);
  template <class Measure>
  void largest(int& minimum, int& natural, Measure measure) const;
  void allocate(Page& page);

  std::vector<Page> pages_;  // bottom first
  bool allocated_ = false;  // until GTK gives the stack its size, no page is placed
};

}  // namespace diro::ui::detail
