#pragma once

// The home until the home screen is built: the launcher catalogue's destinations, each of which
// opens a placeholder page as a retained tab.

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <string>

namespace diro::shell {

class DiroPlaceholderHome : public Gtk::Box {
 public:
  DiroPlaceholderHome();

  // Opens the placeholder page of `destinationId` through the tab host; false when the
  // catalogue has no enabled entry of that id or no tab host is above.
  bool openDestination(const std::string& destinationId);

 private:
  Gtk::ScrolledWindow scroller_;
  Gtk::Box list_;
};

// The page shown for a destination whose app is not built yet.
std::unique_ptr<Gtk::Widget> buildPlaceholderPage(const std::string& title, const std::string& section);

}  // namespace diro::shell
