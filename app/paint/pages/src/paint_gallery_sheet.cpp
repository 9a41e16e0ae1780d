/*
 * Fills a sheet with the title field and ten rows, one for each save slot. The rows draw from
 * slots_, which the sheet received already read, so they do not follow later saves. A press goes
 * through the controller, which changes the page state, then the page is refreshed and the sheet
 * closed. Both callbacks first check that the page is still there.
 */
#include "paint_gallery_sheet.h"

#include <diro/ui/column_parts.h>
#include <diro/paint/freehand_canvas_painter.h>
#include <diro/ui/keys.h>

#include <gtkmm/drawingarea.h>
#include <gtkmm/image.h>

#include <algorithm>

namespace diro::paint {
namespace {

constexpr int kThumbWidth = 64;
constexpr int kThumbHeight = 48;

// A painting scaled to fit 64 x 48, drawn by the freehand renderer.
class Thumbnail : public Gtk::DrawingArea {
 public:
  explicit Thumbnail(const DiroPaintDocument& painting) : painting_(painting) {
    set_size_request(kThumbWidth, kThumbHeight);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const PaintSize size = painting_.canvasSize;
    // The negated comparisons also reject NaN, and they keep zero out of the divisions below.
    if (!(size.width > 0) || !(size.height > 0)) return true;
    // The smaller ratio makes the whole painting fit. A canvas of 800 x 1200 in 64 x 48 gives
    // min(0.08, 0.04) = 0.04, so it is drawn 32 x 48 and moved 16 to the right to centre it.
    const double scale = std::min(get_allocated_width() / size.width, get_allocated_height() / size.height);
    // Comes before the scaling, so the offset is in widget pixels and not in canvas units.
    cr->translate((get_allocated_width() - size.width * scale) / 2, (get_allocated_height() - size.height * scale) / 2);
    cr->scale(scale, scale);
    DiroFreehandCanvasPainter(painting_.strokes, painting_.canvasColor, painting_.glossyBrush, painting_.canvasFrame)
        .paint(cr->cobj(), size);
    return true;
  }

 private:
  // Refers to the document inside the sheet's slots_, which therefore must not be changed or moved
  // while the row exists.
  const DiroPaintDocument& painting_;
};

}  // namespace

PaintGallerySheet::PaintGallerySheet(PaintSheetHost host, PaintGallerySlots slots, int height)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      host_(std::move(host)),
      slots_(std::move(slots)),
      rows_([](const int& index) { return "paint-gallery-slot-" + std::to_string(index); }) {
  set_name("paint-gallery-sheet");
  set_border_width(16);
  set_size_request(-1, height);
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  header->pack_start(paintHeading("MyPaintings", host_.context), Gtk::PACK_EXPAND_WIDGET);
  header->pack_start(returnToCanvasButton(host_.context, false), Gtk::PACK_SHRINK);
  pack_start(*header, Gtk::PACK_SHRINK);
  title_ = std::make_unique<ui::TextField>(
      host_.controller.state().titleController,
      ui::TextFieldOptions{.key = "paint-gallery-title", .label = "Current painting title",
                           .textInputAction = ui::TextInputAction::done,
                           .onChanged = [this](const std::string&) {
                             // The field works on the state's own title controller, so an edit
                             // only has to ask for an autosave.
                             if (host_.page.holds()) host_.controller.schedule();
                           }});
  pack_start(*title_, Gtk::PACK_SHRINK);
  pack_start(ui::wrappingLabel("Open a saved painting, or choose an empty slot for your next Save.", "diro-body-medium"),
             Gtk::PACK_SHRINK);
  // The values are slot indices. They are filled in before the list is created, because it builds
  // its rows through buildRow().
  rows_.assign({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  list_ = std::make_unique<ui::ListView>(rows_, [this](int index) { return buildRow(rows_.at(index)); },
                                         ui::ListViewOptions{.rowSpacing = 4});
  ui::setKey(*list_, "paint-gallery-list");
  list_->set_vexpand(true);
  pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

std::unique_ptr<Gtk::Widget> PaintGallerySheet::buildRow(int index) {
  const std::optional<DiroPaintDocument>& painting = slots_.paintings[static_cast<std::size_t>(index)];
  const bool failed = slots_.failed.contains(index);
  // Shown numbers start at 1 while indices and keys start at 0: index 3 reads "Slot 4" and its key
  // ends in 3.
  const std::string number = std::to_string(index + 1);
  auto row = std::make_unique<Gtk::Button>();
  row->get_style_context()->add_class("diro-list-tile");
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  if (painting) {
    content->pack_start(*Gtk::make_managed<Thumbnail>(*painting), Gtk::PACK_SHRINK);
  } else {
    auto* icon = Gtk::make_managed<Gtk::Image>("insert-image-symbolic", Gtk::ICON_SIZE_DND);
    icon->set_size_request(kThumbWidth, kThumbHeight);
    content->pack_start(*icon, Gtk::PACK_SHRINK);
  }
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->set_valign(Gtk::ALIGN_CENTER);
  // A failed slot holds no painting either, so the failure is tested first; otherwise it would be
  // called empty.
  const std::string title = failed ? "Slot " + number + " could not be opened"
                                   : painting ? painting->title : "Empty slot " + number;
  Gtk::Label& titleLine = ui::wrappingLabel(title, "diro-list-tile-title");
  ui::setKey(titleLine, "paint-gallery-slot-title-" + std::to_string(index));
  texts->pack_start(titleLine, Gtk::PACK_SHRINK);
  texts->pack_start(ui::wrappingLabel("Slot " + number + (painting ? " \u00b7 " + painting->paletteName : std::string()),
                              "diro-list-tile-subtitle"),
                    Gtk::PACK_SHRINK);
  content->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  row->add(*content);
  ui::setKey(*row, "paint-gallery-slot-" + std::to_string(index));
  // Marks the slot that the next Save writes to; `false` adds the flag without clearing the row's
  // other state flags.
  if (index == host_.controller.state().slotIndex) row->set_state_flags(Gtk::STATE_FLAG_CHECKED, false);
  row->set_sensitive(!failed);
  row->signal_clicked().connect([this, index] {
    if (!host_.page.holds()) return;
    host_.controller.openGalleryRow(index, slots_);
    if (host_.refreshPage) host_.refreshPage();
    // Closing comes last, because the steps before it still use host_ and slots_, which belong to
    // this sheet.
    closeSheet(*this);
  });
  row->show_all();
  return row;
}

}  // namespace diro::paint
