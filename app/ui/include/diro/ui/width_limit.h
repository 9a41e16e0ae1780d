#pragma once

// WidthLimit: a box that asks for no more than `limit` pixels of width, however long its
// content: a chat bubble whose text wraps at that width and whose short text keeps its own.
// Unlike MaxSizeBox, it never takes the limit for content narrower than it.
//
//   auto* bubble = Gtk::make_managed<ui::WidthLimit>(292);
//   bubble->add(text);
//   bubble->set_halign(Gtk::ALIGN_END);

#include <gtkmm/eventbox.h>

namespace diro::ui {

class WidthLimit : public Gtk::EventBox {
 public:
  explicit WidthLimit(int limit);

  int limit() const { return limit_; }

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;

 private:
  int limit_;
};

}  // namespace diro::ui
