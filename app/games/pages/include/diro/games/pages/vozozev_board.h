#pragma once

// The drawing of a Vozozev board. VozozevBoardPainter draws any field (the full-screen one,
// with a grid of lines across the whole canvas while timed growth is on) into the centred
// board rectangle; paintCompactVozozev draws the fixed 10 x 18 board of the compact layout
// filling its area. Both only read the rules. VozozevBoard is a view that paints one rules
// object with the painter and fills what its parent allows (24 px a cell when unbounded).

#include <diro/games/vozozev_rules.h>
#include <diro/ui/color.h>

#include <cairomm/context.h>
#include <gtkmm/drawingarea.h>

#include <functional>

namespace diro::games {

struct VozozevColors {
  ui::Argb background = 0xFF10254B;
  ui::Argb tile = 0xFFF4C95D;
  ui::Argb ink = 0xFF05070A;
  ui::Argb grid = 0x17FFFFFF;
};

class VozozevBoardPainter {
 public:
  VozozevBoardPainter(const VozozevRules& rules, VozozevColors colors) : rules_(rules), colors_(colors) {}
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const;

 private:
  const VozozevRules& rules_;
  VozozevColors colors_;
};

void paintCompactVozozev(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height,
                         const VozozevRules& rules);

// The first row below the piece's at which it no longer fits, minus one: where it would land.
int vozozevLandingRow(const VozozevRules& rules, const VozozevPiece& piece);

class VozozevBoard : public Gtk::DrawingArea {
 public:
  // `rules` gives the rules to paint (they change when a game starts or the field is sized);
  // `compact` draws the 10 x 18 board with the compact painter.
  VozozevBoard(std::function<const VozozevRules*()> rules, bool compact);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;

 private:
  std::function<const VozozevRules*()> rules_;
  bool compact_;
};

}  // namespace diro::games
