#pragma once

// The pictures of the Caterpillar garden. CaterpillarArt holds the drawing routines both
// gardens share (the body with its wings and eyes, the wings alone, the food leaf and the
// departure, in which the caterpillar fades and a butterfly flies up out of the garden); the
// body and departure routines take where each cell's centre lies and the cell's size.
// CaterpillarGardenPainter draws the phone form's garden filling its area,
// CaterpillarDominionPainter the tablet arcade's garden with square cells centred in its area,
// CaterpillarButterflyPainter the butterflies that wander along that garden's edges and gather
// at the head when the game ends. The painters only read the rules.

#include <diro/games/caterpillar_rules.h>
#include <diro/games/field_grid.h>
#include <diro/ui/color.h>

#include <cairomm/context.h>

#include <functional>
#include <optional>

namespace diro::games {

struct CaterpillarPoint {
  double x = 0, y = 0;
};

// Where the cells of a garden are drawn.
struct CaterpillarCells {
  std::function<CaterpillarPoint(const CaterpillarCell&)> centre;
  double width = 0, height = 0;
  double side() const { return std::min(width, height); }
};

struct CaterpillarArt {
  static constexpr ui::Argb kHead = 0xFFFFDC83;
  static constexpr ui::Argb kSegment = 0xFF72C99C;
  static constexpr ui::Argb kEye = 0xFF08231A;

  // The angle a direction points at (x to the right, y downward).
  static double angleOf(CaterpillarDirection direction);

  // Wings (from stage 2), the segments from the tail to the head (S boxes thick at stage S, the
  // head gold on top) and the head's eyes.
  static void paintBody(const Cairo::RefPtr<Cairo::Context>& cr, const CaterpillarRules& rules,
                        const CaterpillarCells& cells);
  // Two mirrored glass wings at `origin` pointing at `angle`, spanning (0.5 x stage + 4 x
  // progress) cells from the axis; `flap` squeezes them across it.
  static void paintWings(const Cairo::RefPtr<Cairo::Context>& cr, CaterpillarPoint origin, double angle,
                         double size, double stage, double progress, double flap = 1);
  // The glowing leaf at `centre`.
  static void paintFood(const Cairo::RefPtr<Cairo::Context>& cr, CaterpillarPoint centre, double size);
  // The departure at `progress` (0 to 1) from a garden whose rectangle is `garden`: the body
  // gone after 15 %, the butterfly rising from the head after 18 %, nothing at 1.
  static void paintDeparture(const Cairo::RefPtr<Cairo::Context>& cr, const CaterpillarRules& rules, double progress,
                             const FieldRect& garden, const CaterpillarCells& cells);
};

// What both garden painters read: the rules, and the departure's progress once the game is over.
class CaterpillarGardenPicture {
 public:
  CaterpillarGardenPicture(const CaterpillarRules& rules, std::optional<double> departure)
      : rules_(rules), departure_(departure) {}

 protected:
  const CaterpillarRules& rules_;
  std::optional<double> departure_;
};

class CaterpillarGardenPainter : public CaterpillarGardenPicture {
 public:
  using CaterpillarGardenPicture::CaterpillarGardenPicture;
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const;
};

class CaterpillarDominionPainter : public CaterpillarGardenPicture {
 public:
  using CaterpillarGardenPicture::CaterpillarGardenPicture;
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const;
};

class CaterpillarButterflyPainter {
 public:
  static constexpr int kButterflies = 6;

  // `loop` is the garden's 18-second wander (0 to 1).
  CaterpillarButterflyPainter(const CaterpillarRules& rules, double loop, std::optional<double> departure)
      : rules_(rules), loop_(loop), departure_(departure) {}
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const;
  // Where butterfly `index` is drawn in an area of that size.
  CaterpillarPoint position(int index, double width, double height) const;

 private:
  const CaterpillarRules& rules_;
  double loop_;
  std::optional<double> departure_;
};

}  // namespace diro::games
