#pragma once

// The MyPaintings gallery: the current painting's title, and the ten save slots as one opening
// read them, each with a thumbnail of its painting (or an add-photo icon), its title and its
// palette. Tapping a slot with a painting opens it; an empty one becomes the slot of the next
// Save; a slot that could not be read says so and cannot be tapped.

#include "paint_sheet_parts.h"

#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>

#include <memory>

namespace diro::paint {

class PaintGallerySheet : public Gtk::Box {
 public:
  PaintGallerySheet(PaintSheetHost host, PaintGallerySlots slots, int height);

 private:
  std::unique_ptr<Gtk::Widget> buildRow(int index);

  PaintSheetHost host_;
  PaintGallerySlots slots_;
  ui::VectorListModel<int> rows_;
  std::unique_ptr<ui::TextField> title_;
  std::unique_ptr<ui::ListView> list_;
};

}  // namespace diro::paint
