#pragma once

// The home until the home screen is built: the launcher catalogue's destinations, each of which
// opens a placeholder page as a retained tab.

#include <diro/page_services/ring_press_destination.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>

#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

namespace diro::shell {

class DiroPlaceholderHome : public Gtk::Box {
 public:
  DiroPlaceholderHome();

  // Opens the placeholder page of `destinationId` through the tab host; false when the
  // catalogue has no enabled entry of that id or no tab host is above.
  bool openDestination(const std::string& destinationId);

 private:
  std::unique_ptr<Gtk::Widget> buildRow(int index);

  // The destinations shown, in catalogue order; the list builds only the rows near its
  // viewport, so the first frame does not pay for every entry of the catalogue.
  std::vector<page_services::DiroRingPressDestination> destinations_;
  ui::CountListModel model_;
  ui::ListView list_;
};

// The page shown for a destination whose app is not built yet.
std::unique_ptr<Gtk::Widget> buildPlaceholderPage(const std::string& title, const std::string& section);

}  // namespace diro::shell
