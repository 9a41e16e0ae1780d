#pragma once

// DazaRaMap: the world map of the World Giving page. It draws the world shapes in an
// equirectangular projection on a box of aspect 2:1 with rounded corners, colours the
// directory's countries (the selected one apart), marks the selected country and every
// directory country without a shape, and turns a tap (taken on release, in the map's unzoomed
// coordinates) into onSelect with the country found there. One finger or the mouse pans; two
// fingers pinch (Ctrl and the wheel too) between 1 and 6 times, and the map never leaves its
// box. New inputs keep the zoom and the pan; inputs that are the same lists, selection,
// appearance and code sets do not draw the map again.
//
//   auto& map = *Gtk::make_managed<DazaRaMap>(DazaRaMap::Inputs{countries, shapes, "KE", awake},
//                                             [this](const DazaRaCountry& c) { select(c); });

#include <diro/platform/listener_list.h>
#include <diro/rings/daza_ra_map_geometry.h>

#include <cairomm/context.h>
#include <cairomm/pattern.h>
#include <gtkmm/drawingarea.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace diro::ui {
struct PointerEvent;
}

namespace diro::rings::pages {

// The fixed paints of the map and its one cached background, made once per map.
class DazaRaWorldPaintResources {
 public:
  // The gradient over the whole box, made again only when the size or the appearance differ
  // from those it was made for.
  const Cairo::RefPtr<Cairo::LinearGradient>& background(DazaRaMapSize size, bool awake);
  // The path of every shape of `shapes` in degrees, built once per list.
  const std::vector<Cairo::Path*>& paths(const std::shared_ptr<const std::vector<DazaRaShape>>& shapes);
  ~DazaRaWorldPaintResources();

  int backgroundsMade() const { return backgroundsMade_; }

 private:
  void dropPaths();

  Cairo::RefPtr<Cairo::LinearGradient> background_;
  DazaRaMapSize backgroundSize_;
  bool backgroundAwake_ = false;
  int backgroundsMade_ = 0;
  std::shared_ptr<const std::vector<DazaRaShape>> pathShapes_;
  std::vector<Cairo::Path*> paths_;
};

// What one painting of the world needs.
struct DazaRaWorldPaint {
  std::shared_ptr<const std::vector<DazaRaCountry>> countries;
  std::shared_ptr<const std::vector<DazaRaShape>> shapes;
  std::optional<std::string> selectedCode;
  bool awake = false;
  double scale = 1;
  std::shared_ptr<const std::set<std::string>> countryCodes;
  std::shared_ptr<const std::set<std::string>> shapeCodes;
};

// Draws the world into the unzoomed box of `size` (the caller applies its zoom and pan
// first): the background, the graticule, every shape filled and outlined, then the markers.
void paintDazaRaWorld(const Cairo::RefPtr<Cairo::Context>& cr, DazaRaMapSize size, const DazaRaWorldPaint& paint,
                      DazaRaWorldPaintResources& resources);

class DazaRaMap : public Gtk::DrawingArea {
 public:
  struct Inputs {
    std::shared_ptr<const std::vector<DazaRaCountry>> countries;
    std::shared_ptr<const std::vector<DazaRaShape>> shapes;
    std::optional<std::string> selectedCode;
    bool awake = false;
  };
  using OnSelect = std::function<void(const DazaRaCountry& country)>;

  static constexpr double kMinScale = 1;
  static constexpr double kMaxScale = 6;
  static constexpr double kCornerRadius = 20;
  static constexpr const char* kAccessibleName = "World map. Tap a country or use country search below.";

  DazaRaMap(Inputs inputs, OnSelect onSelect);
  ~DazaRaMap() override;

  // New inputs; the zoom and the pan stay.
  void update(Inputs inputs);

  double scale() const { return scale_; }
  double panX() const { return panX_; }
  double panY() const { return panY_; }
  // Zooms by `factor` about (x, y) of the widget, within 1 to 6, keeping the map in its box.
  void zoomAbout(double factor, double x, double y);
  // How many times new inputs or a zoom asked for the map to be drawn again.
  int redrawRequests() const { return redrawRequests_; }
  const std::shared_ptr<const std::set<std::string>>& countryCodes() const { return countryCodes_; }
  const std::shared_ptr<const std::set<std::string>>& shapeCodes() const { return shapeCodes_; }
  const DazaRaWorldPaintResources& resources() const { return resources_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_scroll_event(GdkEventScroll* event) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_event(GdkEvent* event) override;

 private:
  struct Track {
    DazaRaMapPoint start;
    DazaRaMapPoint last;
  };

  void refreshMembership();
  void setTransform(double scale, double panX, double panY);
  void requestRedraw();
  void onPointer(const ui::PointerEvent& event);
  DazaRaMapPoint widgetPoint(const ui::PointerEvent& event);
  DazaRaMapPoint focal() const;
  double span() const;
  void follow(std::uintptr_t pointer, DazaRaMapPoint at);
  void release(std::uintptr_t pointer, DazaRaMapPoint at);
  void tap(DazaRaMapPoint at);
  DazaRaMapSize size() const;

  Inputs inputs_;
  OnSelect onSelect_;
  std::shared_ptr<const std::set<std::string>> countryCodes_;
  std::shared_ptr<const std::set<std::string>> shapeCodes_;
  DazaRaWorldPaintResources resources_;
  double scale_ = 1;
  double panX_ = 0;
  double panY_ = 0;
  std::map<std::uintptr_t, Track> tracks_;
  bool moved_ = false;
  bool multiTouch_ = false;
  DazaRaMapPoint lastFocal_;
  double lastSpan_ = 0;
  int redrawRequests_ = 0;
  platform::Subscription pointers_;
};

}  // namespace diro::rings::pages
