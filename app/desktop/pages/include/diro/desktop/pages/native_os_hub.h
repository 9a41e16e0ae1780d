#pragma once

// DiroNativeOsHub: the catalogue page of the 26 built-in programs, under eight category
// headings, each opening as a page of its own. A program whose builder the shell supplies opens
// that page; one with a native page opens it in the hub's phone scaffold; any other opens the
// program workspace, a local page whose draft lives only as long as the page. The hub owns no
// service and writes nothing.

#include <diro/page_services/native_program.h>
#include <diro/ui/route.h>

#include <gtkmm/box.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace diro::desktop {

using page_services::DiroNativeOsCategory;
using page_services::DiroNativeProgram;

// The route settings of a program page: named "/native-os/" + id; the Diagnostics & Settings
// page is silent for the OS sound observer, every other carries only its name.
ui::RouteSettings diroNativeProgramRouteSettings(DiroNativeProgram program);

class DiroNativeOsHub : public Gtk::Box {
 public:
  // A page that the hub frames in its own phone scaffold, built under `context`.
  using NativePage = std::function<std::unique_ptr<Gtk::Widget>(const Gtk::Widget& context)>;
  // A complete program page with its own frame, given its back and home actions.
  using ProgramBuilder = std::function<std::unique_ptr<Gtk::Widget>(
      const Gtk::Widget& context, std::function<void()> back, std::function<void()> home)>;

  struct Options {
    std::function<void()> onBack;
    std::function<void()> onHome;
    std::map<DiroNativeProgram, NativePage> nativePages;
    std::map<DiroNativeProgram, ProgramBuilder> programBuilders;
  };

  // One row of the list: a category heading or a program tile.
  struct Item {
    std::optional<DiroNativeOsCategory> category;
    std::optional<DiroNativeProgram> program;
    bool operator==(const Item&) const = default;
  };

  explicit DiroNativeOsHub(Options options);
  ~DiroNativeOsHub() override;

  // Each category in order with its programs in catalogue order, built afresh at each read.
  std::vector<Item> items() const;
  // A program counts as connected when either map has it.
  bool connected(DiroNativeProgram program) const;
  // Pushes the program's page on the navigator of `context`, without waiting for it to close.
  void openProgram(const Gtk::Widget& context, DiroNativeProgram program);
  // Removes the page that holds `context` wherever it is in its navigator; nothing for a page
  // without a route or on the navigator's first route.
  static void removeCurrentRoute(const Gtk::Widget& context);

 private:
  Options options_;
};

}  // namespace diro::desktop
