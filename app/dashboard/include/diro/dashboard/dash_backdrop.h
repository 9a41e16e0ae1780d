#pragma once

// The two dashboard materials. DiroDashBackdrop is the full-page background under everything:
// a diagonal gradient with soft pools of light and, in the linen style, a faint weave.
// DiroDashSurface is the card material on it: a rounded panel with a gradient fill, a thin light
// rim, two soft shadows, a fine texture and, for glass, an optional frost. Both take their
// colours from the nearest presentation, else the theme's dashboard extension, else linen by
// day, and repaint their textured layers only when those values or their size change.

#include <diro/ui/kept_picture.h>
#include <diro/dashboard/dash_painters.h>
#include <diro/dashboard/dash_theme_data.h>
#include <diro/platform/listener_list.h>

#include <cairomm/surface.h>
#include <gtkmm/eventbox.h>

#include <functional>
#include <optional>

namespace diro::dashboard {

// The style and night flag for the materials under `widget`.
DiroDashThemeData diroDashMaterialTheme(const Gtk::Widget& widget);

// Keeps a widget subscribed to the presentation and theme above it, so it redraws when they
// change; re-subscribes when the widget moves in the tree. With `changed`, that runs instead
// of the redraw, also after each move (what is above may differ), for widgets that restyle.
class DiroDashMaterialWatch {
 public:
  explicit DiroDashMaterialWatch(Gtk::Widget& widget, std::function<void()> changed = {});
  ~DiroDashMaterialWatch() { moved_.disconnect(); }
  DiroDashMaterialWatch(const DiroDashMaterialWatch&) = delete;
  DiroDashMaterialWatch& operator=(const DiroDashMaterialWatch&) = delete;

 private:
  void follow();
  Gtk::Widget& widget_;
  std::function<void()> changed_;
  sigc::connection moved_;
  platform::Subscription presentation_;
  platform::Subscription theme_;
};

class DiroDashBackdrop : public Gtk::EventBox {
 public:
  DiroDashBackdrop();
  ~DiroDashBackdrop() override;

  // The painters of the current look (for tests and the benchmark).
  AmbientLightPainter ambientPainter() const;
  std::optional<LinenWeavePainter> weavePainter() const;
  // How often the textured layer was painted. The first one follows the first frame.
  int layerPaints() const { return layerPaints_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  struct LayerKey {
    DiroDashThemeData theme;
    int width, height;
    bool operator==(const LayerKey&) const = default;
  };
  LayerKey currentKey() const;
  void paintBase(const Cairo::RefPtr<Cairo::Context>& cr, const LayerKey& key) const;
  void paintLayer(const LayerKey& key);
  DiroDashMaterialWatch watch_{*this};
  Cairo::RefPtr<Cairo::Surface> layer_;
  std::optional<LayerKey> layerKey_;
  int layerPaints_ = 0;
  sigc::connection deferredLayer_;
};

struct DiroDashSurfaceInsets {
  double left = 0, top = 0, right = 0, bottom = 0;
  static DiroDashSurfaceInsets all(double value) { return {value, value, value, value}; }
};

class DiroDashSurface : public Gtk::EventBox {
 public:
  struct Options {
    CornerRadii borderRadius = CornerRadii::all(24);
    DiroDashSurfaceInsets insets;
    std::optional<ui::Argb> color;  // the palette's surface when absent
    bool frost = false;
  };

  explicit DiroDashSurface(Options options);
  DiroDashSurface() : DiroDashSurface(Options{}) {}
  ~DiroDashSurface() override;

  // Whether the linen weave is painted: a surface's first frame shows its fill alone and the
  // weave, per-pixel work, follows once the loop is idle after it (later looks and sizes are
  // woven at once).
  bool woven() const { return woven_; }

  // Whether the surface frosts what lies behind it (frost in the glass style only).
  bool blursBehind() const;
  // The fill's base colour and the rim colour of the current look.
  ui::Argb baseColor() const;
  ui::Argb rimColor() const;
  // The shadows of the current look, and how often their kept picture was painted.
  SurfaceShadowPainter shadowPainter() const;
  int shadowRenders() const { return shadows_.renders(); }
  // How often the kept picture of its fill (the base, the grain or weave, the rim) was painted.
  int fillRenders() const { return fill_.made(); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_add(Gtk::Widget* child) override;
  void on_unrealize() override;

 private:
  Options options_;
  KeptSurfaceShadows shadows_;
  // What the fill shows.
  struct FillKey {
    ui::Argb base, softAccent, ink, rim;
    bool night, glass, frosted, woven;
    int width, height;
    CornerRadii radii;
    bool operator==(const FillKey&) const = default;
  };
  // `kept`: the fill is painted into the picture kept of it, which then holds the weave too.
  void paintFill(const Cairo::RefPtr<Cairo::Context>& cr, const FillKey& key, bool kept);
  ui::KeptDrawing<FillKey> fill_;
  DiroDashMaterialWatch watch_{*this};
  bool woven_ = false;
  sigc::connection weaveSoon_;
};

}  // namespace diro::dashboard
