#pragma once

// The painted pieces the Zezozor screen is made of: canvases that repaint only when their
// painter says the picture changed, the round WELL and SPIT buttons, meter bars, and the
// game's text styles (set with Pango attributes, so the game keeps its look in every theme).

#include <diro/games/zezozor/zezozor_geometry.h>
#include <diro/ui/color.h>

#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include <functional>
#include <optional>
#include <string>

namespace diro::games {

// A drawing area showing one painter's picture. update() repaints only when the new painter's
// shouldRepaint() says so against the one shown.
template <class Painter>
class ZezozorCanvas : public Gtk::DrawingArea {
 public:
  // Called before and after the painter, in the canvas's own coordinates (a clip, a shade).
  std::function<void(const Cairo::RefPtr<Cairo::Context>&, ZezozorSize)> beforePaint;
  std::function<void(const Cairo::RefPtr<Cairo::Context>&, ZezozorSize)> afterPaint;
  // Where in the canvas the painter paints (the whole canvas when not set).
  std::function<ZezozorRect(ZezozorSize)> paintArea;

  void update(Painter painter) {
    const bool repaint = !painter_ || painter.shouldRepaint(*painter_);
    painter_.emplace(std::move(painter));
    if (repaint) {
      ++repaints_;
      queue_draw();
    }
  }
  const std::optional<Painter>& painter() const { return painter_; }
  // How often update() asked for a repaint.
  int repaints() const { return repaints_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const ZezozorSize whole{static_cast<double>(get_allocated_width()), static_cast<double>(get_allocated_height())};
    const ZezozorRect area = paintArea ? paintArea(whole) : ZezozorRect{0, 0, whole.width, whole.height};
    if (area.empty()) return true;
    const ZezozorSize size{area.width(), area.height()};
    cr->save();
    cr->translate(area.left, area.top);
    if (beforePaint) beforePaint(cr, size);
    if (painter_) painter_->paint(cr, size);
    if (afterPaint) afterPaint(cr, size);
    cr->restore();
    return true;
  }

 private:
  std::optional<Painter> painter_;
  int repaints_ = 0;
};

// How a round control of the game looks now.
struct ZezozorRoundLook {
  ui::Argb fill = 0;
  ui::Argb glow = 0;   // 0: none
  bool rim = false;    // a white rim
  bool dimmed = false; // disabled
  bool operator==(const ZezozorRoundLook&) const = default;
};

enum class ZezozorGlyph { water, droplet, puff };

// A round button of `diameter` painting its look and glyph. Pointer presses reach the screen
// through its pointer listener; clicked() comes only from the keyboard or an assistive tool.
// For assistive tools it can also offer a second action, "long press", and say that it is
// selected (a control that is on while held).
class ZezozorRoundButton : public Gtk::Button {
 public:
  static constexpr const char* kLongPressAction = "long press";

  ZezozorRoundButton();
  // Offers the long-press action while `action` is set; an empty one takes it away.
  void setLongPressAction(std::function<void()> action) { longPress_ = std::move(action); }
  bool hasLongPressAction() const { return static_cast<bool>(longPress_); }
  void longPress() const {
    if (longPress_) longPress_();
  }
  void setSelected(bool selected);
  bool selected() const { return selected_; }
  void setDiameter(double diameter);
  void setLook(ZezozorRoundLook look);
  void setGlyph(ZezozorGlyph glyph);
  double diameter() const { return diameter_; }
  // The ink that reads best on the button's face where its labels sit, and whether `ink` reads
  // there (4.5:1).
  ui::Argb labelInk() const;
  bool reads(ui::Argb ink) const;

  // True when the clicked() being emitted now comes from a pointer's release rather than an
  // activation by the keyboard or an accessibility action.
  static bool clickIsFromPointer();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double diameter_ = 56;
  std::function<void()> longPress_;
  bool selected_ = false;
  ZezozorRoundLook look_;
  ZezozorGlyph glyph_ = ZezozorGlyph::droplet;
};

// A horizontal bar of `fraction` (0..1) in `colour` over a faint track.
class ZezozorMeterBar : public Gtk::DrawingArea {
 public:
  explicit ZezozorMeterBar(int height);
  void set(double fraction, ui::Argb colour);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double fraction_ = 0;
  ui::Argb colour_ = 0;
};

struct ZezozorTextStyle {
  double size = 11;          // points, before the text scale
  ui::Argb colour = 0xFFFFFFFF;
  bool heavy = false;
  double letterSpacing = 0;  // points
  bool display = false;      // the Orbitron display face
  bool operator==(const ZezozorTextStyle&) const = default;
};

// Sets `label`'s text and style (its size multiplied by `textScale`) when either changed.
void setZezozorText(Gtk::Label& label, const std::string& text, const ZezozorTextStyle& style, double textScale);

// The accessible name and description of `widget`, when they changed.
void setZezozorAccessible(Gtk::Widget& widget, const std::string& name, const std::string& description = {});

}  // namespace diro::games
