#pragma once

// The frame of every doorways page: a phone scaffold (the program's home action, "DIRO Home")
// around the native tablet frame around a list of sections on the page background. The list
// drops the keyboard's focus when dragged. A page describes its sections and asks for them to
// be built again when its values change; the rebuild waits for the next turn of the main loop,
// so a control is never taken apart inside its own signal.

#include "doorways_blocks.h"

#include <diro/platform/listener_list.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::desktop::doorways {

struct PageActions {
  std::function<void()> onHome;
  // None: the page's back removes its own route.
  std::function<void()> onBack;
};

class DoorwaysPage : public Gtk::Box {
 public:
  ~DoorwaysPage() override;

  const DoorwaysLook& look() const { return look_; }
  ui::ListView& list() { return *list_; }

 protected:
  DoorwaysPage(const std::string& pageKey, std::string listKey, PageActions actions);

  // Builds the list; the subclass calls it at the end of its constructor. The header (kept
  // alive, never rebuilt: a field's text and focus stay) sits above the sections.
  void start(int sections, std::unique_ptr<Gtk::Widget> header = nullptr);
  // Section `index` from the page's current values, in the current look.
  virtual std::unique_ptr<Gtk::Widget> buildSection(int index) = 0;
  // The page came into a window with `look()` set: paint what is not a section (the header).
  virtual void lookChanged() {}
  // Builds every section again soon, `sections` of them (-1: as many as now).
  void rebuild(int sections = -1);

 private:
  void applyLook();

  std::string listKey_;
  DoorwaysLook look_;
  ui::CountListModel model_;
  int wanted_ = 0;
  Gtk::EventBox* background_ = nullptr;
  ui::ListView* list_ = nullptr;
  Gtk::Box* body_ = nullptr;
  PageActions actions_;
  ui::RebuildSoon rebuildSoon_;
  platform::Subscription anchoring_;
};

// Removes the route that holds `page` from its navigator (a pop when it is the top one).
void popOwnRoute(const Gtk::Widget& page);

}  // namespace diro::desktop::doorways
