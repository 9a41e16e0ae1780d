/*
 * Lays out the paint page as a list of keyed rows and keeps the state they share: palette, colour,
 * tool, size, opacity, zoom, slot and status. Handlers change that state and then call describe(),
 * which gives each row a content string; a row whose string differs is built again from the
 * current state. Size, opacity and slot are stored without describe(), because their controls
 * already show the new value. Strokes live in sketch_, outside the rows, so the canvas can be
 * rebuilt without losing them.
 */
#include <diro/programs/pages/native_paint_page.h>

#include "native_paint_canvas.h"
#include "program_controls.h"
#include "program_frame.h"
#include "program_list.h"
#include "program_views.h"

#include <diro/paint/painting_palettes.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/wheel_pass_through.h>
#include <diro/ui/wrap.h>

#include <gtkmm/scale.h>

namespace diro::programs {
namespace {

constexpr const char* kPaintIcon = "applications-graphics-symbolic";
constexpr const char* kSaveIcon = "document-save-symbolic";
constexpr const char* kLoadIcon = "folder-open-symbolic";
constexpr const char* kClearIcon = "edit-clear-all-symbolic";
constexpr const char* kExportIcon = "send-to-symbolic";
constexpr int kSwatchSize = 52;
constexpr ui::Argb kRingColour = 0xFFFFFFFF;
// White with zero alpha: the ring keeps its 3-pixel width but is invisible, so a swatch has the
// same shape whether or not it is the current one.
constexpr ui::Argb kNoRing = 0x00FFFFFF;

// The index is not checked; it must lie between 0 and the number of palettes less one.
const paint::PaintingPalette& paletteAt(int index) {
  return paint::diroPaintingPalettes()[static_cast<std::size_t>(index)];
}

// Homogeneous packing gives both widgets the same width whatever their labels. Each is released
// from its unique_ptr into Gtk::manage, so the row owns it from then on.
std::unique_ptr<Gtk::Widget> equalPair(std::unique_ptr<Gtk::Widget> first, std::unique_ptr<Gtk::Widget> second) {
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_homogeneous(true);
  row->pack_start(*Gtk::manage(first.release()), Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*Gtk::manage(second.release()), Gtk::PACK_EXPAND_WIDGET);
  row->show_all();
  return row;
}

// A 52-pixel circle in `colour` with a 3-pixel ring, white while it is the current colour.
std::unique_ptr<Gtk::Widget> swatch(const std::string& key, const std::string& name, paint::PaintColor colour,
                                    bool current, std::function<void()> onTap) {
  // A corner radius of half the side, 26 for 52 pixels, makes the square box a circle.
  auto circle = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{.color = colour,
                                                                     .borderRadius = kSwatchSize / 2.0,
                                                                     .borderColor = current ? kRingColour : kNoRing,
                                                                     .borderWidth = 3});
  ui::setKey(*circle, key);
  circle->set_size_request(kSwatchSize, kSwatchSize);
  circle->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  if (auto accessible = circle->get_accessible()) {
    accessible->set_name(name);
    accessible->set_role(Atk::ROLE_PUSH_BUTTON);
  }
  // The tap handler is wrapped with the press sound, and the wrapped function is what the release
  // handler calls. The box is no real button, so the click has to be wired by hand.
  std::function<void()> tapped = sound::DiroOsSoundControls::press(*circle, std::move(onTap));
  circle->signal_button_release_event().connect([tapped](GdkEventButton* event) {
    // Other buttons are left unhandled and pass on to whatever is around the swatch.
    if (event->button != 1) return false;
    tapped();
    return true;
  });
  return circle;
}

// A slider from `from` to `to` under the line of its value. A move hands the slider's value to
// `moved`, which answers the value kept, and the line then tells that one; the slider sound
// follows.
std::unique_ptr<Gtk::Widget> slider(const ProgramLook& look, const std::string& key, double value, double from,
                                    double to, double step, std::function<std::string(double)> lineOf,
                                    std::function<double(double)> moved) {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  std::unique_ptr<Gtk::Label> label = programLabel(look, lineOf(value), {.size = 14, .weight = 600, .colour = look.ink});
  ui::setKey(*label, key + "-line");
  // Ownership goes to the column on the next line, so a plain pointer is kept for the callback.
  // The label and the scale sit in the same column.
  Gtk::Label* line = label.get();
  column->pack_start(*Gtk::manage(label.release()), Gtk::PACK_SHRINK);
  // The step serves as the page increment as well. The page size of 0 lets the value reach `to`
  // itself, since an adjustment's highest value is its upper bound less the page size.
  auto* scale = Gtk::make_managed<Gtk::Scale>(Gtk::Adjustment::create(value, from, to, step, step, 0));
  // The label above tells the value, in its own wording.
  scale->set_draw_value(false);
  scale->set_hexpand(true);
  ui::setKey(*scale, key);
  // `moved` runs first and its answer goes to lineOf, so the text shows what was kept and not the
  // raw position: if 1.3 is kept as 1.25, the line tells 1.25.
  std::function<void(double)> sounding = sound::DiroOsSoundControls::slider(
      *scale, [line, lineOf = std::move(lineOf), moved = std::move(moved)](double to) { line->set_text(lineOf(moved(to))); });
  // Connected after the scale has its starting value, so building a slider neither calls `moved`
  // nor plays a sound.
  scale->signal_value_changed().connect([scale, sounding] { sounding(scale->get_value()); });
  column->pack_start(*scale, Gtk::PACK_SHRINK);
  column->show_all();
  // A wheel turn over the slider scrolls the page.
  ui::letWheelScrollPast(*scale);
  return column;
}

}  // namespace

DiroNativePaintPage::DiroNativePaintPage(std::function<void()> onBack, std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  // This fills list_ as well as giving the frame, and describe() needs both, so it has to come
  // first.
  frame_ = programFrameOverList(*this, "paint-list", list_,
                                {.programId = "paint",
                                 .title = "Orvonix Paint",
                                 .subtitle = "Palette → freehand brush or eraser → save slot → export",
                                 .icon = kPaintIcon,
                                 .onBack = std::move(onBack),
                                 .onHome = std::move(onHome)});
  describe();
}

DiroNativePaintPage::~DiroNativePaintPage() = default;

// Collects the current settings into one value. Until a colour has been chosen color_ is empty and
// the first colour of the palette stands in, so a palette must have at least one. The canvas calls
// this for each dot or segment, which is how a new size or opacity takes effect without a rebuild.
NativePaintBrush DiroNativePaintPage::brush() const {
  return {.tool = tool_,
          .color = color_.value_or(paletteAt(palette_).colors.front()),
          .size = size_,
          .opacity = opacity_};
}

void DiroNativePaintPage::describe() {
  // Taken as a pointer, like the page itself in the builders, which may run after this method has
  // returned.
  const ProgramLook* look = &frame_->look();
  std::vector<ui::DescribedRow> rows;
  rows.push_back(adapterBoundaryRow(*look, "paint-adapter-boundary", "Canonical freehand canvas",
                                    "Brush and eraser drawing work locally. The ten original save slots and image "
                                    "export report success only through typed storage and export adapters."));
  addStatusRow(rows, *look, status_, "paint-status");
  rows.push_back({.key = "paint-title", .build = [this] {
                    return withGapBelow(programTextField(title_, {.key = "paint-title",
                                                                  .label = "Painting title",
                                                                  .textInputAction = ui::TextInputAction::done}),
                                        12);
                  }});
  const NativePaintBrush current = brush();
  // Palette and colour are both in the content. Another swatch changes the part after the slash;
  // another palette changes the part before it, even if its first colour equals the old one.
  rows.push_back({.key = "paint-palette-section",
                  .content = std::to_string(palette_) + "/" + std::to_string(current.color),
                  .build = [this] { return paletteSection(); }});
  // Only the tool is in the content. Were size, opacity or zoom added, dragging a slider would
  // replace that slider in mid-drag. When a new tool does rebuild the row, the sliders start from
  // the stored values.
  rows.push_back({.key = "paint-tools",
                  .content = std::to_string(static_cast<int>(tool_)),
                  .build = [this] { return toolsSection(); }});
  // The canvas is built again for a new zoom or appearance only; strokes repaint it in place.
  rows.push_back({.key = "paint-canvas",
                  .content = nativePaintZoomLine(zoom_) + (look->awake() ? "/awake" : ""),
                  .build = [this] { return canvasRow(); }});
  // These last rows have no content to compare, as nothing in the page's state changes how they
  // should look: the count listens to the sketch by itself, and the slot dropdown holds its own
  // selection.
  rows.push_back({.key = "paint-stroke-count", .build = [this] { return strokeCount(); }});
  rows.push_back({.key = "paint-gallery", .build = [this] { return gallerySection(); }});
  rows.push_back({.key = "paint-actions", .build = [this] { return actionsRow(); }});
  list_->setRows(std::move(rows));
}

std::unique_ptr<Gtk::Widget> DiroNativePaintPage::paletteSection() {
  const ProgramLook& look = frame_->look();
  const paint::PaintingPalette& palette = paletteAt(palette_);
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  std::vector<std::string> titles;
  for (const paint::PaintingPalette& each : paint::diroPaintingPalettes()) titles.push_back(each.title);
  column->pack_start(*Gtk::manage(programDropdown(look, {.key = "paint-palette",
                                                          .label = "Painting palette",
                                                          .items = std::move(titles),
                                                          .active = palette_,
                                                          .onChanged = [this](std::optional<int> index) {
                                                            // No selection keeps the current palette.
                                                            if (index) choosePalette(*index);
                                                          }})
                                      .release()),
                     Gtk::PACK_SHRINK);
  auto* swatches = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  // Asked of brush() and not of color_, so that the fallback colour also gets its ring before any
  // swatch has been tapped.
  const paint::PaintColor chosen = brush().color;
  for (std::size_t index = 0; index < palette.colors.size(); ++index) {
    const paint::PaintColor colour = palette.colors[index];
    // Keys count from 0 and spoken names from 1: the first swatch has the key paint-color-0 and a
    // name ending in "color 1".
    swatches->add(*Gtk::manage(swatch("paint-color-" + std::to_string(index),
                                      palette.title + " color " + std::to_string(index + 1), colour,
                                      colour == chosen,
                                      [this, colour] {
                                        // The colour is captured by value, so the handler does not
                                        // depend on the palette or the loop. Picking a colour also
                                        // leaves the eraser, and describe() then renews both the
                                        // swatches and the tool buttons.
                                        color_ = colour;
                                        tool_ = PaintTool::brush;
                                        describe();
                                      })
                                   .release()));
  }
  column->pack_start(*swatches, Gtk::PACK_SHRINK);
  column->show_all();
  return section(look, {.title = "Master palette", .detail = palette.artist + " · " + palette.era,
                        .key = "paint-palette-section"},
                 std::move(column));
}

std::unique_ptr<Gtk::Widget> DiroNativePaintPage::toolsSection() {
  const ProgramLook& look = frame_->look();
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  column->pack_start(*Gtk::manage(equalPair(accentModeButton(look, "paint-brush", "Brush", tool_ == PaintTool::brush,
                                                             [this] { setTool(PaintTool::brush); }),
                                            accentModeButton(look, "paint-eraser", "Eraser", tool_ == PaintTool::eraser,
                                                             [this] { setTool(PaintTool::eraser); }))
                                      .release()),
                     Gtk::PACK_SHRINK);
  // The lines follow the sliders in place: the row is not built again under the pointer.
  column->pack_start(*Gtk::manage(slider(look, "paint-brush-size", size_, kNativePaintMinSize, kNativePaintMaxSize, 1,
                                         nativePaintSizeLine,
                                         [this](double value) { return size_ = nativePaintSize(value); })
                                      .release()),
                     Gtk::PACK_SHRINK);
  // The assignment gives back the stored opacity, which the slider prints. No describe() is
  // needed, as brush() reads the field at the next segment.
  column->pack_start(*Gtk::manage(slider(look, "paint-opacity", opacity_, kNativePaintMinOpacity,
                                         kNativePaintMaxOpacity, 0.05, nativePaintOpacityLine,
                                         [this](double value) { return opacity_ = nativePaintOpacity(value); })
                                      .release()),
                     Gtk::PACK_SHRINK);
  // Ten divisions: the zoom moves in quarters, and a new zoom shows the canvas again.
  column->pack_start(*Gtk::manage(slider(look, "paint-zoom", zoom_, kNativePaintMinZoom, kNativePaintMaxZoom,
                                         kNativePaintZoomStep, nativePaintZoomLine,
                                         [this](double value) {
                                           const double stepped = nativePaintZoom(value);
                                           // The slider reports many raw values within one zoom
                                           // step. Comparing the stepped value means the canvas is
                                           // rebuilt once per step and not at every movement of
                                           // the pointer. Exact comparison will do because equal
                                           // steps come out of the same function.
                                           if (stepped != zoom_) {
                                             // Stored before describe(), which puts the zoom into
                                             // the canvas row's content and whose builder reads
                                             // it.
                                             zoom_ = stepped;
                                             describe();
                                           }
                                           // Returned on both paths, so the line shows the zoom in
                                           // force even when the step did not change.
                                           return zoom_;
                                         })
                                      .release()),
                     Gtk::PACK_SHRINK);
  column->show_all();
  return section(look, {.title = "Tools", .key = "paint-tools"}, std::move(column));
}

std::unique_ptr<Gtk::Widget> DiroNativePaintPage::canvasRow() {
  const paint::PaintColor canvas = frame_->look().awake() ? kNativePaintAwakeCanvasColor : kNativePaintCanvasColor;
  // The canvas gets its zoom and background as fixed values, which is why a change of either needs
  // a new widget. The brush is passed as a function instead, so tool, colour, size and opacity can
  // change under a living canvas.
  auto view = std::make_unique<NativePaintCanvas>(sketch_, zoom_, canvas, [this] { return brush(); });
  view->show();
  return view;
}

std::unique_ptr<Gtk::Widget> DiroNativePaintPage::strokeCount() {
  const ProgramLook& look = frame_->look();
  auto count = std::make_unique<NativePaintStrokeCount>(sketch_);
  boost::styleNativeLabel(*count, look.native, {.size = 14, .colour = look.muted});
  // The label brings its own spacing: 8 pixels to the canvas above and 12 to the gallery below.
  count->set_margin_top(8);
  count->set_margin_bottom(12);
  count->show();
  return count;
}

std::unique_ptr<Gtk::Widget> DiroNativePaintPage::gallerySection() {
  const ProgramLook& look = frame_->look();
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  std::vector<std::string> slots;
  // The labels count from 1 while slot_ holds the dropdown's position from 0, so slot_ == 0 is
  // "Painting Slot 1".
  for (int slot = 1; slot <= kNativePaintSlots; ++slot) slots.push_back("Painting Slot " + std::to_string(slot));
  column->pack_start(*Gtk::manage(programDropdown(look, {.key = "paint-save-slot",
                                                          .label = "Save slot",
                                                          .items = std::move(slots),
                                                          .active = slot_,
                                                          .onChanged = [this](std::optional<int> index) {
                                                            // Only remembered; the dropdown already shows the
                                                            // choice, so the rows are not described again.
                                                            if (index) slot_ = *index;
                                                          }})
                                      .release()),
                     Gtk::PACK_SHRINK);
  column->pack_start(*Gtk::manage(equalPair(primaryButton(look, {.key = "paint-save", .label = "Save", .icon = kSaveIcon,
                                                                 .action = [this] { saveSlot(); }}),
                                            secondaryButton(look, {.key = "paint-load", .label = "Load", .icon = kLoadIcon,
                                                                   .action = [this] { loadSlot(); }}))
                                      .release()),
                     Gtk::PACK_SHRINK);
  column->show_all();
  return section(look, {.title = "Save gallery", .key = "paint-gallery"}, std::move(column));
}

std::unique_ptr<Gtk::Widget> DiroNativePaintPage::actionsRow() {
  const ProgramLook& look = frame_->look();
  return equalPair(secondaryButton(look, {.key = "paint-clear", .label = "Clear", .icon = kClearIcon,
                                          .action = [this] { clear(); }}),
                   secondaryButton(look, {.key = "paint-export", .label = "Export", .icon = kExportIcon,
                                          .action = [this] { exportPainting(); }}));
}

// Takes the new palette's first colour outright, as a colour kept from the old palette might match
// no swatch in the new one. The tool goes back to the brush, as it does after tapping a swatch.
void DiroNativePaintPage::choosePalette(int index) {
  palette_ = index;
  color_ = paletteAt(index).colors.front();
  tool_ = PaintTool::brush;
  describe();
}

// The colour is left alone, so going to the eraser and back resumes with the same one.
void DiroNativePaintPage::setTool(PaintTool tool) {
  tool_ = tool;
  describe();
}

void DiroNativePaintPage::saveSlot() {
  // Nothing is written and the slot is not used.
  setStatus(sketch_.empty() ? kSaveNeedsStroke : kSaveNotConnected);
}

// Only the status line changes; the strokes on the canvas stay.
void DiroNativePaintPage::loadSlot() { setStatus(kLoadNotConnected); }

// Removes the strokes and nothing else: palette, tool, sliders and slot keep their settings. The
// canvas and the count follow the sketch's own notice, since describe() does not have the strokes
// in any row's content.
void DiroNativePaintPage::clear() {
  sketch_.clear();
  setStatus(kCleared);
}

void DiroNativePaintPage::exportPainting() { setStatus(sketch_.empty() ? kExportNeedsStroke : kExportNotConnected); }

// The common end of save, load, clear and export: the new text replaces the previous one, and
// describe() must follow for the status row to show it.
void DiroNativePaintPage::setStatus(std::string status) {
  status_ = std::move(status);
  describe();
}

}  // namespace diro::programs
