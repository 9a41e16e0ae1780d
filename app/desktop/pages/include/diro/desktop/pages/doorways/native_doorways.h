#pragma once

// DiroNativeDoorways: the doorways program the home opens as a native program. Its menu leads
// into the RAM Matrix (the Citadel) and the Mansion, the university, the Triple Dirav and the
// God Speed console; every page it pushes goes on the navigator of the page that asked, in the
// shell's page route, under a route name of its own ("/native-doorways/..."). The Dirav
// records prepared while it is open live here, newest first, and nowhere else.

#include <diro/desktop/doorways_dirav.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::desktop {

// The constant handed to the room and Triple Dirav pages; nothing is called on it.
struct DiroNativeDoorwaysIntegration {};

// The device label the program shows when the caller names none: a build setting.
std::string diroDoorwaysDefaultDeviceLabel();

class DiroNativeDoorways : public Gtk::Box {
 public:
  // The university program's content for the page that shows it.
  using UniversityBuilder = std::function<std::unique_ptr<Gtk::Widget>(Gtk::Widget& context)>;

  struct Options {
    std::function<void()> onBack;
    std::function<void()> onHome;
    UniversityBuilder universityBuilder;
    DiroNativeDoorwaysIntegration integration;
    std::string deviceLabel = diroDoorwaysDefaultDeviceLabel();
    int memoryGb = 3;
  };

  explicit DiroNativeDoorways(Options options);
  ~DiroNativeDoorways() override;

  // The prepared records, newest first.
  const std::vector<DiroDoorwaysDiravRecord>& preparedRecords() const;

  class Program;

 private:
  std::shared_ptr<Program> program_;
};

}  // namespace diro::desktop
