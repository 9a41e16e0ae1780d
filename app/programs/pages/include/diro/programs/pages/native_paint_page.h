#pragma once

// DiroNativePaintPage: Orvonix Paint, freehand painting with the twenty painting palettes, a
// brush and an eraser, brush size, opacity and zoom on a 300 x 225 canvas. Drawing works on the
// page; saving to a slot, loading and exporting are not connected and say so, and nothing
// painted outlives the page. Adding strokes repaints only the canvas and the stroke count.

#include <diro/platform/text_editing.h>
#include <diro/programs/paint_sketch.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::programs {

class NativeProgramFrame;
class ProgramList;

class DiroNativePaintPage : public Gtk::Box {
 public:
  static constexpr const char* kSaveNeedsStroke = "Draw a freehand stroke before saving.";
  static constexpr const char* kSaveNotConnected =
      "Paint slot storage is not connected. Nothing was reported as saved.";
  static constexpr const char* kLoadNotConnected = "Paint slot storage is not connected. Nothing was loaded.";
  static constexpr const char* kExportNeedsStroke = "Draw a freehand stroke before exporting.";
  static constexpr const char* kExportNotConnected =
      "The image export adapter is not connected. No file or share sheet was created.";
  static constexpr const char* kCleared = "Canvas cleared.";

  DiroNativePaintPage(std::function<void()> onBack, std::function<void()> onHome);
  ~DiroNativePaintPage() override;

  // What the drawing holds and is drawn with (what the canvas shows).
  const DiroPaintSketch& sketch() const { return sketch_; }
  NativePaintBrush brush() const;
  double zoom() const { return zoom_; }

 private:
  void describe();
  std::unique_ptr<Gtk::Widget> paletteSection();
  std::unique_ptr<Gtk::Widget> toolsSection();
  std::unique_ptr<Gtk::Widget> canvasRow();
  std::unique_ptr<Gtk::Widget> strokeCount();
  std::unique_ptr<Gtk::Widget> gallerySection();
  std::unique_ptr<Gtk::Widget> actionsRow();
  void choosePalette(int index);
  void setTool(PaintTool tool);
  void saveSlot();
  void loadSlot();
  void clear();
  void exportPainting();
  void setStatus(std::string status);

  PaintTool tool_ = PaintTool::brush;
  int palette_ = kNativePaintFirstPalette;
  int slot_ = 0;
  std::optional<paint::PaintColor> color_;
  double size_ = 7;
  double opacity_ = 1;
  double zoom_ = 1;
  DiroPaintSketch sketch_;
  platform::TextEditingController title_;
  std::optional<std::string> status_;
  ProgramList* list_ = nullptr;
  // Declared after what it shows, so its widgets go first.
  std::unique_ptr<NativeProgramFrame> frame_;
};

}  // namespace diro::programs
