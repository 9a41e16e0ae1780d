#pragma once

// The list of launcher destinations that stands where the dashboard will be: by default the
// catalogue's enabled destinations, each of which opens a placeholder page as a retained tab;
// the home passes the entries it supports and opens them through its dispatch.

#include <diro/page_services/ring_press_destination.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::shell {

class DiroPlaceholderHome : public Gtk::Box {
 public:
  struct Options {
    // Which catalogue entries are listed; none: every enabled one but "home".
    std::function<bool(const page_services::DiroRingPressDestination&)> shown;
    // What a tap opens; none: openDestination.
    std::function<void(const std::string& id)> open;
  };

  DiroPlaceholderHome() : DiroPlaceholderHome(Options{}) {}
  explicit DiroPlaceholderHome(Options options);

  // Opens the placeholder page of `destinationId` through the tab host; false when the
  // catalogue has no enabled entry of that id or no tab host is above.
  bool openDestination(const std::string& destinationId);

 private:
  std::unique_ptr<Gtk::Widget> buildRow(int index);

  std::function<void(const std::string& id)> open_;
  // The destinations shown, in catalogue order; the list builds only the rows near its
  // viewport, so the first frame does not pay for every entry of the catalogue.
  std::vector<page_services::DiroRingPressDestination> destinations_;
  ui::CountListModel model_;
  ui::ListView list_;
};

// The page shown for a destination whose app is not built yet.
std::unique_ptr<Gtk::Widget> buildPlaceholderPage(const std::string& title, const std::string& section);

}  // namespace diro::shell
