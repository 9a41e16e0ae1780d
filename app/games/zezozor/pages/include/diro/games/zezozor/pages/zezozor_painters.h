#pragma once

// The Zezozor painters: the circular arena with the fire, the cash reserve, the droplets and the
// Zezozor himself; the AIM dial; the bank-vault backdrop behind the whole screen. Each is an
// immutable description of one frame: the screen makes new ones every frame and repaints a
// canvas only when shouldRepaint() says its picture changed. Without the packaged pictures the
// arena draws its vector forms (a vector Zezozor, green bundles of notes).
//
//   ZezozorArenaPainter arena(engine.snapshot(), engine.rules(), sheet, reserve, reduceMotion);
//   if (arena.shouldRepaint(previous)) queue_draw();
//   arena.paint(cr, {width, height});

#include <diro/games/zezozor/zezozor_engine.h>
#include <diro/games/zezozor/zezozor_geometry.h>
#include <diro/games/zezozor/zezozor_level_rules.h>
#include <diro/ui/color.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <memory>

namespace diro::games {

using ZezozorPicture = Cairo::RefPtr<Cairo::ImageSurface>;

// A colour stop of a cairo gradient from an ARGB colour.
void addColorStop(const Cairo::RefPtr<Cairo::Gradient>& gradient, double offset, ui::Argb colour);

class ZezozorArenaPainter {
 public:
  ZezozorArenaPainter(std::shared_ptr<const ZezozorSnapshot> snapshot, ZezozorLevelRules rules,
                      ZezozorPicture spriteSheet, ZezozorPicture reserveImage, bool reduceMotion);

  void paint(const Cairo::RefPtr<Cairo::Context>& cr, ZezozorSize size) const;
  bool shouldRepaint(const ZezozorArenaPainter& previous) const;

  // The sprite frame the Zezozor shows now (0 idle, 1 spraying, 2 and 3 as a droplet leaves).
  int spriteFrame() const;

 private:
  void paintFire(const Cairo::RefPtr<Cairo::Context>& cr, double t, bool snow) const;
  void paintReserve(const Cairo::RefPtr<Cairo::Context>& cr, bool snow) const;
  void paintDroplets(const Cairo::RefPtr<Cairo::Context>& cr, bool snow) const;
  void paintAim(const Cairo::RefPtr<Cairo::Context>& cr, bool snow) const;
  void paintZezozor(const Cairo::RefPtr<Cairo::Context>& cr, double t, bool snow) const;
  void paintSprite(const Cairo::RefPtr<Cairo::Context>& cr, bool snow) const;
  void paintVectorZezozor(const Cairo::RefPtr<Cairo::Context>& cr, double t) const;

  std::shared_ptr<const ZezozorSnapshot> snapshot_;
  ZezozorLevelRules rules_;
  ZezozorPicture spriteSheet_;
  ZezozorPicture reserveImage_;
  bool reduceMotion_;
};

class ZezozorTrackpadPainter {
 public:
  ZezozorTrackpadPainter(double aimAngle, bool refilling, bool snowMode)
      : aimAngle_(aimAngle), refilling_(refilling), snowMode_(snowMode) {}

  void paint(const Cairo::RefPtr<Cairo::Context>& cr, ZezozorSize size) const;
  bool shouldRepaint(const ZezozorTrackpadPainter& previous) const;

 private:
  double aimAngle_;
  bool refilling_;
  bool snowMode_;
};

// The backdrop behind the whole game screen.
class ZezozorVaultPainter {
 public:
  explicit ZezozorVaultPainter(bool snowMode) : snowMode_(snowMode) {}

  void paint(const Cairo::RefPtr<Cairo::Context>& cr, ZezozorSize size) const;
  bool shouldRepaint(const ZezozorVaultPainter& previous) const { return previous.snowMode_ != snowMode_; }

 private:
  bool snowMode_;
};

}  // namespace diro::games
