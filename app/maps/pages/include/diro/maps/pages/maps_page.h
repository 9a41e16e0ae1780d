#pragma once

// "Orvonix Maps": the full-screen tile map with a header, a search box, a GPS button and a
// details panel. A destination comes from typed coordinates or a saved place's name; saved
// places are kept on the device and one can be chosen as the start; saved directions bring a
// route with its steps, and a shown route can be saved under a name. The position comes from
// the shared location service, read as "orvonix-maps". Every outcome is the panel's one status
// sentence. Nothing here computes a route.

#include <diro/maps/location_service.h>
#include <diro/maps/map_search.h>
#include <diro/maps/maps_store.h>
#include <diro/platform/lifetime.h>
#include <diro/ui/list_model.h>
#include <diro/ui/subtree_theme.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::dashboard {
class DiroDashResponsiveChrome;
}
namespace diro::ui {
class DecoratedBox;
class FinishedButton;
class TextField;
}

namespace diro::maps {

class DiroMapTileLoader;
class DiroMapPin;
class MissionariesMap;

class DiroMapsPage : public Gtk::Box {
 public:
  static constexpr double kStartLatitude = 21.3069;
  static constexpr double kStartLongitude = -157.8583;

  // `tiles` null: the process's shared tile loader. The service and the store must outlive
  // the page.
  DiroMapsPage(DiroLocationService& locationService, DiroMapsStore& store, std::function<void()> onBack,
               std::function<void()> onHome, DiroMapTileLoader* tiles = nullptr);
  ~DiroMapsPage() override;

  const std::string& status() const { return status_; }
  const std::optional<DiroMapPlace>& destination() const { return destination_; }
  const std::optional<DiroMapPlace>& start() const { return start_; }
  const std::optional<DiroVuduvavionRoute>& route() const { return route_; }
  const std::vector<DiroMapPlace>& favourites() const { return favourites_; }
  const std::vector<DiroSavedDirections>& savedDirections() const { return savedDirections_; }
  const DiroMapCoordinate& centre() const { return centre_; }
  bool busy() const { return busy_; }
  bool tabletLayout() const;
  MissionariesMap& map() { return *map_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  platform::Task<void> load();
  void replaceFavorites(std::vector<DiroMapPlace> places);
  template <class Result>
  platform::Task<std::optional<Result>> writeWhileBusy(platform::Task<Result> write);
  // The saved places at any other coordinate.
  std::vector<DiroMapPlace> favouritesAwayFrom(const DiroMapCoordinate& coordinate) const;
  void find();
  void choose(const DiroMapPlace& place);
  void startFrom(const DiroMapPlace& place);
  platform::Task<void> save();
  void savedPlaces();
  platform::Task<void> deletePlace(DiroMapPlace place);
  void showSavedDirections();
  platform::Task<void> deleteDirections(std::string id);
  void openSavedDirections(const DiroSavedDirections& entry);
  platform::Task<void> saveCurrentDirections();
  platform::Task<void> locate();
  void applyLocationResult(const DiroLocationResult& result, bool recenter = false);
  platform::Task<std::optional<std::string>> askName(std::string title, std::string fieldKey, std::string text,
                                                     std::string confirm);

  void searchChanged();
  void refresh();
  void refreshTheme();
  void refreshPanel();
  std::string panelContent() const;
  void updateLayout();
  void placeLocateButton();
  std::unique_ptr<Gtk::Widget> buildControls();
  std::unique_ptr<Gtk::Widget> buildPanel();
  void inkLinks();
  std::unique_ptr<Gtk::Widget> buildPlaceRow(const DiroMapPlace& place);
  std::unique_ptr<Gtk::Widget> buildDirectionsRow(const DiroSavedDirections& entry);
  std::unique_ptr<Gtk::Widget> sheetContent(const std::string& heading, double heightShare);
  Gtk::Button& filledButton(const std::string& text, const char* icon, const std::string& key);

  DiroLocationService& locationService_;
  DiroMapsStore& store_;
  std::function<void()> onBack_;
  std::function<void()> onHome_;

  DiroMapsRuntimeCache queryCache_;
  DiroMapCoordinate centre_{kStartLatitude, kStartLongitude};
  std::optional<DiroLocationFix> fix_;
  std::optional<DiroMapPlace> destination_;
  std::optional<DiroMapPlace> start_;
  std::vector<DiroMapPlace> favourites_;
  DiroMapPlaceIndex placeIndex_;
  std::vector<DiroSavedDirections> savedDirections_;
  std::optional<DiroVuduvavionRoute> route_;
  std::string status_ = "Search for a destination or move around the map.";
  bool busy_ = false;
  bool detailsShown_ = true;
  std::optional<DiroLocationStatus> previousLocationStatus_;
  std::optional<DiroLocationWatch> watch_;

  ui::VectorListModel<DiroMapPlace> placeRows_;
  ui::VectorListModel<DiroSavedDirections> directionRows_;
  bool placesSheetOpen_ = false;

  ui::SubtreeTheme themed_;
  Gtk::Overlay layers_;
  MissionariesMap* map_ = nullptr;
  DiroMapPin* marker_ = nullptr;
  ui::TextField* search_ = nullptr;
  Gtk::Box* header_ = nullptr;
  Gtk::Label* title_ = nullptr;
  Gtk::Button* searchButton_ = nullptr;
  dashboard::DiroDashResponsiveChrome* controls_ = nullptr;
  dashboard::DiroDashResponsiveChrome* details_ = nullptr;
  Gtk::ScrolledWindow* panelScroll_ = nullptr;
  Gtk::Box* panel_ = nullptr;
  Gtk::Label* statusLabel_ = nullptr;
  Gtk::Image* statusIcon_ = nullptr;
  ui::FinishedButton* closeButton_ = nullptr;
  std::vector<ui::DecoratedBox*> stepCircles_;
  Gtk::Button* locate_ = nullptr;
  Gtk::Button* openPanel_ = nullptr;
  bool tablet_ = false;
  int height_ = 0;
  // Room kept at the map's foot for its attribution bar.
  int footInset_ = 0;
  std::string themedFor_;
  std::string panelShows_;
  sigc::connection pendingLayout_;
  platform::Subscription anchoring_;
  platform::Subscription presentationChanges_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::maps
