#pragma once

// The two painters of the Vezov arena. VezovArenaPainter draws the still background (the
// chapter-tinted night sky, fixed stars, a vignette and the frame); VezovActionPainter draws
// the world over it on every tick (twinkles, the collision boundary, the spheres with their
// warning rings and threat symbols, Vezov with his mood, and the feedback after deflections
// and hits). The board keeps them in two layers, so a tick repaints only the action layer.
// Both thicken and whiten their strokes for high contrast; the action painter leaves out
// twinkles, blurs, trails, sparks and shakes when motion is to be reduced.
//
//   VezovActionPainter action({.rules = &rules, .field = &field, .controller = &controller,
//                              .chapter = &chapter, .reduceMotion = ui::animationsDisabled()});
//   action.paint(cr, width, height);

#include <diro/games/vezov_presentation.h>
#include <diro/games/vezov_rules.h>

#include <cairomm/context.h>

namespace diro::games {

// Where the 400 x 400 world lies in a painted area: the largest centred square with
// fill-viewport, else the whole area (stretched).
struct VezovViewport {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;

  static VezovViewport of(double areaWidth, double areaHeight, bool fillViewport);
  // The world point under an area point (outside 0..400 beside the square).
  VezovPoint toWorld(double x, double y) const;
};

class VezovArenaPainter {
 public:
  VezovArenaPainter(const VezovChapter& chapter, bool highContrast) : chapter_(&chapter), highContrast_(highContrast) {}

  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const;
  // Only another chapter or contrast changes the picture.
  bool shouldRepaint(const VezovArenaPainter& previous) const {
    return previous.chapter_ != chapter_ || previous.highContrast_ != highContrast_;
  }

 private:
  const VezovChapter* chapter_;
  bool highContrast_;
};

class VezovActionPainter {
 public:
  struct Inputs {
    const VezovRules* rules = nullptr;
    const VezovField* field = nullptr;
    const VezovBoardController* controller = nullptr;
    // The end effect, 0 to 1 over 900 ms from the end of a game.
    double endEffectProgress = 0;
    const VezovChapter* chapter = nullptr;
    bool reduceMotion = false;
    bool highContrast = false;
    bool fillViewport = false;
  };

  explicit VezovActionPainter(Inputs inputs) : in_(inputs) {}

  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const;
  // A different game, presentation, chapter or setting; the board also repaints on every
  // notification of the controller and every frame of the end effect.
  bool shouldRepaint(const VezovActionPainter& previous) const;

 private:
  void paintTwinkles(const Cairo::RefPtr<Cairo::Context>& cr) const;
  void paintBoundary(const Cairo::RefPtr<Cairo::Context>& cr) const;
  void paintSphere(const Cairo::RefPtr<Cairo::Context>& cr, const VezovSphere& sphere, bool nearest) const;
  void paintSymbol(const Cairo::RefPtr<Cairo::Context>& cr, VezovPoint at, double r) const;
  void paintVezov(const Cairo::RefPtr<Cairo::Context>& cr) const;
  void paintFeedback(const Cairo::RefPtr<Cairo::Context>& cr) const;

  Inputs in_;
};

}  // namespace diro::games
