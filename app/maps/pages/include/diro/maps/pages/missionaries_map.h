#pragma once

// MissionariesMap: the system's one map view. Square tiles of the tile server (through the
// shared DiroMapTileLoader) around an anchor, zoomed so that the anchor and a destination are
// both on screen, with the user's pin, the destination's pin and a route line over them.
// A drag moves everything as one layer (tiles are placed again only when it ends), two fingers
// zoom by whole steps, a double tap recentres; three round buttons zoom in, out and recentre,
// and the attribution bar opens the credits. Pan and zoom offset outlive new parameters until
// the user recentres.

#include <diro/maps/map_geometry.h>
#include <diro/maps/maps_records.h>
#include <diro/maps/pages/map_pin.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/signal.h>
#include <diro/ui/pointer_events.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/layout.h>
#include <gtkmm/overlay.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::maps {

class DiroMapTileLoader;

class MissionariesMap : public Gtk::Overlay {
 public:
  struct Parameters {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> destinationLatitude;
    std::optional<double> destinationLongitude;
    std::optional<double> userLatitude;
    std::optional<double> userLongitude;
    std::string userLabel;
    std::vector<DiroMapCoordinate> route;
    bool showUser = false;
    // True: fills its parent with square corners; false: a card 260 high with corners of 16.
    bool fill = true;
    double controlsTop = 8;

    bool operator==(const Parameters&) const = default;
  };

  static constexpr const char* kLabel = "Interactive map. Drag to move, pinch or use buttons to zoom.";

  // `loader` null: the process's shared one. It must outlive the map.
  explicit MissionariesMap(Parameters parameters, DiroMapTileLoader* loader = nullptr);
  ~MissionariesMap() override;

  // New parameters refit the zoom and keep the user's pan and zoom offset.
  void setParameters(Parameters parameters);
  const Parameters& parameters() const { return parameters_; }

  static DiroMapPixel project(int zoom, double latitude, double longitude) {
    return diroMapProject(zoom, latitude, longitude);
  }

  int zoom() const { return zoom_; }
  int zoomOffset() const { return zoomOffset_; }
  DiroMapPixel pan() const { return pan_; }
  // "Zoom 15, pan 0,-40": the value read out with kLabel.
  std::string accessibleValue() const;
  // The height the attribution bar takes at the map's foot when the map is `width` wide, so that
  // what is laid over the map can stand above it.
  int attributionHeight(int width) const;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  class Tile;
  class RouteLine;

  void rebuild();
  void placeLayer();
  void zoomBy(int steps);
  void recenter();
  void onPointer(const ui::PointerEvent& event);
  void endGesture();
  void showCredits();
  std::optional<DiroMapCoordinate> destination() const;

  Parameters parameters_;
  DiroMapTileLoader& loader_;

  // What the user changed, and the drag not yet committed.
  DiroMapPixel pan_;
  int zoomOffset_ = 0;
  double lastPinchScale_ = 1;
  DiroMapPixel liveDrag_;
  int zoom_ = 16;
  DiroMapPixel topLeft_;

  struct Touching {
    double x = 0, y = 0;
  };
  std::map<ui::PointerId, Touching> pointers_;
  double pinchStartDistance_ = 0;
  bool gestureMoved_ = false;
  std::optional<std::pair<std::uint32_t, Touching>> lastTap_;

  // Projected route points, kept while the route and the zoom stay the same.
  std::vector<DiroMapCoordinate> routeCacheList_;
  int routeCacheZoom_ = -1;
  std::vector<DiroMapPixel> routeCachePoints_;

  Gtk::EventBox gestures_;
  Gtk::Layout canvas_;
  std::map<std::string, std::unique_ptr<Tile>> tiles_;
  std::unique_ptr<RouteLine> routeLine_;
  std::unique_ptr<DiroMapPin> userPin_;
  std::unique_ptr<DiroMapPin> destinationPin_;
  DiroMapPixel userPoint_;
  DiroMapPixel destinationPoint_;
  Gtk::Box controls_{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::Button zoomIn_;
  Gtk::Button zoomOut_;
  Gtk::Button recenter_;
  Gtk::EventBox attribution_;
  Gtk::Label attributionText_;
  int width_ = 0;
  int height_ = 0;
  sigc::connection pendingRebuild_;
  platform::Subscription pointerSubscription_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::maps
